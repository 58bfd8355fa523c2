/*
 * Turns a designed caption into shown text plus the index of its access key, and folds that key
 * and typed characters to the same lower case so that the two can be compared.
 */
#include "runtime/screen/caption.h"

#include "runtime/base/ascii_case.h"

namespace rt {

char Caption::AccessKey() const {
  return access < 0 ? 0 : AsciiLower(text[static_cast<std::size_t>(access)]);
}

Caption ParseCaption(std::string_view designed) {
  Caption caption;
  for (std::size_t i = 0; i < designed.size(); ++i) {
    if (designed[i] != '&') {
      caption.text += designed[i];
      continue;
    }
    if (++i == designed.size()) break;
    // Only the first mark counts: "E&xit" gives "Exit" with access 1.
    if (designed[i] != '&' && caption.access < 0)
      caption.access = static_cast<int>(caption.text.size());
    caption.text += designed[i];
  }
  return caption;
}

char AccessLetter(char32_t typed) {
  return typed > 0x20 && typed < 0x7F ? AsciiLower(static_cast<char>(typed)) : 0;
}

}  // namespace rt
