// The progress dialog: a text above a bar, both driven line by line through
// standard input. The answer is the exit status alone.
#include <algorithm>
#include <string>
#include <string_view>
#include <thread>

#include <glibmm/main.h>
#include <gtkmm/progressbar.h>

#include "dialogs/frame.h"
#include "dialogs/platform.h"
#include "dialogs/progress.h"

namespace vyn::dialogs {

StdinReader::StdinReader() {
  dispatcher.connect([this] { drain(); });
  std::thread([this] { work(); }).detach();
}

void StdinReader::work() {
  // What stops the reading early (memory running out while lines are
  // queued) ends the input as a read error does: the lines queued so far are
  // handed out, then the end, so the dialog finishes instead of the program
  // aborting, or waiting for input that nothing reads any more.
  try {
    readLines();
  } catch (...) {
  }
  try {
    endInput();
  } catch (...) {
    // Only a broken mutex gets here, and then nothing can reach the GUI.
  }
}

void StdinReader::readLines() {
  char buffer[4096];
  LineCutter cutter;
  std::vector<std::string> batch;
  for (int count;
       (count = platform::readStandardInput(buffer, sizeof buffer)) > 0;) {
    cutter.feed({buffer, static_cast<std::size_t>(count)}, batch);
    queue(batch);
  }
  cutter.finish(batch);
  queue(batch);
}

void StdinReader::endInput() {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex);
    eof = true;
    wake = !std::exchange(wakePending, true);
  }
  if (wake)
    dispatcher.emit();
}

void StdinReader::queue(std::vector<std::string> &batch) {
  if (batch.empty())
    return;
  bool wake;
  {
    std::unique_lock<std::mutex> lock(mutex);
    roomLeft.wait(lock, [this] { return queuedBytes < maxQueuedBytes; });
    for (std::string &line : batch) {
      queuedBytes += sizeof(std::string) + line.size();
      lines.push_back(std::move(line));
    }
    wake = !std::exchange(wakePending, true);
  }
  batch.clear();
  if (wake)
    dispatcher.emit();
}

// Takes everything queued into the slice; false when nothing was queued,
// after passing on the end of input if it is due.
bool StdinReader::refillSlice() {
  std::unique_lock<std::mutex> lock(mutex);
  if (lines.empty()) {
    const bool endNow = eof && !eofDelivered;
    eofDelivered = eofDelivered || endNow;
    wakePending = false;
    lock.unlock();
    if (endNow && callback)
      callback(nullptr);
    return false;
  }
  slice.swap(lines);
  queuedBytes = 0;
  lock.unlock();
  roomLeft.notify_one();
  return true;
}

void StdinReader::drain() {
  const auto deadline = std::chrono::steady_clock::now() + sliceTime;
  for (;;) {
    if (slice.empty() && !refillSlice())
      return;
    const std::string line = std::move(slice.front());
    slice.pop_front();
    if (callback)
      callback(&line);
    if (std::chrono::steady_clock::now() >= deadline) {
      // Below the toolkit's redraw and input, so they run in between.
      Glib::signal_idle().connect_once([this] { drain(); },
                                       Glib::PRIORITY_DEFAULT_IDLE);
      return;
    }
  }
}

namespace {

bool isDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal value of a line of digits; anything above 100 reads as 101,
// which spares an overflow and means the same to the bar.
int percentOf(std::string_view digits) {
  int value = 0;
  for (char digit : digits) {
    value = value * 10 + (digit - '0');
    if (value > 100)
      return 101;
  }
  return value;
}

class Progress {
public:
  explicit Progress(const Args &args);
  int run();

private:
  void handleLine(const std::string *line);
  void finish();
  bool pulseBar();
  void showPercent(int percent);
  void showLater();
  void showPending();

  const Args &args;
  Gtk::Dialog dialog;
  Gtk::Label *label = nullptr;
  Gtk::ProgressBar bar;
  Gtk::Button *cancelButton = nullptr;
  Gtk::Button *okButton = nullptr;
  sigc::connection pulseTimer;
  // Nothing is drawn between two lines of one pass of the main loop, so
  // only the last text and percentage of a pass reach the widgets.
  sigc::connection pendingShow;
  bool textPending = false;
  std::string pendingText;
  int pendingPercent = -1;
  StdinReader *reader = nullptr;
};

Progress::Progress(const Args &args) : args(args) {
  frameWindow(dialog, args, "Progress");
  if (args.width <= 0)
    dialog.set_default_size(400, -1);
  dialog.set_resizable(false);
  label = frameContent(dialog, args);
  dialog.get_content_area()->pack_start(bar, Gtk::PACK_SHRINK);
  if (!args.noCancel)
    cancelButton = dialog.add_button(labelOr(args.cancelLabel, "_Cancel"),
                                     Gtk::RESPONSE_CANCEL);
  okButton = dialog.add_button(labelOr(args.okLabel, "_OK"), Gtk::RESPONSE_OK);
  okButton->set_sensitive(false);
  if (args.pulsate)
    pulseTimer = Glib::signal_timeout().connect(
        sigc::mem_fun(*this, &Progress::pulseBar), 100);
  else
    showPercent(std::clamp(args.percentage, 0, 100));
  // Never freed: its worker may still be blocked in a read when the dialog
  // has ended, and must then find the queue and dispatcher still there.
  reader = new StdinReader();
  reader->callback = sigc::mem_fun(*this, &Progress::handleLine);
}

int Progress::run() {
  const int response = runFrame(dialog, args);
  pulseTimer.disconnect();
  pendingShow.disconnect();
  reader->callback = {};
  return exitStatus(response, Accept::OkOnly);
}

void Progress::handleLine(const std::string *line) {
  if (!line) {
    finish();
    return;
  }
  std::string_view text(*line);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  if (text.empty())
    return;
  if (text.front() == '#') {
    if (!label)
      return;
    text.remove_prefix(std::min(text.find_first_not_of(' ', 1), text.size()));
    pendingText.assign(text);
    textPending = true;
    showLater();
    return;
  }
  if (args.pulsate || !isDigits(text))
    return;
  const int percent = percentOf(text);
  pendingPercent = std::min(percent, 100);
  showLater();
  if (percent >= 100)
    finish();
}

void Progress::finish() {
  pulseTimer.disconnect();
  if (args.autoClose) {
    dialog.response(Gtk::RESPONSE_OK);
    return;
  }
  okButton->set_sensitive(true);
  if (cancelButton)
    cancelButton->set_sensitive(false);
  okButton->grab_default();
}

bool Progress::pulseBar() {
  bar.pulse();
  return true;
}

void Progress::showPercent(int percent) {
  bar.set_fraction(percent / 100.0);
  bar.set_show_text(true);
  bar.set_text(Glib::ustring::compose("%1%%", percent));
}

void Progress::showLater() {
  // Before the toolkit's layout and drawing of the same pass.
  if (!pendingShow.connected())
    pendingShow = Glib::signal_idle().connect(
        [this] {
          showPending();
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void Progress::showPending() {
  if (textPending) {
    showDialogText(*label, args, pendingText);
    textPending = false;
  }
  if (pendingPercent >= 0) {
    showPercent(pendingPercent);
    pendingPercent = -1;
  }
}

} // namespace

int runProgress(const Args &args) {
  Progress progress(args);
  return progress.run();
}

} // namespace vyn::dialogs
