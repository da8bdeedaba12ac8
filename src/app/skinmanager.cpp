// SkinManager: skin lookup in the skin folders and application of the palette and style sheet.
#include "app/skinmanager.h"

#include "core/kezstr.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

// The constructor names the built-in skin to match base_, which the header also starts from the
// built-in skin. Nothing is applied here, so the application palette and style sheet stay
// untouched until the first setSkinName() or setHueOffset() that changes something.
SkinManager::SkinManager(QObject *parent) : QObject(parent), skinName_(builtInSkinName()) {
    setObjectName("kezskin");
}

QString SkinManager::builtInSkinName() {
    return QString::fromUtf8(kezstr(KezStr::BuiltInSkin));
}

QStringList SkinManager::availableSkins() const {
    // The built-in name comes first. removeDuplicates() keeps the first occurrence, so a skin file
    // with the built-in name, or a skin found in several folders, is listed once, at its earliest
    // place.
    QStringList names{builtInSkinName()};
    QStringList folders{skinDirectory_};
    folders += sharedFolders_;
    const QStringList filter{QStringLiteral("*") + QLatin1String(kFileSuffix)};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        // completeBaseName() cuts only the last suffix, so "dark.kezskin" lists as "dark" and
        // "a.b.kezskin" as "a.b".
        for (const QString &entry :
             dir.entryList(filter, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
            names << QFileInfo(entry).completeBaseName();
    }
    names.removeDuplicates();
    return names;
}

QString SkinManager::skinFile(const QString &name) const {
    QStringList folders{skinDirectory_};
    folders += sharedFolders_;
    // The skin directory is searched first, so it wins over the shared folders on equal names. An
    // empty folder is skipped, since its path would otherwise point at the root folder.
    for (const QString &folder : folders) {
        const QString path = folder + '/' + name + QLatin1String(kFileSuffix);
        if (!folder.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool SkinManager::setSkinName(const QString &name) {
    // Selecting the current name again reloads nothing, so changes made to that skin's file are
    // not picked up this way.
    if (name == skinName_)
        return true;
    // The built-in name is checked before any file, so a file carrying that name is never loaded.
    if (name == builtInSkinName()) {
        base_ = SkinPalette::builtIn();
    } else {
        const QString path = skinFile(name);
        const std::optional<SkinPalette> loaded =
            path.isEmpty() ? std::nullopt : SkinPalette::fromFile(path);
        if (!loaded)
            return false;
        base_ = *loaded;
    }
    skinName_ = name;
    apply();
    emit afterChange();
    return true;
}

void SkinManager::setHueOffset(int offset) {
    if (offset == hueOffset_)
        return;
    hueOffset_ = offset;
    apply();
    emit afterChange();
}

void SkinManager::apply() {
    // Without a QApplication (a bare QCoreApplication, for instance), nothing is applied, but the
    // new state is kept and afterChange() is still emitted.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const SkinPalette colours = palette();
    QApplication::setPalette(colours.toPalette());
    app->setStyleSheet(colours.styleSheet());
}

QColor SkinManager::activeEditColor() const {
    return palette().editBackground;
}

QColor SkinManager::activeEditFontColor() const {
    return palette().editText;
}
