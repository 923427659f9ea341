/* Starts a program on the X display with a pipe on its standard input,
 * writes FIRST and a line feed to it, waits until the program's top-level
 * window is mapped at least WIDTH pixels wide (the sign that it shows what
 * FIRST asked for), then writes SECOND and a line feed, closes the pipe and
 * waits for the program to end:
 *   linewatch WIDTH FIRST SECOND PROGRAM [ARGS...]
 * Prints "shown_ms=<float> exit_ms=<float> status=<int>" on stdout, times
 * from the start; shown_ms is -1 when the program ended first, and status is
 * the exit status, or 128 + the signal that ended it. */
#define _GNU_SOURCE
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xwatch.h"

static void write_line(int fd, const char *text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written <= 0)
      return;
    text += written;
    length -= (size_t)written;
  }
  (void)!write(fd, "\n", 1);
}

static int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                : 128 + WTERMSIG(wait_status);
}

/* True when the event shows a window of child, mapped, width or wider. */
static int shows(Display *display, XEvent *event, pid_t child, int width,
                 Window *mapped) {
  if (event->type == MapNotify) {
    XWindowAttributes attributes;
    if (window_pid(display, event->xmap.window) != child ||
        !XGetWindowAttributes(display, event->xmap.window, &attributes))
      return 0;
    *mapped = event->xmap.window;
    return attributes.width >= width;
  }
  return event->type == ConfigureNotify && *mapped &&
         event->xconfigure.window == *mapped &&
         event->xconfigure.width >= width;
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: linewatch WIDTH FIRST SECOND PROGRAM [ARGS...]\n");
    return 2;
  }
  const int width = atoi(argv[1]);
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "linewatch: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(note_x_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  signal(SIGPIPE, SIG_IGN);

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0)
    return 2;
  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  close(pipe_ends[0]);
  write_line(pipe_ends[1], argv[2]);

  double shown = -1;
  int wait_status = 0;
  Window mapped = 0;
  /* Only the child maps windows on this private display. */
  while (shown < 0) {
    if (waitpid(child, &wait_status, WNOHANG) == child) {
      printf("shown_ms=-1 exit_ms=%.3f status=%d\n", now_ms() - start,
             status_of(wait_status));
      return 0;
    }
    if (!XPending(display)) {
      struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
      poll(&x, 1, 10);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (shows(display, &event, child, width, &mapped))
      shown = now_ms() - start;
  }
  write_line(pipe_ends[1], argv[3]);
  close(pipe_ends[1]);
  waitpid(child, &wait_status, 0);
  printf("shown_ms=%.3f exit_ms=%.3f status=%d\n", shown, now_ms() - start,
         status_of(wait_status));
  return 0;
}
