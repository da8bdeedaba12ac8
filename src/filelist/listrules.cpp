// The file list's text, colour and grouping rules.
#include "filelist/listrules.h"

#include "platform/displayname.h"

#include <QLocale>

namespace listrules {

namespace {

// Size classes of the size grouping, in bytes (upper bounds, exclusive).
constexpr qint64 kTinyLimit = 10 * 1024;
constexpr qint64 kSmallLimit = 100 * 1024;
constexpr qint64 kMediumLimit = 1024 * 1024;
constexpr qint64 kLargeLimit = 16 * 1024 * 1024;
constexpr qint64 kHugeLimit = 128 * 1024 * 1024;

Group sizeGroup(const ShellItem &item) {
    // Volumes group by their total size; other folders form one group ranked before every size
    // class.
    if (item.isFolder() && item.volumeTotalBytes() < 0)
        return {QStringLiteral("文件夹"), 0};
    // Example: 50,000 bytes is not below 10,240 but is below 102,400, so it falls in the rank 3
    // class; ranks order the groups from smallest to largest.
    const qint64 size = item.volumeTotalBytes() >= 0 ? item.volumeTotalBytes() : item.size();
    if (size == 0)
        return {QStringLiteral("零"), 1};
    if (size < kTinyLimit)
        return {QStringLiteral("微小 (0 - 10 KB)"), 2};
    if (size < kSmallLimit)
        return {QStringLiteral("小 (10 - 100 KB)"), 3};
    if (size < kMediumLimit)
        return {QStringLiteral("中 (100 KB - 1 MB)"), 4};
    if (size < kLargeLimit)
        return {QStringLiteral("大 (1 - 16 MB)"), 5};
    if (size < kHugeLimit)
        return {QStringLiteral("特大 (16 - 128 MB)"), 6};
    return {QStringLiteral("巨大 (> 128 MB)"), 7};
}

Group nameGroup(const QString &name) {
    // Digits rank 0, ASCII letters rank 1 under their upper case, other letters rank 2, and an
    // empty name or anything else ranks 3.
    if (name.isEmpty())
        return {QStringLiteral("其他"), 3};
    const QChar first = name.at(0);
    if (first.isDigit())
        return {QStringLiteral("0 - 9"), 0};
    if (first.isLetter()) {
        if (first.isHighSurrogate() && name.size() > 1)
            return {name.left(2), 2};
        return {QString(first.toUpper()), first.unicode() < 128 ? 1 : 2};
    }
    return {QStringLiteral("其他"), 3};
}

// The date groups of a time column (msecs since the epoch, 0 when unknown).
Group dateGroup(qint64 msecs, const QDateTime &now) {
    // An unknown time ranks 9, after every dated group.
    if (msecs <= 0)
        return {QStringLiteral("未指定"), 9};
    const QDate day = QDateTime::fromMSecsSinceEpoch(msecs).date();
    const QDate today = now.date();
    // Ages are counted in calendar days of local time, not in 24-hour spans.
    const qint64 age = day.daysTo(today);
    // dayOfWeek() is 1 for Monday, so weekStart is this week's Monday: for a Wednesday, two days
    // back.
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    // Checks run in order, so yesterday stays "yesterday" even when it was in last week. With
    // today a Wednesday, last Sunday (age 3) is before this Monday but not before the Monday a
    // week earlier, so it lands in "last week".
    if (age < 0)
        return {QStringLiteral("将来"), 0};
    if (age == 0)
        return {QStringLiteral("今天"), 1};
    if (age == 1)
        return {QStringLiteral("昨天"), 2};
    if (day >= weekStart)
        return {QStringLiteral("本周早些时候"), 3};
    if (day >= weekStart.addDays(-7))
        return {QStringLiteral("上周"), 4};
    if (day.year() == today.year() && day.month() == today.month())
        return {QStringLiteral("本月早些时候"), 5};
    // Covers days from the first of last month up to the start of this month.
    if (day >= QDate(today.year(), today.month(), 1).addMonths(-1))
        return {QStringLiteral("上个月"), 6};
    if (day.year() == today.year())
        return {QStringLiteral("今年早些时候"), 7};
    return {QStringLiteral("很久以前"), 8};
}

QString timeText(qint64 msecs) {
    // Zero or negative means unknown and gives empty text, which infoTip() leaves out.
    if (msecs <= 0)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

qint64 deletionMSecs(const ShellItem &item) {
    const QDateTime when = item.trashDeletionTime();
    // An invalid deletion time becomes 0, which dateGroup() treats as unknown.
    return when.isValid() ? when.toMSecsSinceEpoch() : 0;
}

} // namespace

QString columnCaption(int column) {
    // Any other column has an empty caption.
    switch (column) {
    case 0:
        return QStringLiteral("名称");
    case 1:
        return QStringLiteral("大小");
    case 2:
        return QStringLiteral("类型");
    case 3:
        return QStringLiteral("修改日期");
    case 4:
        return QStringLiteral("原位置");
    case 5:
        return QStringLiteral("删除日期");
    default:
        return QString();
    }
}

xz::NumberSeparators localeSeparators() {
    const QLocale locale;
    return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

QString formatSize(qint64 bytes, int decimals) {
    // A function-local static: the separators come from the default locale at the first call and
    // stay fixed afterwards.
    static const xz::NumberSeparators separators = localeSeparators();
    return QString::fromStdString(xz::kezformatsize(bytes, decimals, separators));
}

QString ownSizeText(const ShellItem &item) {
    static const xz::NumberSeparators separators = localeSeparators();
    // Volumes show their total size with two decimals; other folders show nothing.
    if (item.volumeTotalBytes() >= 0)
        return formatSize(item.volumeTotalBytes(), 2);
    if (item.isFolder())
        return QString();
    // Files round up to whole kilobytes: 1025 bytes gives 1 + 1 = 2 KB, and 0 bytes gives 0 KB.
    const qint64 kilobytes = item.size() / 1024 + (item.size() % 1024 ? 1 : 0);
    return QString::fromStdString(xz::formatGroupedNumber(double(kilobytes), 0, separators)) +
           QStringLiteral(" KB");
}

QString modifiedText(const ShellItem &item) {
    return timeText(item.modifiedMSecs());
}

QString originalLocationText(const ShellItem &item) {
    const QByteArray original = item.trashOriginalPath();
    if (original.isEmpty())
        return QString();
    // A place another program wrote that is not restored to is marked, not passed off as one.
    if (item.trashPathRefused())
        return QStringLiteral("⚠ 原位置不可信：") + DisplayName::fromPath(original);
    // Keeps the folder part of the path: "/d/a.txt" gives "/d"; a path with no slash, or only a
    // leading one, gives "/".
    const qsizetype slash = original.lastIndexOf('/');
    return DisplayName::fromPath(slash <= 0 ? QByteArray("/") : original.left(slash));
}

QString deletionText(const ShellItem &item) {
    return timeText(deletionMSecs(item));
}

QString infoTip(const ShellItem &item, const QString &sizeText) {
    QStringList lines;
    // Lines with empty values are left out; the rest are joined by newlines.
    auto add = [&lines](const char *label, const QString &value) {
        if (!value.isEmpty())
            lines << QString::fromUtf8(label) + value;
    };
    add("名称：", item.displayName());
    add("类型：", item.typeText());
    add("大小：", sizeText);
    add("修改日期：", modifiedText(item));
    add("原位置：", originalLocationText(item));
    add("删除日期：", deletionText(item));
    return lines.join('\n');
}

QString parsingExtension(const QString &parsingName) {
    const qsizetype dot = parsingName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = parsingName.lastIndexOf(QLatin1Char('/'));
    // The dot must follow the last slash: "a.b/c" has no extension, "x/c.zip" gives ".zip", dot
    // included.
    if (dot < 0 || dot < slash)
        return QString();
    return parsingName.mid(dot);
}

std::optional<QString> enumerationSizeText(const ShellItem &item, bool xpFlag) {
    std::optional<QString> text;
    // The result is empty unless the flag is set for a file or the item ends in .zip; the .zip
    // test, which is case sensitive, applies to folders too.
    if (xpFlag && !item.isFolder())
        text = formatSize(item.size(), 2);
    // The extension of the parsing name is that of its last component; the native name
    // holds that component without building the whole path for every listed item.
    const QByteArray name = item.nativeName();
    const bool zip = name.isEmpty() ? parsingExtension(item.parsingName()) == QLatin1String(".zip")
                                    : name.endsWith(".zip");
    if (zip)
        text = formatSize(item.size(), 2);
    return text;
}

QColor compressedColor() {
    return QColor(255, 0, 0);
}
QColor encryptedColor() {
    return QColor(64, 128, 0);
}
QColor olive() {
    return QColor(128, 128, 0);
}

QColor listTextColor(const ShellItem &item, const QColor &base) {
    // Compressed wins over encrypted.
    if (item.isCompressed())
        return compressedColor();
    if (item.isEncrypted())
        return encryptedColor();
    return base;
}

QColor paintTextColor(const ShellItem &item, const QString &typeText, const QColor &current,
                      const QDateTime &now) {
    QColor color = current;
    // An invalid item counts as having no modification time.
    const qint64 msecs = item.isValid() ? item.modifiedMSecs() : 0;
    // Olive marks items modified during today's local calendar day, from midnight up to the next
    // midnight.
    if (msecs > 0) {
        const QDateTime midnight(now.date(), QTime(0, 0));
        const QDateTime nextMidnight(now.date().addDays(1), QTime(0, 0));
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(msecs);
        if (modified >= midnight && modified < nextMidnight)
            color = olive();
    }
    // This type text sets red whatever the date gave.
    if (typeText == QStringLiteral("应用程序"))
        color = QColor(255, 0, 0);
    return color;
}

Group groupOf(const ShellItem &item, int column, const QString &columnText, const QDateTime &now) {
    switch (column) {
    case 0:
        return nameGroup(columnText);
    case 1:
        return sizeGroup(item);
    case 3:
        return dateGroup(item.isValid() ? item.modifiedMSecs() : 0, now);
    case 5:
        return dateGroup(deletionMSecs(item), now);
    default:
        // Other columns group by their text; items with empty text rank 1, so their group comes
        // after every text group, which all rank 0 and sort by title.
        return {columnText.isEmpty() ? QStringLiteral("未指定") : columnText,
                columnText.isEmpty() ? 1 : 0};
    }
}

bool shortcutCommandEnabled(int selectedCount, const ShellItem &firstSelected, bool current) {
    // No selection turns the command off; an invalid first item keeps the current state; otherwise
    // it is on only when the first selected item is a link.
    if (selectedCount <= 0)
        return false;
    if (!firstSelected.isValid())
        return current;
    return firstSelected.isLink();
}

} // namespace listrules
