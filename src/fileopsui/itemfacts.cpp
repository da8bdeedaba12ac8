// ItemFacts: one item's status and icon, and the shared texts of the file-operation windows.
#include "fileopsui/itemfacts.h"

#include "core/sizetext.h"
#include "platform/bytepathqt.h"
#include "platform/iconprovider.h"
#include "platform/shellitem.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>

// The name and folder texts are filled before the existence check, so an invalid or missing item
// still returns its display texts, with exists false and every other field at its default.
ItemFacts ItemFacts::read(const QByteArray &nativePath) {
    ItemFacts facts;
    facts.name = opstext::lastComponent(nativePath);
    facts.folder = opstext::folderOf(nativePath);
    const ShellItem item = ShellItem::fromPath(nativePath);
    if (!item.isValid() || !item.exists())
        return facts;
    facts.exists = true;
    facts.isFolder = item.isDirectory();
    facts.size = item.size();
    facts.modified = item.modified();
    facts.icon = IconProvider::iconFor(item);
    return facts;
}

namespace opstext {

QString sizeText(qint64 bytes) {
    return QString::fromStdString(xz::kezformatsize(bytes, 2));
}

// An invalid time gives an empty string; a valid one is converted to local time before formatting.
QString timeText(const QDateTime &time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QString();
}

QString speedText(double bytesPerSecond) {
    // The negated comparison returns empty for zero, negative values and NaN alike.
    if (!(bytesPerSecond > 0))
        return {};
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    int unit = 0;
    // Divides until the value is below 1024 or the unit reaches TB; for example, 47,395,635 B/s
    // becomes 46,284.8 and then 45.2, giving "45.2 MB/秒". Plain bytes are shown with no decimal.
    while (bytesPerSecond >= 1024 && unit < 4) {
        bytesPerSecond /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2/秒")
        .arg(bytesPerSecond, 0, 'f', unit == 0 ? 0 : 1)
        .arg(QLatin1String(units[unit]));
}

QString timeLeftText(double seconds) {
    // The negated test also rejects NaN, and infinity counts as unknown too.
    if (!(seconds >= 0) || std::isinf(seconds))
        return {};
    if (seconds < 1)
        return QStringLiteral("不到 1 秒");
    // Rounding happens before the range checks, so 59.6 s becomes 60 and reads as 1 minute 0
    // seconds; 3,900 s reads as 1 hour 5 minutes, with seconds dropped above an hour.
    const qint64 s = std::llround(seconds);
    if (s < 60)
        return QStringLiteral("约 %1 秒").arg(s);
    if (s < 3600)
        return QStringLiteral("约 %1 分 %2 秒").arg(s / 60).arg(s % 60);
    return QStringLiteral("约 %1 小时 %2 分").arg(s / 3600).arg(s % 3600 / 60);
}

QString displayPath(const QByteArray &nativePath) {
    // Stateless decoders decode each whole array on its own, so hasError() reflects only this
    // path. The fallback order is UTF-8, then GB18030 when this Qt build provides it, then
    // QFile::decodeName.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(nativePath);
    if (!utf8.hasError())
        return text;
    // Names written under a GBK locale: show them decoded when that is clean.
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (gb.isValid()) {
        text = gb(nativePath);
        if (!gb.hasError())
            return text;
    }
    return QFile::decodeName(nativePath);
}

QString lastComponent(const QByteArray &nativePath) {
    return displayPath(BytePathQt::fileName(nativePath));
}

QString folderOf(const QByteArray &nativePath) {
    return displayPath(BytePathQt::parent(nativePath));
}

} // namespace opstext
