// removeTree: deletes a file or a whole folder tree by byte path, without questions.
#pragma once

#include <string>

namespace fileops {

// Removes `path` (a folder with everything below it; a link itself, never its target).
// Returns 0, or the errno of the first failure (the rest is still attempted); a missing
// item counts as removed.
int removeTree(const std::string &path);
// The same for the item `name` in the folder held open as `dirFd`.
int removeTreeAt(int dirFd, const std::string &name);

} // namespace fileops
