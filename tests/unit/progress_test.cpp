// The standard-input reader, fed through descriptor 0 of the test process
// and served by the default main loop; no display is needed.
#include "dialogs/progress.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include <glibmm/init.h>
#include <gtest/gtest.h>

// While not zero, allocations of at least this many bytes fail, as they
// would once the memory runs out.
static std::atomic<std::size_t> failAllocationsFrom{0};

// The compiler cannot see that this new and this delete make a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t size) {
  const std::size_t limit = failAllocationsFrom.load();
  if (limit != 0 && size >= limit)
    throw std::bad_alloc();
  if (void *memory = std::malloc(size ? size : 1))
    return memory;
  throw std::bad_alloc();
}
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace vyn::dialogs {
namespace {

using Clock = std::chrono::steady_clock;

struct Delivery {
  std::vector<std::string> lines;
  int ends = 0;
  bool lineAfterEnd = false;
};

class StdinReaderTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Glib::init(); }

  void SetUp() override { savedStdin = dup(0); }

  void TearDown() override {
    dup2(savedStdin, 0);
    close(savedStdin);
  }

  // Moves fd onto descriptor 0 and starts a reader there. Readers are never
  // freed, as in the program; each test runs its reader to the end of input
  // so that no worker is left reading descriptor 0.
  static StdinReader &readerOn(int fd) {
    dup2(fd, 0);
    close(fd);
    return *new StdinReader();
  }

  static int fileWith(const std::string &bytes) {
    char path[] = "/tmp/progress_test_XXXXXX";
    const int fd = mkstemp(path);
    unlink(path);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
  }

  // A pipe whose writer sends bytes in pieces of `piece` bytes, so that
  // lines are cut across reads; returns the read end.
  static int pipeWith(std::string bytes, std::size_t piece) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread([bytes = std::move(bytes), piece, fd = ends[1]] {
      for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (write(fd, bytes.data() + at, std::min(piece, bytes.size() - at)) <
            0)
          break;
      close(fd);
    }).detach();
    return ends[0];
  }

  // Serves the main loop until the end of input, and a little longer to see
  // that nothing follows it. `onLine` runs for every line delivered.
  static Delivery
  collect(StdinReader &reader,
          const std::function<void(const Delivery &)> &onLine = nullptr) {
    Delivery got;
    auto loop = Glib::MainLoop::create();
    reader.callback = [&](const std::string *line) {
      if (!line) {
        ++got.ends;
        Glib::signal_timeout().connect_once([loop] { loop->quit(); }, 100);
        return;
      }
      got.lineAfterEnd = got.lineAfterEnd || got.ends > 0;
      got.lines.push_back(*line);
      if (onLine)
        onLine(got);
    };
    // A reader that never ends the input fails the test instead of hanging.
    auto guard = Glib::signal_timeout().connect_seconds(
        [loop] {
          loop->quit();
          return false;
        },
        20);
    loop->run();
    guard.disconnect();
    reader.callback = {};
    return got;
  }

  int savedStdin = -1;
};

// Lines as a failure message can show them: a long one by its length and
// its two ends.
std::vector<std::string> shown(const std::vector<std::string> &lines) {
  std::vector<std::string> result;
  for (const std::string &line : lines)
    result.push_back(line.size() <= 64
                         ? line
                         : std::to_string(line.size()) + " bytes " +
                               line.substr(0, 8) + "..." +
                               line.substr(line.size() - 8));
  return result;
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::to_string(i) + '\n';
  return text;
}

std::vector<std::string> numbers(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back(std::to_string(i));
  return lines;
}

TEST_F(StdinReaderTest, CutsInputIntoWholeLinesInOrderThenEndsOnce) {
  const std::string longLine(10000, 'x');
  // The longest line kept, as scripts are told: 1 MiB.
  constexpr std::size_t limit = 1024 * 1024;
  const std::string withNul("a\0b", 3);
  const struct {
    const char *name;
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty input", "", {}},
      {"empty line kept", "one\n\ntwo\n", {"one", "", "two"}},
      {"no final line feed", "one\ntwo", {"one", "two"}},
      {"carriage return kept", "50\r\n# a \r\n", {"50\r", "# a \r"}},
      {"line longer than a read", longLine + "\nend\n", {longLine, "end"}},
      {"NUL and non-UTF-8 bytes kept",
       withNul + "\n\xff\xfe\n",
       {withNul, "\xff\xfe"}},
      {"many lines in one read", numberedLines(50000), numbers(50000)},
      {"line of the longest length kept",
       std::string(limit, 'w') + "\nend\n",
       {std::string(limit, 'w'), "end"}},
      {"longer line cut to its start",
       std::string(limit, 'y') + "zz\nend\n",
       {std::string(limit, 'y'), "end"}},
      {"longer last line without a line feed cut",
       "a\n" + std::string(limit + 5, 'v'),
       {"a", std::string(limit, 'v')}},
  };
  for (const auto &c : cases) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{7}}) {
      SCOPED_TRACE(
          std::string(c.name) +
          (piece ? " through a pipe in small pieces" : " from a file"));
      const int fd = piece ? pipeWith(c.input, piece) : fileWith(c.input);
      const Delivery got = collect(readerOn(fd));
      EXPECT_EQ(shown(got.lines), shown(c.lines));
      EXPECT_TRUE(got.lines == c.lines) << "the lines differ inside";
      EXPECT_EQ(got.ends, 1);
      EXPECT_FALSE(got.lineAfterEnd);
    }
  }
}

