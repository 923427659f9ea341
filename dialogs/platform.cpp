#include "dialogs/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include <glib/gstdio.h>

namespace vyn::dialogs::platform {

namespace {

#ifdef _WIN32

// The C runtime's descriptors always block and are not interrupted, and
// Windows has no signal for a pipe without a reader: a write there fails.

const char *const nullDevice = "NUL";

bool isOpen(int fd) {
  // -2: a program without a console, started without redirected streams.
  const std::intptr_t handle = _get_osfhandle(fd);
  return handle != -1 && handle != -2;
}

void reopenOnNullDevice(int fd, int flags) {
  const int opened = _open(nullDevice, flags);
  if (opened >= 0 && opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
}

int readOnlyFlags() { return _O_RDONLY; }
int writeOnlyFlags() { return _O_WRONLY; }

int keepApart() {
  const int kept = _dup(1);
  if (kept >= 0)
    _dup2(2, 1);
  return kept;
}

long long writeSome(int fd, const char *bytes, std::size_t size) {
  return _write(fd, bytes,
                static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

// Never returns: such a descriptor does not exist here.
bool waitUntilWritable(int) { return false; }

int readInput(char *buffer, unsigned size) { return _read(0, buffer, size); }

constexpr int smallFileFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;

bool isRegularFile(int fd, long long &size) {
  struct _stat64 status;
  if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
    return false;
  size = status.st_size;
  return true;
}

long long readSome(int fd, char *into, std::size_t size) {
  return _read(fd, into,
               static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

void closeFile(int fd) { _close(fd); }

#else

const char *const nullDevice = "/dev/null";

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

void reopenOnNullDevice(int fd, int flags) {
  const int opened = open(nullDevice, flags);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

int readOnlyFlags() { return O_RDONLY; }
int writeOnlyFlags() { return O_WRONLY; }

// Above the standard three and closed on exec: a bus that the toolkit
// launches for the session would keep a script's pipe open.
int keepApart() {
  // A reader that has gone then makes the write fail with EPIPE, an error to
  // report.
  std::signal(SIGPIPE, SIG_IGN);
  const int kept = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (kept >= 0)
    dup2(2, 1);
  return kept;
}

long long writeSome(int fd, const char *bytes, std::size_t size) {
  return write(fd, bytes, size);
}

// A script runner may hand the output over non-blocking: a full pipe is
// then waited for, leaving the descriptor's mode as given.
bool waitUntilWritable(int fd) {
  if (errno != EAGAIN && errno != EWOULDBLOCK)
    return false;
  pollfd output{fd, POLLOUT, 0};
  return poll(&output, 1, -1) >= 0 || errno == EINTR;
}

int readInput(char *buffer, unsigned size) {
  for (;;) {
    const ssize_t count = read(0, buffer, size);
    if (count >= 0)
      return static_cast<int>(count);
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return -1;
    // Silence on a non-blocking input is no end: wait for bytes.
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, -1) < 0 && errno != EINTR)
      return -1;
  }
}

// Not blocking: a FIFO put in the file's place would wait for a writer.
constexpr int smallFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool isRegularFile(int fd, long long &size) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    return false;
  size = status.st_size;
  return true;
}

long long readSome(int fd, char *into, std::size_t size) {
  return read(fd, into, size);
}

void closeFile(int fd) { close(fd); }

#endif

} // namespace

void reopenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd)
    if (!isOpen(fd))
      reopenOnNullDevice(fd, fd == 2 ? writeOnlyFlags() : readOnlyFlags());
}

int keepStandardOutputApart() {
  const int kept = keepApart();
  return kept >= 0 ? kept : 1;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const long long count = writeSome(fd, text.data(), text.size());
    if (count > 0) {
      text.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count == 0) {
      errno = EIO;
      return false;
    }
    if (errno != EINTR && !waitUntilWritable(fd))
      return false;
  }
  return true;
}

int readStandardInput(char *buffer, unsigned size) {
  return readInput(buffer, size);
}

std::optional<std::string> readUpTo(int fd, long long size, std::size_t limit) {
  const auto guess = static_cast<std::size_t>(std::max(size, 0LL));
  std::string bytes(std::min(guess, limit) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > limit)
        return std::nullopt;
      bytes.resize(std::min(2 * filled, limit + 1));
    }
    const long long got = readSome(fd, &bytes[filled], bytes.size() - filled);
    if (got == 0)
      break;
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

std::optional<std::string> readSmallFile(const std::string &path,
                                         std::size_t limit) {
  const int fd = g_open(path.c_str(), smallFileFlags, 0);
  if (fd < 0)
    return std::nullopt;
  std::optional<std::string> whole;
  long long size = 0;
  if (isRegularFile(fd, size))
    whole = readUpTo(fd, size, limit);
  closeFile(fd);
  return whole;
}

std::string styleSheetPath(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return path;
}

} // namespace vyn::dialogs::platform
