/*
 * Gathers what a mod run works from, in a fixed order: the patch's bytes, the game file's session,
 * word of a cut save, the table, then the backup beside it. The session travels inside the
 * ModInputs handed back, so the caller saves through the same session that read the table. ReadMod
 * then turns the bytes into changes against a table of the caller's choice. A refusal is told on
 * standard error here and reaches the caller as nullopt, but a LookupError from FindOverlay passes
 * through.
 */
#include "app/mod_inputs.h"

#include <algorithm>
#include <utility>

#include "app/cut_save.h"
#include "app/output.h"
#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/session/overlay_save.h"

namespace app {

namespace {

constexpr std::string_view kStandardInput = "-";

// The shift divides by 1,048,576 and rounds down; kPatchCap gives "64 MB (67108864 bytes)".
std::string Megabytes(std::int64_t bytes) {
  return std::to_string(bytes >> 20) + " MB (" + std::to_string(bytes) + " bytes)";
}

// The patch's bytes; a file larger than the cap is refused before it is read, standard input
// as soon as it holds more.
std::string ReadPatchBytes(const std::string& name) {
  if (name == kStandardInput) {
    // Standard input has no size to ask for beforehand, so the cap goes to the reader, and an
    // empty result means that there was more.
    auto bytes = rt::ReadStandardInput(static_cast<std::size_t>(kPatchCap));
    if (!bytes) {
      throw rt::RuntimeError("more than the " + Megabytes(kPatchCap) + " a patch may hold");
    }
    return *bytes;
  }
  rt::FileTable files;
  const int number = files.NextFileNumber();
  files.OpenReadOnly(name, number);
  const std::int64_t size = files.Size(number);
  if (size > kPatchCap) {
    throw rt::RuntimeError(std::to_string(size) + " bytes, more than the " + Megabytes(kPatchCap) +
                           " a patch may hold");
  }
  // Positions count from 1, so this takes the whole file from its first byte.
  std::string bytes = files.ReadAt(number, 1, static_cast<std::size_t>(size));
  files.CloseAllFiles();
  return bytes;
}

// The backup beside the file, if one stands there, and whether it is one of this file.
void ReadBackup(ModInputs& inputs) {
  ship::BackupStatus backup = inputs.session->Backup();
  inputs.backup_path = backup.path;
  inputs.backup = std::move(backup.table);
  inputs.not_backup = std::move(backup.not_backup);
}

// One name stands alone, two are joined by "and", and three read as "A, B and C".
std::string ReleaseNames(const std::vector<ship::Release>& releases) {
  std::string names;
  for (std::size_t i = 0; i < releases.size(); ++i) {
    names += (i == 0                     ? ""
              : i + 1 == releases.size() ? " and "
                                         : ", ") +
             std::string(ship::flight_ovl::MarkerOf(releases[i]).text);
  }
  return names;
}

}  // namespace

std::optional<ModInputs> ReadModInputs(const CommandLine& line) {
  ModInputs inputs;
  inputs.patch_name = line.patch == kStandardInput ? "standard input" : line.patch;
  inputs.place = FindOverlay(line.path);
  try {
    inputs.csv = ReadPatchBytes(line.patch);
  } catch (const rt::RuntimeError& error) {
    Complain(inputs.patch_name + ": " + error.what());
    return std::nullopt;
  }
  inputs.backup_path = ship::BackupPathOf(inputs.place.path);
  try {
    // Both objects live on the heap, so their addresses hold when ModInputs is moved out to the
    // caller. The order of the members matters too: files is declared before session and is
    // therefore destroyed after it.
    inputs.files = std::make_unique<rt::FileTable>();
    inputs.session = std::make_unique<ship::GameFile>(
        *inputs.files, inputs.place.path, line.dry_run ? ship::FileUse::Read : ship::FileUse::Save,
        ship::SessionOptions{.keep_file = line.keep_file});
    // A dry run passes false for writing, so a journal that still stands is told but does not stop
    // it.
    if (!TellCutSave(*inputs.session, !line.dry_run)) return std::nullopt;
    std::optional<ship::OverlayContents> overlay = inputs.session->Read();
    if (!overlay) throw rt::RuntimeError(ship::kNoKnownRelease);
    inputs.overlay = std::move(*overlay);
    // The backup is looked at only for a whole table; a file cut inside its table is refused
    // below.
    if (inputs.overlay.entries == ship::flight_ovl::kShips) ReadBackup(inputs);
  } catch (const ship::FileHeld& held) {
    Complain(held.what());
    return std::nullopt;
  } catch (const rt::RuntimeError& error) {
    Complain(inputs.place.path + ": " + error.what() + "; nothing was written");
    return std::nullopt;
  }
  if (inputs.overlay.entries < ship::flight_ovl::kShips) {
    Complain(inputs.place.path + " ends inside its ship table (" +
             ship::ShipsBeyondTheEnd(inputs.overlay.entries) + "); nothing was written");
    return std::nullopt;
  }
  return inputs;
}

std::optional<ship::Patch> ReadMod(const ModInputs& inputs, const ship::ShipTable& against) {
  ship::Patch patch = ship::ReadPatch(inputs.csv, against);
  for (const ship::PatchProblem& problem : patch.problems) {
    Complain(inputs.patch_name + " line " + std::to_string(problem.line) +
             (problem.column > 0 ? ", column " + std::to_string(problem.column) : "") + ": " +
             problem.message);
  }
  if (patch.unlisted_problems > 0) {
    Complain("and " + std::to_string(patch.unlisted_problems) + " more problem" +
             (patch.unlisted_problems == 1 ? "" : "s"));
  }
  // The total takes in the problems that were only counted: 20 listed and 5 unlisted are told as
  // 25. The notes below come only for a mod without problems.
  if (!patch.problems.empty()) {
    const std::size_t problems = patch.problems.size() + patch.unlisted_problems;
    Complain(std::to_string(problems) + " problem" + (problems == 1 ? "" : "s") + " in " +
             inputs.patch_name + "; " + inputs.place.path + " was not changed");
    return std::nullopt;
  }
  for (const std::string& note : patch.notes) Complain(inputs.patch_name + ": " + note);
  std::vector<ship::Release> others = patch.releases;
  // What is left are releases other than the file's own. They bring a remark, not a refusal: a mod
  // made from V1.1 still applies to a file of V1.1a.
  std::erase(others, inputs.overlay.release);
  if (!others.empty()) {
    Complain(inputs.patch_name + " was made from " + ReleaseNames(others) + ", " +
             inputs.place.path + " is " +
             std::string(ship::flight_ovl::MarkerOf(inputs.overlay.release).text) +
             ": the fields mean the same in every release, so it applies all the same");
  }
  return patch;
}

// Call it only when not_backup is set, as Apply does; otherwise the brackets come out empty.
std::string NotBackupLine(const ModInputs& inputs) {
  return inputs.backup_path + " is not a backup of " + inputs.place.path + " (" +
         inputs.not_backup.value_or("") + ")";
}

}  // namespace app
