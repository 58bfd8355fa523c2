/*
 * Writes the whole table as CSV: a header, then one row per ship in index order. Bytes of a text
 * field are first escaped to printable ASCII and then quoted where the CSV syntax needs it.
 */
#include "ship/table_csv.h"

#include <type_traits>

#include "ship/table_fields.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

std::string Quoted(std::string_view field) {
  const bool needs_quotes = field.find_first_of(",\"") != std::string_view::npos ||
                            (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!needs_quotes) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

template <class Member>
std::string FieldText(const Member& member) {
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    return std::to_string(member);
  } else {
    return Quoted(CsvText(rt::ReadFixedText(member)));
  }
}

// The order must be that of ForEachFieldOf, which fills the rows: ship fields first, then each
// slot's fields, slot by slot.
std::string HeaderRow() {
  std::string row = "Release,Ship,ListText";
  for (const auto& place : fo::kShipFields) row += "," + std::string(place.name);
  for (int slot = 0; slot < fo::kSlots; ++slot) {
    for (const auto& place : fo::kSlotFields) {
      row += ",Slot" + std::to_string(slot) + "." + std::string(place.name);
    }
  }
  return row + "\n";
}

}  // namespace

std::string CsvText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      // The high half of the byte comes first: 0xE9 gives digits 14 and 9, written \xE9. Line
      // breaks take this way too, so a text field stays on one line.
      text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return text;
}

std::string TableToCsv(Release release, const ShipTable& table) {
  std::string csv = HeaderRow();
  const std::string release_name(fo::MarkerOf(release).text);
  for (int ship = 0; ship < fo::kShips; ++ship) {
    csv += release_name + "," + std::to_string(ship) + "," + Quoted(kShipListTexts[ship]);
    ForEachFieldOf(table, ship,
                   [&](const FieldAt&, const auto& member) { csv += "," + FieldText(member); });
    csv += "\n";
  }
  return csv;
}

}  // namespace ship
