// The progress dialog's reader of standard input: the bytes cut into
// lines on a worker thread and handed to the GUI thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glibmm/dispatcher.h>
#include <sigc++/sigc++.h>

namespace vyn::dialogs {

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

} // namespace vyn::dialogs
