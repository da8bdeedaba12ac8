// ProgramFolder: where the program keeps its own files.
#pragma once

#include <QString>
#include <QStringList>

// The folder for "tabfile.kez", "kezmru.kez" and "skin/": the executable's folder when it is
// writable and not an installed layout (the portable layout), else $XDG_CONFIG_HOME/xingzhou/
// (an installed program, with ../share/xingzhou beside its bin folder). Any thread.
class ProgramFolder {
public:
    // With a trailing separator. `executableDir` empty means the running executable's folder;
    // `configHome` empty means $XDG_CONFIG_HOME (or ~/.config). The configuration folder is
    // created when it is chosen.
    static QString locate(const QString &executableDir = QString(),
                          const QString &configHome = QString());
    // The folders holding skins, first the program folder's "skin/", then those of the
    // skins shipped with the program (data folders' xingzhou/skin, the executable's "skin/"
    // and ../share/xingzhou/skin), without duplicates.
    static QStringList skinFolders(const QString &programFolder);
};
