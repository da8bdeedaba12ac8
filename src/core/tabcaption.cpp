// TabCaption: caption formation and the percent escape of stored captions.
#include "core/tabcaption.h"

namespace {

// The length of a class identifier in braces, the last component of a virtual folder's path.
constexpr std::size_t kClassIdLength = 38;

// These bytes are escaped at any position: "%" because it opens an escape, "=" because it would
// end the caption part of the line, and CR or LF because they would split the line.
bool isEscapedAnywhere(char c) {
    return c == '%' || c == '=' || c == '\n' || c == '\r';
}

// These bytes are escaped only at the first position, where the INI reader would take them for a
// section header, a comment or padding.
bool isEscapedAtStart(char c) {
    return c == '[' || c == ';' || c == '#' || c == ' ' || c == '\t';
}

// Blanks are escaped only in the last position; a blank inside the caption stays as it is.
bool isEscapedAtEnd(char c) {
    return c == ' ' || c == '\t';
}

// Only bytes in this set are turned back by decode(). The end blanks need no entry of their own
// because the start set already holds them.
bool isEscapable(char c) {
    return isEscapedAnywhere(c) || isEscapedAtStart(c);
}

// Writes "%" followed by two uppercase hex digits. For example, "=" (0x3D) becomes "%3D".
void appendEscaped(std::string &out, char c) {
    static const char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

// Length of the well-formed UTF-8 sequence starting at `i`, 0 when the bytes there are not one.
std::size_t utf8SequenceAt(const std::string &s, std::size_t i) {
    // Returns 0 on a bad lead byte, a missing or malformed continuation byte, an overlong form, a
    // surrogate, or a value above 0x10FFFF. For example, C0 80 decodes to 0 in two bytes, which is
    // overlong, so the result is 0.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length;
    unsigned int cp;
    if (c < 0x80) {
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as not UTF-8.
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong =
        (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// An empty string counts as valid.
bool isValidUtf8(const std::string &s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = utf8SequenceAt(s, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The byte of a "%XX" escape at `i`, or -1.
int escapedByteAt(const std::string &s, std::size_t i) {
    // The check ensures both hex digits lie inside the string. A "%" in the last two positions is
    // plain text.
    if (i + 2 >= s.size() || s[i] != '%') {
        return -1;
    }
    const int high = hexValue(s[i + 1]);
    const int low = hexValue(s[i + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

// Trailing slashes are stripped, but a lone "/" is kept. "/home/a/" gives "a" with Ok. "a/b" gives
// "b" but Special, because the path is not absolute. A last component of 38 characters that starts
// with "{" also gives Special.
TabCaption::Outcome TabCaption::fromPath(const std::string &path, std::string &caption) {
    if (path.empty()) {
        caption.clear();
        return Outcome::Special;
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    if (trimmed == "/") {
        caption.assign(1, '/');
        return Outcome::Ok;
    }
    const std::size_t cut = trimmed.find_last_of('/');
    caption = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    if (caption.empty() || trimmed.front() != '/' ||
        (caption.size() == kClassIdLength && caption.front() == '{')) {
        return Outcome::Special;
    }
    return Outcome::Ok;
}

// Valid multibyte sequences are copied whole, so only single bytes are ever escaped. For example,
// "[a b " becomes "%5Ba b%20": the leading "[" and the trailing blank are escaped, the inner blank
// is not.
std::string TabCaption::encode(const std::string &caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size();) {
        const std::size_t length = utf8SequenceAt(caption, i);
        if (length == 0) {
            appendEscaped(out, caption[i++]); // not UTF-8: the file stays valid UTF-8
            continue;
        }
        if (length > 1) {
            out.append(caption, i, length);
            i += length;
            continue;
        }
        const char c = caption[i];
        // A one-byte caption is both first and last; it is still escaped only once.
        const bool escape = isEscapedAnywhere(c) || (i == 0 && isEscapedAtStart(c)) ||
                            (i + 1 == caption.size() && isEscapedAtEnd(c));
        if (escape) {
            appendEscaped(out, c);
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

std::string TabCaption::decode(const std::string &stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const int byte = escapedByteAt(stored, i);
        // Only escapes encode() writes are decoded, so an older caption such as "100%3F" or a
        // percent-encoded UTF-8 name keeps its text.
        if (byte >= 0 && isEscapable(static_cast<char>(byte))) {
            out += static_cast<char>(byte);
            i += 2;
            continue;
        }
        // This run collects consecutive escapes of bytes 0x80 and above. If the run is valid
        // UTF-8, encode() would never have written it, so the stored text is kept verbatim:
        // "%E4%B8%AD" stays as typed. Otherwise the raw bytes are restored, so "%FF" gives byte
        // 0xFF.
        if (byte >= 0x80) {
            // encode() escapes a run of bytes only when the run is not UTF-8.
            std::string run;
            std::size_t end = i;
            // The loop stops at the first escape that is absent or below 0x80; escapedByteAt then
            // returns -1 or an ASCII byte.
            for (int b = byte; b >= 0x80; b = escapedByteAt(stored, end)) {
                run += static_cast<char>(b);
                end += 3;
            }
            if (isValidUtf8(run)) {
                out.append(stored, i, end - i);
            } else {
                out += run;
            }
            // Set to end - 1 because the for loop's ++i steps onto the first byte after the run.
            i = end - 1;
            continue;
        }
        out += stored[i];
    }
    return out;
}
