#pragma once

#include <string>

namespace tests {

// Where two files' bytes first differ, or an empty text when they are the same: the sizes when
// they differ, else the first offset with both bytes. Files are too long to be shown whole in a
// failure.
std::string FirstDifference(const std::string& actual, const std::string& expected);

}  // namespace tests
