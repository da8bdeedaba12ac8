// Byte-path helpers of the engine: joining, splitting, containment, names for "keep both".
#pragma once

#include <string>
#include <string_view>

namespace fileops {

std::string joinPath(std::string_view folder, std::string_view name);
// The last component ("a" of "/x/a", "/x/a/"); "/" for the root.
std::string baseName(std::string_view path);
// The folder holding the last component ("/x" of "/x/a"); "/" for "/a".
std::string parentPath(std::string_view path);
// Removes duplicate and trailing slashes and "." components (no symbolic links resolved).
std::string cleanPath(std::string_view path);
// Whether `inner` is `outer` itself or lies below it (compared as cleaned paths).
bool isSameOrInside(std::string_view inner, std::string_view outer);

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
