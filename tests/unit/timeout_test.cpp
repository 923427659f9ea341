// The timeout of a dialog run through the frame, on a private X server that
// the test starts and ends itself.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <gtkmm/messagedialog.h>

#include "dialogs/frame.h"

namespace vyn::dialogs {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Xvfb on a free display; its number is read from -displayfd. -terminate
// ends it with its last client should the test die before TearDown.
pid_t startXvfb(std::string &display) {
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

// Serves the default main loop, as a later loop of the program would.
void runLoopFor(std::chrono::milliseconds duration) {
  auto loop = Glib::MainLoop::create();
  Glib::signal_timeout().connect_once([&loop] { loop->quit(); },
                                      duration.count());
  loop->run();
}

class TimeoutTest : public ::testing::Test {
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
    static char name[] = "timeout_test";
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
    args.timeout = 1;
  }

  static pid_t xvfb;
  static std::unique_ptr<Gtk::Main> toolkit;
  Args args;
};

pid_t TimeoutTest::xvfb = -1;
std::unique_ptr<Gtk::Main> TimeoutTest::toolkit;

TEST_F(TimeoutTest, EndsWithTheRun) {
  Gtk::Dialog dialog;
  Glib::signal_idle().connect_once(
      [&dialog] { dialog.response(Gtk::RESPONSE_OK); });
  ASSERT_EQ(runFrame(dialog, args), Gtk::RESPONSE_OK);
  std::vector<int> later;
  dialog.signal_response().connect(
      [&later](int response) { later.push_back(response); });
  // Whole-second timers fire up to a second late.
  runLoopFor(3s);
  EXPECT_TRUE(later.empty())
      << "response " << later.front() << " after the run had ended";
}

// Runs boxes[level] from inside the run of the window under it, as the file
// chooser runs a box of its own, and the next box from inside that run. Each
// is cancelled late so that a fault cannot hang the test.
void runBoxesFrom(std::vector<std::unique_ptr<Gtk::MessageDialog>> &boxes,
                  std::vector<int> &responses, std::size_t level) {
  if (level == boxes.size())
    return;
  Glib::signal_idle().connect_once([&boxes, &responses, level] {
    Gtk::MessageDialog &box = *boxes[level];
    auto rescue = Glib::signal_timeout().connect_seconds(
        [&box] {
          box.response(Gtk::RESPONSE_CANCEL);
          return false;
        },
        10);
    runBoxesFrom(boxes, responses, level + 1);
    responses[level] = box.run();
    rescue.disconnect();
  });
}

TEST_F(TimeoutTest, ClosesTheBoxesOverTheDialog) {
  // A box over the dialog, and a box over that box.
  for (const std::size_t depth : {1, 2}) {
    SCOPED_TRACE(std::to_string(depth) + " boxes, each over the last");
    Gtk::Dialog dialog;
    std::vector<std::unique_ptr<Gtk::MessageDialog>> boxes;
    for (std::size_t level = 0; level < depth; ++level)
      boxes.push_back(std::make_unique<Gtk::MessageDialog>(
          boxes.empty() ? static_cast<Gtk::Window &>(dialog) : *boxes.back(),
          "Replace it?", false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_OK_CANCEL,
          true));
    Gtk::Dialog elsewhere;
    std::vector<int> elsewhereResponses;
    elsewhere.signal_response().connect([&elsewhereResponses](int response) {
      elsewhereResponses.push_back(response);
    });
    elsewhere.show();
    std::vector<int> boxResponses(depth, 0);
    runBoxesFrom(boxes, boxResponses, 0);
    const auto start = Clock::now();
    EXPECT_EQ(runFrame(dialog, args), RESPONSE_TIMEOUT);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::now() - start);
    EXPECT_LT(took.count(), 5000) << "the run took " << took.count() << " ms";
    EXPECT_EQ(boxResponses,
              std::vector<int>(depth, Gtk::RESPONSE_DELETE_EVENT));
    EXPECT_TRUE(elsewhereResponses.empty()) << "a dialog not over it answered";
  }
}

} // namespace
} // namespace vyn::dialogs
