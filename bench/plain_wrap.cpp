// Vyn-dialogs with plain word wrapping of its texts, which never breaks a
// word inside: what bench/long_text.py measures long texts against. Linked
// before the core library, it stands in for the real breakLongWords.
#include "dialogs/frame.h"

namespace vyn::dialogs {

void breakLongWords(Gtk::Label &label) {
  label.set_line_wrap_mode(Pango::WRAP_WORD);
}

} // namespace vyn::dialogs
