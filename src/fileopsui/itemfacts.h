// ItemFacts: what the file-operation windows show of one item (name, folder, size, time, icon).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QString>

// A snapshot of one item read when a window is made. A missing item has exists false.
// User-interface thread only (icons).
struct ItemFacts {
    bool exists = false;
    bool isFolder = false;
    qint64 size = 0;
    QDateTime modified;
    QString name;   // display name of the last component
    QString folder; // display path of the folder holding it
    QIcon icon;

    static ItemFacts read(const QByteArray &nativePath);
};

// Texts the file-operation windows share.
namespace opstext {
// "12 KB", "1.50 MB" as the file list shows sizes.
QString sizeText(qint64 bytes);
// "2026-12-12 14:05:33".
QString timeText(const QDateTime &time);
// "45.2 MB/秒"; empty for 0.
QString speedText(double bytesPerSecond);
// "约 2 分 10 秒", "约 1 小时 5 分", "不到 1 秒"; empty when unknown (negative).
QString timeLeftText(double seconds);
// A native path for display (decoded as GB18030 when it is not UTF-8 but that decodes cleanly).
QString displayPath(const QByteArray &nativePath);
// The display text of a path's last component ("/" for the root).
QString lastComponent(const QByteArray &nativePath);
// The display text of the folder holding a path.
QString folderOf(const QByteArray &nativePath);
} // namespace opstext
