#pragma once

#include <string>
#include <string_view>

namespace rt::console {

// The renderer's UTF-8 as the UTF-16 that the console's wide-character output takes; a byte that
// is not part of well-formed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace rt::console
