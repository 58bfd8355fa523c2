#pragma once

#include <string>
#include <string_view>

namespace rt {

// A caption as shown: the ampersands resolved, and where the access key is.
struct Caption {
  std::string text;
  int access = -1;  // index in text of the access key, -1 when it has none

  // The access key as a lower-case ASCII letter or digit, 0 when there is none.
  char AccessKey() const;
};

// '&' marks the next character as the access key and is not shown; "&&" shows one '&'.
// A lone '&' at the end is dropped.
Caption ParseCaption(std::string_view designed);

// The lower-case ASCII form of a typed character, 0 for anything outside ASCII.
char AccessLetter(char32_t typed);

}  // namespace rt
