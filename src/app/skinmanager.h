// SkinManager: the window skin component (kezskin): skin directory, current skin, hue offset.
#pragma once

#include "app/skinpalette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

// Holds the skin state: the skin directory (the user's skins), further folders of shipped
// skins, the current skin's name (the built-in one or a "<name>.kezskin" file found in those
// folders, the skin directory winning on equal names) and a hue offset. Every change applies
// the skin's palette and style sheet to the whole application, then emits afterChange().
// User-interface thread only.
class SkinManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kFileSuffix = ".kezskin";

    explicit SkinManager(QObject *parent = nullptr);

    static QString builtInSkinName();

    void setSkinDirectory(const QString &dir) { skinDirectory_ = dir; }
    QString skinDirectory() const { return skinDirectory_; }
    // Folders searched after the skin directory (the skins installed with the program).
    void setSharedSkinFolders(const QStringList &folders) { sharedFolders_ = folders; }
    // Names of the built-in skin and of the skins in the folders, in that order.
    QStringList availableSkins() const;

    // Selects a skin by name; a name that is not available, or a file that cannot be read,
    // leaves the current skin and returns false.
    bool setSkinName(const QString &name);
    QString skinName() const { return skinName_; }

    // Hue offset 0..360 applied to the skin's palette.
    void setHueOffset(int offset);
    int hueOffset() const { return hueOffset_; }

    // The current skin's colours with the hue offset applied.
    SkinPalette palette() const { return base_.hueRotated(hueOffset_); }
    QColor activeEditColor() const;
    QColor activeEditFontColor() const;

signals:
    void afterChange();

private:
    QString skinFile(const QString &name) const;
    void apply();

    QString skinDirectory_;
    QStringList sharedFolders_;
    QString skinName_;
    SkinPalette base_ = SkinPalette::builtIn();
    int hueOffset_ = 0;
};
