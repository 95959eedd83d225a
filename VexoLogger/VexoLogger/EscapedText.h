#pragma once

#include <string>
#include <string_view>

namespace vexo {

// The text with every control character written as an escape, so that what a caller logs stays
// on its one line and cannot steer a terminal: "\n", "\r" and "\t" for those three, "\xHH" for
// the other C0 controls and DEL, "\uHHHH" for the C1 controls and the Unicode line and paragraph
// separators (as UTF-8). Everything else, invalid UTF-8 included, is kept byte for byte.
std::string escapedText(std::string_view text);

}  // namespace vexo
