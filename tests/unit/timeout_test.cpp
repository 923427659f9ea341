// The timeout of a dialog run through the frame, on a private X server.
#include <chrono>
#include <vector>

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include "dialogs/frame.h"
#include "display_test.h"

namespace vyn::dialogs {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Serves the default main loop, as a later loop of the program would.
void runLoopFor(std::chrono::milliseconds duration) {
  auto loop = Glib::MainLoop::create();
  Glib::signal_timeout().connect_once([&loop] { loop->quit(); },
                                      duration.count());
  loop->run();
}

class TimeoutTest : public DisplayTest {
protected:
  void SetUp() override {
    DisplayTest::SetUp();
    args.timeout = 1;
  }

  Args args;
};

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

TEST_F(TimeoutTest, ClosesTheBoxesOverTheDialog) {
  Gtk::Dialog dialog;
  Gtk::MessageDialog box(dialog, "Replace it?", false, Gtk::MESSAGE_QUESTION,
                         Gtk::BUTTONS_OK_CANCEL, true);
  Gtk::Dialog elsewhere;
  std::vector<int> elsewhereResponses;
  elsewhere.signal_response().connect([&elsewhereResponses](int response) {
    elsewhereResponses.push_back(response);
  });
  elsewhere.show();
  int boxResponse = 0;
  // As the file chooser asks: a box of its own with a loop nested in the
  // dialog's run. Cancelled late so that a fault cannot hang the test.
  Glib::signal_idle().connect_once([&box, &boxResponse] {
    auto rescue = Glib::signal_timeout().connect_seconds(
        [&box] {
          box.response(Gtk::RESPONSE_CANCEL);
          return false;
        },
        10);
    boxResponse = box.run();
    rescue.disconnect();
  });
  const auto start = Clock::now();
  EXPECT_EQ(runFrame(dialog, args), RESPONSE_TIMEOUT);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      Clock::now() - start);
  EXPECT_LT(took.count(), 5000) << "the run took " << took.count() << " ms";
  EXPECT_EQ(boxResponse, Gtk::RESPONSE_DELETE_EVENT);
  EXPECT_TRUE(elsewhereResponses.empty()) << "a dialog not over it answered";
}

} // namespace
} // namespace vyn::dialogs
