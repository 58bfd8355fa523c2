/*
 * Builds a made-up ship table and a whole overlay file around it, both repeatable from a seed.
 * SampleOverlay fills a buffer with pseudo-random bytes, breaks any marker that arose by chance,
 * and only then, if a release is given, writes its marker and table over the filler. The table is
 * SampleTable of the same seed, so a caller can work out the expected contents separately. The
 * order of the draws matters: adding, removing or moving one changes the numbers that follow it.
 */
#include "tools/sample_overlay.h"

#include <array>
#include <string_view>

#include "runtime/base/values.h"
#include "ship/format/table_fields.h"
#include "tools/splitmix64.h"

namespace tools {

namespace fo = ship::flight_ovl;
using namespace std::string_view_literals;

namespace {

class Random {
 public:
  explicit Random(std::uint64_t seed) : random_(seed) {}
  std::uint64_t Next() { return random_.Next(); }
  // Both ends are included: Between(-20, 20) has a span of 41, so remainders 0 to 40 give -20 to
  // 20. low must not exceed high, as a span of 0 would divide by zero.
  std::int16_t Between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low + 1);
    return static_cast<std::int16_t>(low + static_cast<int>(Next() % span));
  }

 private:
  SplitMix64 random_;
};

struct SampleNames {
  std::string_view short_name;
  std::string_view long_name;
  std::string_view cp_file_name;
};

// Indexed by ship number, as kCargoPod and its neighbours are. A name with zero bytes needs the sv
// suffix, since a plain literal would end at its first zero.
constexpr std::array<SampleNames, fo::kShips> kNames = {{
    {"KES", "Kestrel Light Fighter", "CPKES"},
    {"MAR", "Marlin Heavy Fighter", "CPMAR"},
    {"SKA", "Skua Recon Craft", "CPSKA"},
    {"VRX", "Vorax Raider", "CPVRX"},
    {"VRI", "Vorax Interdictor", "CPVRI"},
    {"VRB", "Vorax Siege Bomber", "CPVRB"},
    {"PIK", "Pike Patrol Boat", "CPPIK"},
    {"HAU", "Hauler Class Lighter", "CPHAU"},
    {"DOV", "Dove Courier\0\0\0\0\0\0\0\0\0\0\0\0"sv, "CPDOV"},
    {"MUL", "Mule Tow Craft", "CPMUL"},
    {"BX\0"sv, "Cargo Pod", "CPBOX"},
    {"BAR", "Barge Bulk Carrier", "CPBAR"},
    {"ORC", "Orca Line Cruiser", "CPORC"},
    {"HER", "Heron Escort Frigate", "CPHER"},
    {"WAS", "Wasp Picket Corvette", "CPWAS"},
    {"GOL", "Goliath Siege Platform", "CPGOL"},
    {"VRA", "Vorax Ascendant", "CPVRA"},
}};

// The ship that carries nothing under power, and the two that hold values at the edges.
constexpr int kCargoPod = 10;
constexpr int kSiegePlatform = 15;
constexpr int kAscendant = 16;

// What stands before the marker in the 13 bytes read at its place.
constexpr std::string_view kMarkerLead = "Tolvek ";
static_assert(kMarkerLead.size() == fo::kMarkerIndex);

void PlaceTable(std::string& bytes, std::int32_t base, const ship::ShipTable& table) {
  ship::ForEachField(table, [&](const ship::FieldAt& at, const auto& member) {
    const std::string field = ship::FieldBytes(member);
    // Swaps equal lengths, so the buffer keeps its size and the later fields their offsets.
    bytes.replace(static_cast<std::size_t>(at.FileOffset(base)), field.size(), field);
  });
}

bool MarkerStands(const std::string& bytes, const fo::Marker& marker) {
  // read_position counts from 1, the string from 0.
  const auto at = static_cast<std::size_t>(marker.read_position - 1) + fo::kMarkerIndex;
  return bytes.compare(at, marker.text.size(), marker.text) == 0;
}

}  // namespace

ship::ShipTable SampleTable(std::uint64_t seed) {
  // A changed seed keeps these numbers from repeating the filler's sequence.
  Random random(seed ^ 0x5348495053ULL);
  ship::ShipTable table;
  for (int s = 0; s < fo::kShips; ++s) {
    ship::ShipRecord& record = table.records[s];
    rt::StoreFixedText(record.ShortName, kNames[s].short_name);
    rt::StoreFixedText(record.LongName, kNames[s].long_name);
    rt::StoreFixedText(record.CPFileName, kNames[s].cp_file_name);
    record.EnginePower = random.Between(120, 3000);
    record.FwdShield = random.Between(0, 2000);
    record.RearShield = random.Between(0, 1500);
    record.Hull = random.Between(40, 6000);
    record.Speed = random.Between(15, 900);

    const int armed_slots = s == kCargoPod ? 0 : random.Between(1, fo::kSlots);
    for (int slot = 0; slot < armed_slots; ++slot) {
      // Braces evaluate left to right, so the four draws keep their order with every compiler.
      table.slots[s][slot] = {random.Between(-60, 60), random.Between(-20, 20),
                              random.Between(-80, 80), random.Between(1, 250)};
    }
  }
  // Overwriting after the draws leaves the other ships' numbers as they were.
  table.records[kCargoPod].EnginePower = 0;
  table.records[kCargoPod].Speed = 0;
  table.records[kSiegePlatform].RearShield = -250;
  table.records[kAscendant].Hull = 32000;
  table.records[kAscendant].FwdShield = -1;
  return table;
}

std::string SampleOverlay(std::optional<ship::Release> release, std::uint64_t seed) {
  Random random(seed);
  std::string bytes(static_cast<std::size_t>(kSampleSize), '\0');
  for (char& byte : bytes) byte = static_cast<char>(random.Next() >> 56);

  // Filler that happens to spell a marker would make the sample another release.
  for (const auto& marker : fo::kMarkers) {
    // Flipping the top bit of the marker's first character is enough to stop the match.
    if (MarkerStands(bytes, marker)) bytes[marker.read_position - 1 + fo::kMarkerIndex] ^= 0x80;
  }
  if (!release) return bytes;

  const fo::Marker& marker = fo::MarkerOf(*release);
  bytes.replace(marker.read_position - 1, kMarkerLead.size(), kMarkerLead);
  bytes.replace(marker.read_position - 1 + fo::kMarkerIndex, marker.text.size(), marker.text);
  PlaceTable(bytes, marker.table_base, SampleTable(seed));
  return bytes;
}

}  // namespace tools
