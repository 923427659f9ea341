/* Starts a program on the X display and reports how long it took until its
 * first top-level window was mapped, then ends it and reports its peak
 * resident memory:  mapwatch PROGRAM [ARGS...]
 * Prints "map_ms=<float> maxrss_kb=<int>" on stdout. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xwatch.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mapwatch PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "mapwatch: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(note_x_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  double mapped = -1;
  /* Only the child maps windows on this private display, so a window that
   * is already gone was the child's. */
  while (mapped < 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify)
      continue;
    const double at = now_ms() - start;
    const long pid = window_pid(display, event.xmap.window);
    if (pid == child || pid == WINDOW_GONE)
      mapped = at;
  }
  kill(child, SIGTERM);
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  printf("map_ms=%.3f maxrss_kb=%ld\n", mapped, usage.ru_maxrss);
  return 0;
}
