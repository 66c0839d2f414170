#pragma once
// Where the saves live. Normally the data root's "save" folder (found without regard to letter
// case, created at the first save when missing). A data root that cannot be written (an installed
// game) saves under the user's data folder instead:
//   $XDG_DATA_HOME/mahoroba/NAME-HASH/save/   ($HOME/.local/share when XDG_DATA_HOME is unset or
//                                              not an absolute path)
// where NAME is the data root's folder name (with its parent's in front, "game-data", when the
// root is called "data") and HASH eight hex digits of the canonical root's path, so that two
// installed games never share their saves. The choice is made once at start (ChooseSaveFolder);
// the saves and the slot lists then use that one folder.

#include <string>

// Decides the folder for the data root in force and says which on standard output
// ("save folder: PATH").
void ChooseSaveFolder();
// The folder in force, a host path ending in '/'. Decided silently on first use when
// ChooseSaveFolder has not run (tests).
const std::string& GetSaveFolder();
// The next GetSaveFolder decides again, for the data root in force then (tests and benchmarks that
// change the data root).
void ForgetSaveFolder();
// Creates the folder (and, for the user's data folder, its parents); true when it exists.
bool MakeSaveFolder();

// The folder under the user's data folder for a canonical data root (no trailing '/'). xdgDataHome
// and home are the environment's values ("" when unset).
std::string UserSaveFolder(const std::string& canonicalRoot, const std::string& xdgDataHome, const std::string& home);
