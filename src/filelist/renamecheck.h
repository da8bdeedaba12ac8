// renamecheck: the checks every way of renaming makes before it asks for the rename.
#pragma once

#include "platform/shellitem.h"

#include <QString>

namespace renamecheck {

// Why `item` cannot take `newName` in its folder: an empty, "." or ".." name, one with a "/",
// or a name another item has; empty when it can. The in-place editor and the rename dialog
// both show this text, so either way of renaming says the same. The rename itself never
// replaces an item, so a name taken after this check is still refused.
QString refusal(const ShellItem &item, const QByteArray &newName);

} // namespace renamecheck
