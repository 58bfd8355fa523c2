#pragma once

namespace rt {
class Runtime;
}

// The overview of every ship (F2): a row for each, with its list name, short name and five
// values as the editor holds them, the current ship as its boxes would commit. With a backup
// of the game file beside it, every value that differs from the backup's is marked, and each
// row tells how many of its weapon slots differ.
namespace editor {

// Shows the overview; a ship chosen there is picked on the Ship form, as a pick in its list
// does, committing the ship left.
void ShowShipOverview(rt::Runtime& runtime);

}  // namespace editor
