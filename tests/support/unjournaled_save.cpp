/*
 * Puts a ship table into an overlay, either through the runtime's open files or in a copy of the
 * file's bytes held in memory.
 */
#include "tests/support/unjournaled_save.h"

#include "ship/format/overlay_io.h"
#include "ship/format/table_fields.h"

namespace tests {

void SaveTable(rt::FileTable& files, int number, ship::Release release,
               const ship::ShipTable& table) {
  ship::WriteTableWhole(files, number, release, table,
                        ship::ReadTableToSave(files, number, release));
}

std::string WithTable(std::string bytes, ship::Release release, const ship::ShipTable& table) {
  const std::int32_t base = ship::flight_ovl::MarkerOf(release).table_base;
  ship::ForEachField(table, [&](const ship::FieldAt& at, const auto& member) {
    // A field's bytes must fill at.length exactly, or everything after them would shift off its
    // offset.
    bytes.replace(static_cast<std::size_t>(at.FileOffset(base)),
                  static_cast<std::size_t>(at.length), ship::FieldBytes(member));
  });
  return bytes;
}

}  // namespace tests
