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
