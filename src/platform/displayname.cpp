// DisplayName: UTF-8 check, strict GB18030 decoding via iconv, escapes and control symbols.
#include "platform/displayname.h"

#include <QStringDecoder>
#include <QStringList>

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
        const auto c = static_cast<unsigned char>(bytes[i]);
        int length = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        if (length > 0 && i + length <= bytes.size() &&
            strictUtf8(bytes.mid(i, length)).has_value()) {
            i += length;
            continue;
        }
        flushRun(i);
        text += QString::asprintf("\\x%02X", c);
        ++i;
        runStart = i;
    }
    flushRun(i);
    return text;
}

} // namespace

QString DisplayName::fromBytes(const QByteArray &name) {
    if (auto text = strictUtf8(name))
        return showControls(*text);
    if (auto text = cleanGb18030(name))
        return *text + QString::fromUtf8(kGb18030Mark);
    return showControls(escaped(name)) + QString::fromUtf8(kEscapedMark);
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
