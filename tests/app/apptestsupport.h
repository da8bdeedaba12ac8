// Helpers of the app tests: a temporary folder and file access.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class FileListView;
class QWidget;

// A temporary folder removed with the object; path() has no trailing separator.
class TempFolder {
public:
    TempFolder() : dir_(QStringLiteral("/tmp/xz-app-XXXXXX")) {}
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.path() + '/' + name; }
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// A window's title as the platform shows it: Qt appends the application's display name to
// every title that does not already end with it.
QString shownTitle(const QWidget &window);

// Whether the highest selected row lies wholly in the shown part of the list.
bool firstSelectedIsInView(const FileListView &list);
