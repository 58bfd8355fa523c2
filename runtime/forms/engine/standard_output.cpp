#include "runtime/forms/engine/standard_output.h"

#include <cstdio>
#include <streambuf>

namespace rt {
namespace {

// Unbuffered: each write goes to stdout's own buffer, so that it keeps its order with whatever
// else the program prints there.
class StdoutBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    return std::fputc(traits_type::to_char_type(ch), stdout) == EOF ? traits_type::eof() : ch;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return static_cast<std::streamsize>(
        std::fwrite(text, 1, static_cast<std::size_t>(count), stdout));
  }
  int sync() override { return std::fflush(stdout) == 0 ? 0 : -1; }
};

}  // namespace

std::ostream& StandardOutput() {
  static StdoutBuffer buffer;
  static std::ostream out(&buffer);
  return out;
}

}  // namespace rt
