// Tests that need the toolkit: a private X server of 640 by 480 pixels,
// started before the first test of the suite and ended after its last, with
// the toolkit open on it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>

// Xvfb on a free display; its number is read from -displayfd. -terminate
// ends it with its last client should the test die before TearDown.
inline pid_t startXvfb(std::string &display) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(pipeEnds[0]);
    const std::string fd = std::to_string(pipeEnds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
           "640x480x24", "-nolisten", "tcp", "-terminate", nullptr);
    _exit(127);
  }
  close(pipeEnds[1]);
  char buffer[16];
  ssize_t count;
  std::string number;
  while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    if (number.append(buffer, count).find('\n') != std::string::npos)
      break;
  close(pipeEnds[0]);
  display = ":" + number.substr(0, number.find('\n'));
  return number.empty() ? -1 : pid;
}

class DisplayTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string display;
    xvfb = startXvfb(display);
    ASSERT_GT(xvfb, 0) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    // No accessibility bridge and no session bus: nothing to talk to.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    int argc = 1;
    static char name[] = "unit_test";
    static char *argvStore[] = {name, nullptr};
    char **argv = argvStore;
    toolkit = std::make_unique<Gtk::Main>(argc, argv, true);
  }

  static void TearDownTestSuite() {
    if (GdkDisplay *open = gdk_display_get_default())
      gdk_display_close(open);
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }

  void SetUp() override {
    if (!toolkit)
      GTEST_SKIP() << "no display";
  }

  static inline pid_t xvfb = -1;
  static inline std::unique_ptr<Gtk::Main> toolkit;
};
