// The progress dialog: a text above a bar, both driven line by line through
// standard input. The answer is the exit status alone.
#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <glibmm/dispatcher.h>
#include <glibmm/main.h>
#include <gtkmm/progressbar.h>

#include "dialogs/frame.h"

namespace vyn::dialogs {

namespace {

// Up to `size` bytes of standard input: the count read, 0 at its end, below 0
// on an error that ends it.
int readInput(char *buffer, unsigned size) {
#ifdef _WIN32
  // The C runtime's descriptors always block and are not interrupted.
  return _read(0, buffer, size);
#else
  for (;;) {
    const ssize_t count = ::read(0, buffer, size);
    if (count >= 0)
      return static_cast<int>(count);
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return -1;
    // A script runner may hand the input over non-blocking: silence then
    // is no end, so wait for bytes, leaving the descriptor's mode as given.
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, -1) < 0 && errno != EINTR)
      return -1;
  }
#endif
}

// Cuts bytes into lines at each line feed. A line keeps at most its first
// maxLineBytes, the rest up to its line feed being dropped, so that input
// without line feeds (a binary file piped in by mistake) cannot fill the
// memory; no percentage or text that the dialog shows is that long.
class LineCutter {
public:
  static constexpr std::size_t maxLineBytes = 1024 * 1024;

  // Appends the lines that `bytes` completes to `lines`.
  void feed(std::string_view bytes, std::vector<std::string> &lines) {
    for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;
         bytes.remove_prefix(end + 1)) {
      keep(bytes.substr(0, end));
      lines.push_back(std::move(pending));
      pending.clear();
    }
    keep(bytes);
  }

  // The line that the input ended in without a line feed, if any.
  void finish(std::vector<std::string> &lines) {
    if (!pending.empty())
      lines.push_back(std::move(pending));
    pending.clear();
  }

private:
  void keep(std::string_view bytes) {
    pending.append(bytes.substr(0, maxLineBytes - pending.size()));
  }

  std::string pending;
};

// Reads standard input on a worker thread and hands it to `callback` in the
// GUI thread: every line (without its line feed, cut as LineCutter says) in
// order, then a null pointer exactly once. A producer that writes faster than
// the GUI handles lines must not starve the toolkit's drawing, so the GUI
// thread is woken once per burst rather than once per line, hands a burst out
// in time slices with the main loop running between them, and makes the worker
// wait while too much is queued.
class StdinReader {
public:
  StdinReader();

  sigc::slot<void, const std::string *> callback;

private:
  // Long enough to hand out thousands of lines per pass, short enough to
  // let the toolkit draw and answer input at its frame rate.
  static constexpr std::chrono::milliseconds sliceTime{5};
  static constexpr std::size_t maxQueuedBytes = 512 * 1024;

  void work();
  void readLines();
  void endInput();
  void queue(std::vector<std::string> &batch);
  void drain();
  bool refillSlice();

  std::mutex mutex;
  std::condition_variable roomLeft;
  std::deque<std::string> lines;
  std::size_t queuedBytes = 0;
  // Set while the GUI thread is woken or still has queued lines to look at;
  // the worker wakes it only when it is not.
  bool wakePending = false;
  bool eof = false;
  bool eofDelivered = false;
  // GUI thread only: the lines taken from the queue and not yet handed out.
  std::deque<std::string> slice;
  Glib::Dispatcher dispatcher;
};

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
  for (int count; (count = readInput(buffer, sizeof buffer)) > 0;) {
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
    const Glib::ustring text = shownText(pendingText);
    if (useMarkup(args, text))
      label->set_markup(text);
    else
      label->set_text(text);
    breakLongWords(*label);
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
