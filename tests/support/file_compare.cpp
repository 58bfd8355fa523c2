/*
 * Finds the first difference between two byte strings and words it for a failure message.
 */
#include "tests/support/file_compare.h"

#include <algorithm>

namespace tests {

std::string FirstDifference(const std::string& actual, const std::string& expected) {
  if (actual.size() != expected.size())
    return "size " + std::to_string(actual.size()) + ", expected " +
           std::to_string(expected.size());
  // Both sizes are equal here, so the walk cannot run past the end of expected.
  const auto [at, _] = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (at == actual.end()) return "";
  const auto offset = static_cast<std::size_t>(at - actual.begin());
  // Bytes print as 0 to 255, never negative.
  return "byte at offset " + std::to_string(offset) + " is " +
         std::to_string(static_cast<unsigned char>(actual[offset])) + ", expected " +
         std::to_string(static_cast<unsigned char>(expected[offset]));
}

}  // namespace tests