TEST_F(StdinReaderTest, ReadErrorEndsTheInputAtOnce) {
  const Delivery got = collect(readerOn(open("/dev/null", O_WRONLY)));
  EXPECT_TRUE(got.lines.empty());
  EXPECT_EQ(got.ends, 1);
}

// A script runner may hand over a pipe in non-blocking mode: silence there
// is not the end of the input, and the mode stays as it was given.
TEST_F(StdinReaderTest, NonBlockingInputIsWaitedForAndLeftAsGiven) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  StdinReader &reader = readerOn(ends[0]);
  std::thread slowWriter([writer = ends[1]] {
    for (const char *line : {"1\n", "2\n", "3\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (write(writer, line, 2) != 2)
        break;
    }
    close(writer);
  });
  const Delivery got = collect(reader);
  slowWriter.join();
  EXPECT_EQ(got.lines, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(got.ends, 1);
  EXPECT_TRUE(fcntl(0, F_GETFL) & O_NONBLOCK);
}

TEST_F(StdinReaderTest, ReadInterruptedBySignalGoesOn) {
  // Without SA_RESTART a blocked read fails with EINTR.
  struct sigaction quiet {};
  struct sigaction saved {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &saved), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  StdinReader &reader = readerOn(ends[0]);
  // The worker has started with the signal open; blocked here, the
  // process's signals go to the worker while it waits in its read.
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kill(getpid(), SIGUSR1);
  }
  EXPECT_EQ(write(ends[1], "7\n", 2), 2);
  close(ends[1]);
  const Delivery got = collect(reader);
  pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(got.lines, std::vector<std::string>{"7"});
  EXPECT_EQ(got.ends, 1);
}

// Running out of memory in the worker ends the input as a read error does:
// what was queued, then the end, and the program goes on.
TEST_F(StdinReaderTest, MemoryRunningOutEndsTheInput) {
  StdinReader &reader =
      readerOn(fileWith("1\n2\n" + std::string(200000, 'x') + "\n3\n"));
  failAllocationsFrom = 64 * 1024;
  const Delivery got = collect(reader);
  failAllocationsFrom = 0;
  EXPECT_EQ(got.lines, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(got.ends, 1);
}

// A handler slower than the producer must not keep the loop from drawing:
// work at the toolkit's redraw priority runs while the lines are handed out.
TEST_F(StdinReaderTest, MainLoopRunsBetweenSlicesOfAFlood) {
  constexpr int count = 5000;
  StdinReader &reader = readerOn(fileWith(numberedLines(count)));
  std::vector<std::size_t> deliveredAtRedraw;
  std::size_t delivered = 0;
  // Like the toolkit's frame clock: due every millisecond, at the priority
  // of its drawing.
  auto redraw = Glib::signal_timeout().connect(
      [&] {
        if (delivered > 0 && delivered < count)
          deliveredAtRedraw.push_back(delivered);
        return true;
      },
      1, Glib::PRIORITY_HIGH_IDLE + 20);
  const Delivery got = collect(reader, [&](const Delivery &so) {
    delivered = so.lines.size();
    const auto until = Clock::now() + std::chrono::microseconds(20);
    while (Clock::now() < until) {
    }
  });
  redraw.disconnect();
  EXPECT_EQ(got.lines, numbers(count));
  EXPECT_EQ(got.ends, 1);
  EXPECT_GE(deliveredAtRedraw.size(), 3u);
}

// While the GUI thread does not serve the queue, the worker stops reading, so
// the producer blocks instead of the program's memory growing.
TEST_F(StdinReaderTest, WorkerStopsReadingWhileTheQueueIsFull) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int writer = ends[1];
  fcntl(writer, F_SETFL, O_NONBLOCK);
  StdinReader &reader = readerOn(ends[0]);

  // Writes of at most PIPE_BUF bytes are all or nothing.
  std::string block;
  while (block.size() + 8 <= PIPE_BUF)
    block += "1234567\n";
  constexpr std::size_t unbounded = 64 << 20;
  std::size_t written = 0;
  auto lastProgress = Clock::now();
  while (written < unbounded &&
         Clock::now() - lastProgress < std::chrono::milliseconds(300)) {
    if (write(writer, block.data(), block.size()) > 0) {
      written += block.size();
      lastProgress = Clock::now();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_LT(written, std::size_t{4} << 20) << "the reader kept reading";

  close(writer);
  const Delivery got = collect(reader);
  EXPECT_EQ(got.lines.size(), written / 8);
  EXPECT_EQ(got.ends, 1);
  EXPECT_TRUE(std::all_of(got.lines.begin(), got.lines.end(),
                          [](const std::string &l) { return l == "1234567"; }));
}

} // namespace
} // namespace vyn::dialogs
