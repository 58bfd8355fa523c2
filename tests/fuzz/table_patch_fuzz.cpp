// The reader of patches on any bytes, in any encoding, separator and line end: it never fails
// but by listing problems, which print safely, and what it takes keeps the rules. A patch it takes,
// written back as a diff, is taken again as the same change, and a dump of the changed table
// changes nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/base/utf8.h"
#include "ship/mods/table_csv.h"
#include "ship/mods/table_patch.h"

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view csv) {
  std::fprintf(stderr, "%.*s\n  csv (%zu bytes):", static_cast<int>(what.size()), what.data(),
               csv.size());
  for (const char c : csv) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

void Expect(bool holds, std::string_view what, std::string_view csv) {
  if (!holds) Fail(what, csv);
}

// A table with names and values of every kind: padding, zero bytes, values out of the rules.
ship::ShipTable Present() {
  ship::ShipTable table;
  for (int ship = 0; ship < ship::flight_ovl::kShips; ++ship) {
    ship::ShipRecord& record = table.records[ship];
    rt::StoreFixedText(record.ShortName, std::string("S\0") + char('A' + ship));
    rt::StoreFixedText(record.LongName, "Ship \"" + std::to_string(ship) + "\", long");
    record.EnginePower = static_cast<std::int16_t>(ship * 100);
    record.Hull = static_cast<std::int16_t>(ship == 3 ? 32000 : ship + 1);
    record.Speed = static_cast<std::int16_t>(-ship);
    for (int slot = 0; slot < ship::flight_ovl::kSlots; ++slot) {
      table.slots[ship][slot] = {static_cast<std::int16_t>(slot - 4), 7,
                                 static_cast<std::int16_t>(-32768 + ship),
                                 static_cast<std::int16_t>(slot == 7 ? -1 : slot * 30)};
    }
  }
  return table;
}

// Whole UTF-8 without a control character (C0, DEL, C1), so that a shared patch's problems
// cannot send commands to the terminal they are printed on.
bool PrintsSafely(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const rt::Utf8Step step = rt::DecodeUtf8(text.substr(at));
    if (step.status != rt::Utf8Step::Status::Complete || step.code_point < 0x20 ||
        (step.code_point >= 0x7F && step.code_point <= 0x9F)) {
      return false;
    }
    at += step.length;
  }
  return true;
}

bool KeepsTheRules(const ship::FieldChange& change) {
  const ship::Column& column = ship::TableColumns()[change.column];
  if (!column.IsField() || change.ship < 0 || change.ship >= ship::flight_ovl::kShips) {
    return false;
  }
  if (change.after.is_text) return change.after.bytes.size() == ship::TextWidth(column);
  return change.after.number >= ship::kNumberRange.low &&
         change.after.number <= ship::kNumberRange.high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ship::ShipTable present = Present();
  const std::string_view csv(reinterpret_cast<const char*>(data), size);
  const ship::Patch patch = ship::ReadPatch(csv, present);
  if (!patch.problems.empty()) {
    Expect(patch.changes.empty(), "changes beside problems", csv);
    for (const ship::PatchProblem& problem : patch.problems) {
      Expect(problem.line >= 1 && problem.column >= 0 && !problem.message.empty(),
             "a problem without its place or words", csv);
      Expect(PrintsSafely(problem.message), "a problem that sends a control to the terminal", csv);
    }
    return 0;
  }
  for (const std::string& note : patch.notes) {
    Expect(PrintsSafely(note), "a note that sends a control to the terminal", csv);
  }
  for (const ship::FieldChange& change : patch.changes) {
    Expect(KeepsTheRules(change), "a change outside the rules", csv);
    Expect(change.before != change.after, "a change that changes nothing", csv);
    Expect(change.relative.empty() || !change.after.is_text, "a name changed by a relative cell",
           csv);
  }
  const ship::ShipTable changed = ship::Applied(present, patch.changes);
  const ship::Patch again = ship::ReadPatch(ship::DiffToCsv(present, changed).csv, present);
  Expect(again.problems.empty(), "the diff of a patch taken is refused", csv);
  Expect(ship::Applied(present, again.changes) == changed, "the diff of a patch changes else", csv);
  const ship::Patch dump = ship::ReadPatch(ship::TableToCsv(ship::Release::V1_1, changed), changed);
  Expect(dump.problems.empty() && dump.changes.empty(), "a dump of the table changes it", csv);
  return 0;
}
