/*
 * Compares the file's stamp with the one last noted, at most once per interval.
 */
#include "editor/disk_changes.h"

#include <chrono>

#include "runtime/base/files.h"

namespace editor {

void NoteFileKnown(EditorData& data) {
  data.known_stamp = rt::StampOf(data.overlay_path);
  data.changed_on_disk = false;
  data.last_disk_look = std::chrono::steady_clock::now();
}

bool ChangedOnDisk(EditorData& data) {
  const auto now = std::chrono::steady_clock::now();
  if (now - data.last_disk_look < data.disk_look_interval) return data.changed_on_disk;
  data.last_disk_look = now;
  // Compared with the known stamp, not the last look's, so the mark stays until NoteFileKnown or a
  // matching stamp clears it.
  data.changed_on_disk = rt::StampOf(data.overlay_path) != data.known_stamp;
  return data.changed_on_disk;
}

}  // namespace editor
