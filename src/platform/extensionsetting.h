// ExtensionSetting: the per-user "hide file-name extensions" choice in shell.ini.
#pragma once

#include <QString>

// Reads and writes the desktop-wide choice whether file-name extensions are hidden, kept as
// HideFileExt (1 = hide, 0 = show) in section [Advanced] of a small INI file. Paths are
// arguments so tests use temporary folders. Any thread; no state of its own.
class ExtensionSetting {
public:
    // $XDG_CONFIG_HOME/xingzhou/shell.ini (~/.config when the variable is unset).
    static QString defaultPath();

    // True when extensions are hidden. A missing or unreadable file, or a value that is not
    // a number, reads as "shown": never hiding parts of names the user did not ask to hide.
    static bool hidesExtensions(const QString &path = defaultPath());

    // Writes the choice, creating the folder and file when missing; false when the file
    // could not be written (nothing is reported to the user).
    static bool setHidesExtensions(bool hide, const QString &path = defaultPath());
};
