#pragma once

#include "runtime/forms/forms_runtime.h"

// Undo and redo of the changes to the ship table, and the backup's value put into a box.
namespace editor {

// Ctrl+U and Alt+Backspace, the DOS-era key: the text typed into the box in front since it got
// the focus first, else the last change to the table, step by step back to the table as
// loaded. Ctrl+Z stays the suspend that Unix terminals give it.
inline constexpr rt::KeyEvent kUndoKey{.key = rt::Key::Char, .ch = U'u', .ctrl = true};
inline constexpr rt::KeyEvent kUndoAltKey{.key = rt::Key::Backspace, .alt = true};
inline constexpr rt::KeyEvent kRedoKey{.key = rt::Key::Char, .ch = U'y', .ctrl = true};
// In a box: the backup's value of its field, as if typed.
inline constexpr rt::KeyEvent kBackupValueKey{.key = rt::Key::Char, .ch = U'r', .ctrl = true};

// Gives both forms the keys above.
void BindUndoKeys(rt::Runtime& runtime);

// The table as loaded is where the history starts.
void StartHistory(rt::Runtime& runtime);
// Takes the table into the history after a commit, a merge or a reload; a change when it
// differs from the table last taken.
void TakeChange(rt::Runtime& runtime);

}  // namespace editor
