/*
 * Checks three helpers the dialogs share: the translation of backslash sequences, the decision to
 * treat a text as markup, and the mapping from a dialog response to the exit status. None of them
 * needs an open display here.
 */
#include <gtest/gtest.h>

#include "dialogs/frame.h"

namespace vyn::dialogs {
namespace {

// A backslash pair is used up as one sequence, so the input \\n gives a backslash and the letter
// n, not a line feed. An unknown sequence and a lone backslash at the end stay as they are.
TEST(Unescape, TranslatesTheThreeSequencesAndNothingElse) {
  const struct {
    const char *in;
    const char *out;
  } cases[] = {
      {"a\\nb", "a\nb"},
      {"\\t", "\t"},
      {"\\\\", "\\"},
      {"\\\\n", "\\n"},
      {"\\x\\\"\\ ", "\\x\\\"\\ "},
      {"end\\", "end\\"},
      {"\\\xc3\xa9", "\\\xc3\xa9"},
      {"", ""},
      {"plain text", "plain text"},
      {"\\\\\\n", "\\\n"},
      {"\\q\\n", "\\q\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(unescape(c.in).raw(), c.out) << "input: " << c.in;
}

TEST(UseMarkup, AcceptsOnlyParsableMarkupWhenAllowed) {
  Args args;
  EXPECT_TRUE(useMarkup(args, "<b>bold</b>"));
  EXPECT_TRUE(useMarkup(args, "plain"));
  EXPECT_FALSE(useMarkup(args, "fish & chips"));
  EXPECT_FALSE(useMarkup(args, "<b>unclosed"));
  // The same text was accepted above, so the refusal below comes from this flag alone.
  args.noMarkup = true;
  EXPECT_FALSE(useMarkup(args, "<b>bold</b>"));
}

// Yes counts as success only under OkOrYes, a timeout gives 5 under either rule, and an unknown
// response such as 42 falls to 1.
TEST(ExitStatus, MapsResponses) {
  const struct {
    int response;
    Accept accept;
    int status;
  } cases[] = {
      {Gtk::RESPONSE_OK, Accept::OkOrYes, 0},
      {Gtk::RESPONSE_YES, Accept::OkOrYes, 0},
      {Gtk::RESPONSE_YES, Accept::OkOnly, 1},
      {Gtk::RESPONSE_OK, Accept::OkOnly, 0},
      {RESPONSE_TIMEOUT, Accept::OkOrYes, 5},
      {RESPONSE_TIMEOUT, Accept::OkOnly, 5},
      {Gtk::RESPONSE_CANCEL, Accept::OkOrYes, 1},
      {Gtk::RESPONSE_NO, Accept::OkOrYes, 1},
      {Gtk::RESPONSE_DELETE_EVENT, Accept::OkOrYes, 1},
      {42, Accept::OkOrYes, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(exitStatus(c.response, c.accept), c.status)
        << "response " << c.response;
}

} // namespace
} // namespace vyn::dialogs
