/*
 * Looks up the table base by release, or gives 0 without one.
 */
#include "ship/ship_table.h"

namespace ship {

std::int32_t ShipData::TableBase() const {
  return release ? flight_ovl::MarkerOf(*release).table_base : 0;
}

}  // namespace ship
