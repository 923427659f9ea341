// The theme's file-local parts: options files, the settings directory and
// the style sheet texts.
#include "dialogs/platform.h"
#include "dialogs/theme.h"

#include <gtest/gtest.h>

#include "tests/unit/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace vyn::dialogs {
namespace {

namespace fs = std::filesystem;

// Checks with EXPECT rather than ASSERT, so one run reports each field that differs. The strings
// are compared through raw(), byte for byte, because comparing two Glib::ustring values follows
// the locale's collation. A field added to Settings goes unnoticed by the tests below until it is
// compared here too.
void expectSame(const Settings &actual, const Settings &expected) {
  EXPECT_EQ(actual.theme.raw(), expected.theme.raw());
  EXPECT_EQ(actual.background, expected.background);
  EXPECT_EQ(actual.foreground, expected.foreground);
  EXPECT_EQ(actual.highlight, expected.highlight);
  EXPECT_EQ(actual.fontFamily.raw(), expected.fontFamily.raw());
  EXPECT_EQ(actual.fontSize, expected.fontSize);
  EXPECT_EQ(actual.multiUser, expected.multiUser);
}

using Options = TempDirTest;

// The rows pin the order in which readOptions takes the keys: Theme, MultiUser, FontFamily,
// FontSize, then the colours. A bad MultiUser or FontSize ends the reading there, and what was
// read before it is kept. A bad colour loses just its own key.
TEST_F(Options, ReadsWhatTheFileHoldsUpToItsFirstBadValue) {
  const struct {
    const char *what;
    const char *text;
    // Applied to a default Settings, so a row names just the fields its file should change, and
    // the rest must keep their defaults.
    std::function<void(Settings &)> expect;
  } cases[] = {
      {"only [GUI]", "[GUI]\nFontSize=12\n",
       [](Settings &s) { s.fontSize = 12; }},
      {"no [GUI]",
       "[General]\nTheme=Dark\nMultiUser=false\n"
       "[Theme Colors]\nBackground=1;2;3\nForeground=4;5;6\n"
       "Highlight=7;8;9\n",
       [](Settings &s) {
         s.theme = "Dark";
         s.multiUser = false;
         s.background = {1, 2, 3};
         s.foreground = {4, 5, 6};
         s.highlight = {7, 8, 9};
       }},
      {"every key",
       "# Vyn\n[General]\nTheme=My Theme\nMultiUser=true\n"
       "[GUI]\nFontFamily=DejaVu Sans\nFontSize=-2\n"
       "[Theme Colors]\nBackground=40;44;52\n[Other]\nTheme=X\n",
       [](Settings &s) {
         // Theme=X under [Other] must not replace this value. MultiUser=true has no line here
         // because the row counts on true being the default.
         s.theme = "My Theme";
         s.fontFamily = "DejaVu Sans";
         s.fontSize = -2;
         s.background = {40, 44, 52};
       }},
      {"MultiUser not a boolean",
       "[General]\nTheme=Dark\nMultiUser=maybe\n[GUI]\nFontFamily=Sans\n"
       "FontSize=12\n[Theme Colors]\nBackground=1;2;3\n",
       [](Settings &s) { s.theme = "Dark"; }},
      {"FontSize not a number",
       "[General]\nTheme=T\nMultiUser=false\n[GUI]\nFontFamily=Serif\n"
       "FontSize=large\n[Theme Colors]\nBackground=1;2;3\n",
       [](Settings &s) {
         // The three values before FontSize=large survive, while the valid Background after it is
         // not taken.
         s.theme = "T";
         s.multiUser = false;
         s.fontFamily = "Serif";
       }},
      {"refused by the reader", "[General]\nTheme=Dark\nnot a key line\n",
       [](Settings &) {}},
      {"names in another case", "[general]\nTheme=Dark\n[General]\ntheme=X\n",
       [](Settings &) {}},
      {"short colour", "[Theme Colors]\nBackground=10;20\n", [](Settings &) {}},
      {"long colour", "[Theme Colors]\nForeground=1;2;3;4\n",
       [](Settings &s) {
         // Of 1;2;3;4 the first three numbers count and the fourth is dropped, whereas the two
         // numbers of the row above leave the default colour.
         s.foreground = {1, 2, 3};
       }},
      {"colour out of range", "[Theme Colors]\nHighlight=300;-5;0\n",
       [](Settings &s) {
         // Colour parts are kept as written, not clamped to 0..255; the sheet tests below rely on
         // the same range.
         s.highlight = {300, -5, 0};
       }},
      {"colour not numbers",
       "[Theme Colors]\nBackground=a;b;c\nForeground=1;2;3\n"
       "Highlight=4;5;6\n",
       [](Settings &s) {
         // Background=a;b;c keeps its default, yet the two colours after it are still read, unlike
         // the keys after a bad FontSize.
         s.foreground = {1, 2, 3};
         s.highlight = {4, 5, 6};
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Settings read;
    // All rows reuse one file name; opening the stream for writing truncates the file, so nothing
    // of the previous row is left in it.
    readOptions(write("options", c.text), read);
    Settings expected;
    c.expect(expected);
    expectSame(read, expected);
  }
}

TEST_F(Options, IgnoresWhatIsNoRegularFile) {
  fs::create_directory(path("directory"));
  // Nobody writes to it: opening it to read must not wait for a writer.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end, so a reader that waited for the end of the file would
  // not return from this one.
  fs::create_symlink("/dev/zero", path("device"));
  for (const char *name : {"missing", "directory", "fifo", "device"}) {
    Settings read;
    readOptions(path(name), read);
    expectSame(read, Settings());
  }
}

TEST_F(Options, PassesOverAFileLargerThanAMebibyte) {
  // The limit is inclusive: at 1048576 bytes the file is read and gives 12, and one byte more
  // leaves the default size of 10.
  const struct {
    std::uintmax_t size;
    int fontSize;
  } cases[] = {{1 << 20, 12}, {(1 << 20) + 1, 10}, {64 << 20, 10}};
  for (const auto &c : cases) {
    // The key file reader takes the zeros that pad it for blank lines.
    fs::resize_file(write("options", "[GUI]\nFontSize=12\n"), c.size);
    Settings read;
    readOptions(path("options"), read);
    EXPECT_EQ(read.fontSize, c.fontSize) << c.size << " bytes";
  }
}

// Both calls fill the same Settings. The second file has no FontSize, so 14 must survive, which
// means readOptions may not reset the keys that a file leaves out.
TEST_F(Options, LetsTheSecondFileWinKeyByKey) {
  Settings read;
  readOptions(write("first", "[General]\nTheme=A\n[GUI]\nFontSize=14\n"), read);
  readOptions(write("second", "[General]\nTheme=B\n"), read);
  Settings expected;
  expected.theme = "B";
  expected.fontSize = 14;
  expectSame(read, expected);
}

using BoundedRead = TempDirTest;

// The size that the file system reports may be anything: 0 for a file of
// /proc, the low 32 bits of a larger size on some platforms.
TEST_F(BoundedRead, ReadsUpToTheLimitWhateverTheSizeSays) {
  // The limit is 1000 bytes in all rows, and the bytes really there decide. 5000 bytes reported as
  // 100 are refused although the report fits, and 300 bytes reported as 5000 are read although it
  // does not.
  const struct {
    std::size_t length;
    long long reportedSize;
    bool read;
  } cases[] = {
      {0, 0, true},        {999, 0, true},     {1000, 0, true},
      {1001, 0, false},    {5000, 0, false},   {1000, 1000, true},
      {1001, 1001, false}, {5000, 100, false}, {300, 5000, true},
  };
  for (const auto &c : cases) {
    const std::string text(c.length, 'x');
    const int fd = open(write("file", text).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The optional tells an empty file, which gives an empty string, from one over the limit,
    // which gives nullopt.
    const std::optional<std::string> bytes =
        platform::readUpTo(fd, c.reportedSize, 1000);
    close(fd);
    EXPECT_EQ(bytes, c.read ? std::optional<std::string>(text) : std::nullopt)
        << c.length << " bytes, size " << c.reportedSize;
  }
}

// Sets or unsets the two variables for one test and restores them after.
class Environment : public ::testing::Test {
protected:
  // The values are copied because a pointer from g_getenv may go stale once the variable is set
  // again. An unset variable is kept as nullopt, apart from one set to an empty string.
  void SetUp() override {
    for (const char *name : names)
      saved.emplace_back(name, g_getenv(name)
                                   ? std::optional<std::string>(g_getenv(name))
                                   : std::nullopt);
  }
  void TearDown() override {
    for (const auto &[name, value] : saved)
      set(name, value ? value->c_str() : nullptr);
  }
  // A null value unsets the variable and "" sets it to empty; the table below needs both. TRUE
  // overwrites, without which the value of the previous row would stay.
  static void set(const char *name, const char *value) {
    if (value)
      g_setenv(name, value, TRUE);
    else
      g_unsetenv(name);
  }
  static constexpr const char *names[] = {"VYN_SETTINGS", "LOCALAPPDATA"};
  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
};

// The rows fix the order of choice. A VYN_SETTINGS that is not empty wins, even a single blank or
// with no program directory. Otherwise a single-user setup gets mysettings below the program
// directory, and a multi-user one gets Vyn below LOCALAPPDATA or, when that is unset or empty,
// below the user's configuration directory.
TEST_F(Environment, ChoosesTheUserSettingsDirectory) {
  // Asked of GLib because it depends on the account that runs the test.
  const std::string configVyn = std::string(g_get_user_config_dir()) + "/Vyn";
  const struct {
    const char *settings;
    const char *localAppData;
    bool multiUser;
    std::string expected;
    // Rows that leave this out get "/prog"; the last three pass "" for an unknown program
    // directory.
    const char *programDir = "/prog";
  } cases[] = {
      {"/d/settings", "/l", true, "/d/settings"},
      {"/d/settings", "/l", false, "/d/settings"},
      {" ", nullptr, true, " "},
      {"", "/l", false, "/prog/mysettings"},
      {nullptr, "/l", false, "/prog/mysettings"},
      {"", "/l", true, "/l/Vyn"},
      {nullptr, "", true, configVyn},
      {nullptr, nullptr, true, configVyn},
      // An unknown program directory has no settings below it.
      {nullptr, "/l", false, "", ""},
      {"/d/settings", nullptr, false, "/d/settings", ""},
      {nullptr, "/l", true, "/l/Vyn", ""},
  };
  for (const auto &c : cases) {
    set("VYN_SETTINGS", c.settings);
    set("LOCALAPPDATA", c.localAppData);
    EXPECT_EQ(userConfigDir(c.programDir, c.multiUser).raw(), c.expected)
        << "program directory " << c.programDir
        << " VYN_SETTINGS=" << (c.settings ? c.settings : "(unset)")
        << " LOCALAPPDATA=" << (c.localAppData ? c.localAppData : "(unset)")
        << " multiUser=" << c.multiUser;
  }
}

// The shade jumps with brightness: grey 50 doubles to 100, but grey 51 drops to 5. The channels
// weigh differently, since pure blue 255 grows to 672 while pure red 255 falls to 25. Results may
// leave 0..255 and stop at the limits of int instead of overflowing.
TEST(DarkShade, MatchesTheEditorsIntegers) {
  const struct {
    std::vector<int> background;
    std::vector<int> dark;
  } cases[] = {
      {{72, 72, 72}, {7, 7, 7}},
      {{50, 50, 50}, {100, 100, 100}},
      {{51, 51, 51}, {5, 5, 5}},
      {{127, 127, 127}, {12, 12, 12}},
      {{128, 128, 128}, {25, 25, 25}},
      {{255, 255, 255}, {204, 204, 204}},
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 0, 255}, {0, 0, 672}},
      {{255, 0, 0}, {25, 0, 0}},
      {{-10, 0, 0}, {-30, 0, 0}},
      {{2000000000, 2000000000, 0}, {INT_MAX, INT_MAX, 0}},
      {{-2000000000, 0, 0}, {INT_MIN, 0, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(darkShade(c.background), c.dark)
        << c.background[0] << "," << c.background[1] << "," << c.background[2];
}

// A line break becomes a hexadecimal escape followed by a blank that ends it. Without that blank,
// "a\nb" would give \ab, which CSS reads as one character. Where the text has its own blank next,
// two appear. Tabs and bytes that are not ASCII pass unchanged, even invalid UTF-8.
TEST(CssString, QuotesAndEscapesWhatWouldEndOrBreakIt) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"DejaVu Sans", "\"DejaVu Sans\""},
      {"", "\"\""},
      {"q\"uote", "\"q\\\"uote\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"a\nb", "\"a\\a b\""},
      {"cr\r\n lf\f1", "\"cr\\d \\a  lf\\c 1\""},
      {"x; color: red", "\"x; color: red\""},
      {"'\t\xc3\xa9\xff", "\"'\t\xc3\xa9\xff\""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cssString(c.text), c.quoted);
}

TEST(GeneratedSheet, DefinesTheColoursAndImportsTheBaseSheet) {
  EXPECT_EQ(generatedSheet(Settings(), "/opt/vyn").raw(),
            "@define-color Vyn-bg rgb(72,72,72);\n"
            "@define-color Vyn-fg rgb(170,170,170);\n"
            "@define-color Vyn-hl rgb(227,146,67);\n"
            "@define-color Vyn-dark rgb(7,7,7);\n"
            "@import \"/opt/vyn/themes/_Vyn.css\";\n");
  Settings settings;
  // Values outside 0..255 reach the sheet unclamped, and the dark shade is worked out from them as
  // they are: -10 gives -26 and 300 gives 785.
  settings.background = {-10, 0, 300};
  settings.foreground = {1, 2, 3};
  settings.highlight = {0, 0, 0};
  EXPECT_EQ(generatedSheet(settings, "/opt/vyn").raw(),
            "@define-color Vyn-bg rgb(-10,0,300);\n"
            "@define-color Vyn-fg rgb(1,2,3);\n"
            "@define-color Vyn-hl rgb(0,0,0);\n"
            "@define-color Vyn-dark rgb(-26,0,785);\n"
            "@import \"/opt/vyn/themes/_Vyn.css\";\n");
}

// An empty program directory yields no import line at all. A backslash separates folders on
// Windows and is turned into a slash; elsewhere it is an ordinary byte of a name and is escaped.
TEST(GeneratedSheet, WritesTheImportedPathAsACssString) {
  const struct {
    const char *programDir;
    const char *importLine;
  } cases[] = {
      {"/opt/q\"uote", "@import \"/opt/q\\\"uote/themes/_Vyn.css\";\n"},
      {"/opt/line\nbreak", "@import \"/opt/line\\a break/themes/_Vyn.css\";\n"},
      {"/opt/\xff", "@import \"/opt/\xff/themes/_Vyn.css\";\n"},
      {"", ""},
#ifdef _WIN32
      {"C:\\Program Files\\Vyn",
       "@import \"C:/Program Files/Vyn/themes/_Vyn.css\";\n"},
#else
      {"/opt/back\\slash", "@import \"/opt/back\\\\slash/themes/_Vyn.css\";\n"},
#endif
  };
  for (const auto &c : cases)
    EXPECT_EQ(importLine(c.programDir), c.importLine) << c.programDir;
}

using BaseSheet = TempDirTest;

// Takes one path through four states: missing, regular file, FIFO and directory. What stands there
// must be removed before the next kind can be made under the same name.
TEST_F(BaseSheet, IsImportedWhenMissingOrARegularFileOnly) {
  const std::string line = "@import \"" + dir + "/themes/_Vyn.css\";\n";
  fs::create_directory(path("themes"));
  EXPECT_EQ(importLine(dir), line);
  // An empty file is enough, as the kind of file decides and not its contents.
  write("themes/_Vyn.css", "");
  EXPECT_EQ(importLine(dir), line);
  fs::remove(path("themes/_Vyn.css"));
  ASSERT_EQ(mkfifo(path("themes/_Vyn.css").c_str(), 0600), 0);
  EXPECT_EQ(importLine(dir), "");
  fs::remove(path("themes/_Vyn.css"));
  fs::create_directory(path("themes/_Vyn.css"));
  EXPECT_EQ(importLine(dir), "");
  // Dropping the import leaves the four colour definitions in place.
  EXPECT_EQ(generatedSheet(Settings(), dir).raw(),
            "@define-color Vyn-bg rgb(72,72,72);\n"
            "@define-color Vyn-fg rgb(170,170,170);\n"
            "@define-color Vyn-hl rgb(227,146,67);\n"
            "@define-color Vyn-dark rgb(7,7,7);\n");
}

// The family is left out for an empty name and for "default" in exactly this spelling; "Default"
// is written as a family. Quoting keeps "; color: rgb(255,0,0)" part of the name instead of
// starting a declaration. Sizes are written as they are, even -3.
TEST(FontRule, NamesTheFamilyUnlessItIsDefault) {
  const struct {
    const char *family;
    int size;
    const char *rule;
  } cases[] = {
      {"default", 10, "* { font-size: 10pt}"},
      {"", 30, "* { font-size: 30pt}"},
      {"Default", 10, "* { font-family: \"Default\"; font-size: 10pt}"},
      {"DejaVu Sans Mono", 14,
       "* { font-family: \"DejaVu Sans Mono\"; font-size: 14pt}"},
      {"Font Awesome 5 Free", 30,
       "* { font-family: \"Font Awesome 5 Free\"; font-size: 30pt}"},
      {"DejaVu Sans; color: rgb(255,0,0)", 10,
       "* { font-family: \"DejaVu Sans; color: rgb(255,0,0)\"; "
       "font-size: 10pt}"},
      {"default", -3, "* { font-size: -3pt}"},
      {"default", 1000000, "* { font-size: 1000000pt}"},
  };
  for (const auto &c : cases) {
    Settings settings;
    settings.fontFamily = c.family;
    settings.fontSize = c.size;
    EXPECT_EQ(fontRule(settings).raw(), c.rule);
  }
}

} // namespace
} // namespace vyn::dialogs
