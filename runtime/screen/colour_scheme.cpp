/*
 * Changes one scheme entry, checking both numbers before the write so that a refused call leaves
 * the scheme unchanged.
 */
#include "runtime/screen/colour_scheme.h"

#include "runtime/base/runtime_error.h"

namespace rt {

void ColourScheme::Set(int entry, int colour) {
  if (entry < 0 || entry >= kColourEntries || colour < 0 || colour > 15)
    throw RuntimeError("Illegal function call");
  entries_[entry] = static_cast<std::uint8_t>(colour);
}

}  // namespace rt
