/*
 * Merges two edited copies of a ship table with the table they came from, and words single fields
 * for a user. MergeTables flattens the three tables to byte strings; MergeInto then walks a copy
 * of yours, cutting the same stretch from each string, so the merge compares file bytes and not
 * members.
 */
#include "ship/format/table_merge.h"

#include <type_traits>

namespace ship {
namespace {

// The bytes of every field of the three tables, in walk order.
struct FieldBytesOf3 {
  std::string base;
  std::string theirs;
  std::string yours;
};

// Walks `table` (a copy of yours), giving each field that they changed their value, or where you
// changed it too, yours unless `theirs_in_conflicts`; tells each field they changed to `told`.
template <class Told>
void MergeInto(ShipTable& table, const FieldBytesOf3& bytes, bool theirs_in_conflicts,
               Told&& told) {
  std::size_t at = 0;
  ForEachField(table, [&](const FieldAt& field, auto& member) {
    const auto length = static_cast<std::size_t>(field.length);
    MergedField merged{.at = field,
                       .base = bytes.base.substr(at, length),
                       .theirs = bytes.theirs.substr(at, length),
                       .yours = bytes.yours.substr(at, length)};
    at += length;
    // A field they left alone needs nothing: the table began as yours and already holds your
    // change, if there is one.
    if (merged.theirs == merged.base) return;
    // With base 100 and theirs 120, yours 100 is no conflict and becomes 120; yours 90 is one, and
    // stays 90 unless theirs wins.
    const bool conflict = merged.yours != merged.base && merged.yours != merged.theirs;
    if (!conflict || theirs_in_conflicts) SetFieldBytes(member, merged.theirs);
    told(std::move(merged), conflict);
  });
}

}  // namespace

TableMerge MergeTables(const ShipTable& base, const ShipTable& theirs, const ShipTable& yours) {
  const FieldBytesOf3 bytes{TableFieldBytes(base), TableFieldBytes(theirs), TableFieldBytes(yours)};
  TableMerge merge{.yours_in_conflicts = yours, .theirs_in_conflicts = yours};
  MergeInto(merge.yours_in_conflicts, bytes, false, [&](MergedField field, bool conflict) {
    if (conflict) merge.conflicts.push_back(field);
    merge.their_changes.push_back(std::move(field));
  });
  // This walk would report the same fields again, so its reports are dropped.
  MergeInto(merge.theirs_in_conflicts, bytes, true, [](const MergedField&, bool) {});
  return merge;
}

std::string FieldLabel(const FieldAt& at) {
  std::string label = "ship " + std::to_string(at.ship) + " (" +
                      std::string(kShipListTexts[static_cast<std::size_t>(at.ship)]) + ") ";
  if (at.slot >= 0) label += "Slot" + std::to_string(at.slot) + ".";
  return label + std::string(at.name);
}

std::string FieldValueText(const FieldAt& at, const std::string& bytes) {
  static const ShipRecord kAnyRecord;
  // The slot test must come first: for a slot's field ship_field keeps its default, ShortName, and
  // the number would be shown as a text.
  const bool number = at.slot >= 0 || VisitField(kAnyRecord, at.ship_field, [](const auto& member) {
                        return std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>;
                      });
  if (number) return std::to_string(DecodeInt16(bytes));
  std::string text = bytes;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace ship
