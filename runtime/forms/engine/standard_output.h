#pragma once

#include <ostream>

namespace rt {

// Standard output as a stream, through the C library's stdio as std::cout is, but made at its
// first use: a program that never writes to it pays nothing for it at start-up, where std::cout
// would have the whole of the C++ library's locales set up before main.
std::ostream& StandardOutput();

}  // namespace rt
