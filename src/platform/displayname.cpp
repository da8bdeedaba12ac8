// DisplayName: UTF-8 check, strict GB18030 decoding via iconv, escapes and control symbols.
#include "platform/displayname.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {

// Control characters would break the row (a newline in a name) or vanish. Line breaks and
// tabs get arrows common fonts carry (the control-pictures block is missing from most CJK
// fonts); the rarer ones become \xNN escapes like bytes that are not UTF-8.
constexpr char16_t kLineBreakMark = 0x21B5; // ↵
constexpr char16_t kTabMark = 0x2192;       // →

bool isControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

QString showControls(const QString &text) {
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(u))
            shown += c;
        else if (u == '\n' || u == '\r')
            shown += QChar(kLineBreakMark);
        else if (u == '\t')
            shown += QChar(kTabMark);
        else
            shown += QString::asprintf("\\x%02X", unsigned(u));
    }
    return shown;
}

std::optional<QString> strictUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// GB18030 maps nearly every byte pair somewhere; a decoding counts as clean only when iconv
// accepts every byte and the result holds no private-use or control characters.
std::optional<QString> cleanGb18030(const QByteArray &bytes) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    const QString text = QString::fromUtf8(out);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u) || (u >= 0xE000 && u <= 0xF8FF) || c.isSurrogate())
            return std::nullopt;
    }
    return text;
}

// The length of the UTF-8 character starting at `i`, 0 when the bytes there are not one.
qsizetype utf8CharLength(const QByteArray &bytes, qsizetype i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const qsizetype length = c < 0x80             ? 1
                             : (c & 0xE0) == 0xC0 ? 2
                             : (c & 0xF0) == 0xE0 ? 3
                             : (c & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    if (length > 1 && !strictUtf8(bytes.mid(i, length)).has_value())
        return 0;
    return length;
}

QString escapeOf(unsigned char c) {
    return QString::asprintf("\\x%02X", unsigned(c));
}

// Valid UTF-8 runs decoded, every other byte as \xNN.
QString escaped(const QByteArray &bytes) {
    QString text;
    qsizetype runStart = 0;
    qsizetype i = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            text += QString::fromUtf8(bytes.constData() + runStart, end - runStart);
    };
    while (i < bytes.size()) {
        if (const qsizetype length = utf8CharLength(bytes, i); length > 0) {
            i += length;
            continue;
        }
        flushRun(i);
        text += escapeOf(static_cast<unsigned char>(bytes[i]));
        ++i;
        runStart = i;
    }
    flushRun(i);
    return text;
}

// Each UTF-8 character its own piece, every other byte an escape.
QList<DisplayName::Piece> utf8Pieces(const QByteArray &bytes) {
    QList<DisplayName::Piece> pieces;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = utf8CharLength(bytes, i);
        if (length > 0)
            pieces.append(
                {bytes.mid(i, length), showControls(QString::fromUtf8(bytes.mid(i, length)))});
        else
            pieces.append({bytes.mid(i, 1), escapeOf(static_cast<unsigned char>(bytes[i]))});
        i += std::max<qsizetype>(length, 1);
    }
    return pieces;
}

// The length of the GB18030 character starting at `i`: one byte below 0x80, four when the
// second byte is a digit, else two.
qsizetype gb18030CharLength(const QByteArray &bytes, qsizetype i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    qsizetype length = 1;
    if (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        length = next >= '0' && next <= '9' ? 4 : 2;
    }
    return std::min(length, bytes.size() - i);
}

// Each GB18030 character its own piece; nothing when a character does not decode cleanly.
std::optional<QList<DisplayName::Piece>> gb18030Pieces(const QByteArray &bytes) {
    QList<DisplayName::Piece> pieces;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = gb18030CharLength(bytes, i);
        const QByteArray character = bytes.mid(i, length);
        auto text = cleanGb18030(character);
        if (!text)
            return std::nullopt;
        pieces.append({character, *text});
        i += length;
    }
    return pieces;
}

} // namespace

QString DisplayName::fromBytes(const QByteArray &name) {
    if (auto text = strictUtf8(name))
        return showControls(*text);
    if (auto text = cleanGb18030(name))
        return *text + QString::fromUtf8(kGb18030Mark);
    return showControls(escaped(name)) + QString::fromUtf8(kEscapedMark);
}

QString DisplayName::plainText(const QByteArray &name) {
    if (auto text = strictUtf8(name))
        return showControls(*text);
    QString text;
    for (const Piece &piece : pieces(name))
        text += piece.text;
    return text;
}

QString DisplayName::plainPath(const QByteArray &path) {
    if (auto text = strictUtf8(path))
        return showControls(*text);
    QStringList parts;
    for (const QByteArray &component : path.split('/'))
        parts << plainText(component);
    return parts.join('/');
}

QList<DisplayName::Piece> DisplayName::pieces(const QByteArray &name) {
    if (!strictUtf8(name) && cleanGb18030(name))
        if (auto pieces = gb18030Pieces(name))
            return *pieces;
    return utf8Pieces(name);
}

QString DisplayName::fromPath(const QByteArray &path) {
    if (auto text = strictUtf8(path))
        return showControls(*text);
    QStringList parts;
    for (const QByteArray &component : path.split('/'))
        parts << fromBytes(component);
    return parts.join('/');
}

QByteArray DisplayName::withoutExtension(const QByteArray &name) {
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}
