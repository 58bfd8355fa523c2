#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The rules by which a commit turns what the user typed into a box into the value of its field.
// They reject nothing and report nothing: a text is cut, a number out of range is replaced or
// capped, a text without a number counts as 0.
namespace editor {

// The length cap of a name field of `width` characters: what the box keeps.
std::string CapLength(std::string_view text, std::size_t width);

struct RangeCommit {
  std::string box_text;  // what the box holds afterwards
  std::int16_t value;    // what the field stores
};

// The range rule of a ship's five values: a value above 0 and below 32000 is stored rounded
// (halves to even); any other, and a text without a number, is replaced by "32000" in the box,
// and that is stored.
RangeCommit CommitShipValue(std::string_view text);

// A weapon slot value: rounded (halves to even) and held to the 16-bit range; a projectile count
// above 255 is stored as 255. The box keeps what was typed.
std::int16_t CommitSlotValue(std::string_view text, bool projectile_count);

}  // namespace editor
