// Name helpers of the engine: numbered names for "keep both", file-system-safe names.
// (Joining, splitting and cleaning paths is core/bytepath.h.)
#pragma once

#include <string>
#include <string_view>

namespace fileops {

// "名称 (n).ext" for files ("名称 (n)" for folders and names without an extension, and a
// leading dot is not an extension: ".bashrc (2)"); `number` >= 2. A name that already ends
// in " (k)" is renumbered: "名称 (2).ext" -> "名称 (3).ext".
std::string numberedName(std::string_view name, int number, bool isFolder);

// Whether a file system of this statfs type refuses characters Windows file systems refuse.
bool refusesWindowsCharacters(long fsType);
// Whether `name` has a character such a file system refuses (" * : < > ? \ | and controls),
// or ends in a dot or space.
bool hasWindowsInvalidCharacters(std::string_view name);
// `name` with each refused character replaced by "_".
std::string windowsSafeName(std::string_view name);

} // namespace fileops
