/*
 * Converts field values to the file's bytes and back. Both table functions run the same
 * ForEachField walk, so a string built by one can be cut up by the other without stored lengths.
 */
#include "ship/format/table_fields.h"

namespace ship {

std::string EncodeInt16(std::int16_t value) {
  // Taken as unsigned, the bits shift without the sign: -2 is 0xFFFE and gives FE, then FF.
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

std::int16_t DecodeInt16(std::string_view bytes) {
  const auto low = static_cast<std::uint8_t>(bytes[0]);
  const auto high = static_cast<std::uint8_t>(bytes[1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

std::string TableFieldBytes(const ShipTable& table) {
  std::string bytes;
  ForEachField(table, [&](const FieldAt&, const auto& member) { bytes += FieldBytes(member); });
  return bytes;
}

ShipTable TableOfFieldBytes(std::string_view bytes) {
  ShipTable table;
  std::size_t at = 0;
  ForEachField(table, [&](const FieldAt& field, auto& member) {
    const auto length = static_cast<std::size_t>(field.length);
    SetFieldBytes(member, bytes.substr(at, length));
    at += length;
  });
  return table;
}

}  // namespace ship
