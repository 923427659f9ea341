#include <cstdio>

#include "dialogs/frame.h"

namespace vyn::dialogs {

int runList(const Args &) {
  std::fputs("Vyn-dialogs: this dialog is not available yet\n", stderr);
  return 255;
}

} // namespace vyn::dialogs
