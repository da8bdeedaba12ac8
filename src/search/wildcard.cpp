// Wildcard matching by one forward pass with backtracking to the last star only.
#include "search/wildcard.h"

#include "search/chartables.h"
#include "search/utf8text.h"

#include <cstdint>

namespace {

// Reads the character at pos and advances pos; ASCII without a call.
inline char32_t NextChar(std::string_view text, size_t &pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return byte;
    }
    return DecodeUtf8Char(text, pos);
}

inline bool IsWild(char c) {
    return c == '*' || c == '?';
}

// Matches without any table: positions are byte offsets at character boundaries, and on a
// mismatch only the last star is retried one occurrence of its literal further on. That is
// enough: every token between two stars matches exactly one character while text remains, so
// placing a segment at its leftmost fit leaves the most text for the star after it. Time is
// at most text length x mask length, memory constant.
class Matcher {
public:
    Matcher(std::string_view text, std::string_view mask)
        : text_(text), mask_(mask), lower_(CharTables().WideLowerTable) {}

    bool match() {
        size_t t = 0;
        size_t m = 0;
        for (;;) {
            if (m < mask_.size() && mask_[m] == '*') {
                // The star and any "*" or "?" after it; the literal that follows is looked
                // for at every position from here on.
                while (m < mask_.size() && IsWild(mask_[m]))
                    ++m;
                if (m == mask_.size())
                    return true;
                size_t afterLiteral = m;
                starLiteral_ = fold(NextChar(mask_, afterLiteral));
                starResume_ = afterLiteral;
                retryFrom_ = t;
                hasStar_ = true;
                if (!findStarLiteral(t))
                    return false;
                m = starResume_;
                continue;
            }
            if (t < text_.size()) {
                if (m < mask_.size()) {
                    size_t nextText = t;
                    size_t nextMask = m;
                    const char32_t textChar = NextChar(text_, nextText);
                    const char32_t maskChar = NextChar(mask_, nextMask);
                    if (maskChar == '?' || fold(maskChar) == fold(textChar)) {
                        t = nextText;
                        m = nextMask;
                        continue;
                    }
                }
            } else {
                // The text has ended: what is left of the mask matches only when it is stars
                // and question marks. Placing the last star's segment further on would end
                // the text earlier still, so a failure here is final.
                while (m < mask_.size() && IsWild(mask_[m]))
                    ++m;
                return m == mask_.size();
            }
            if (!hasStar_ || !findStarLiteral(t))
                return false;
            m = starResume_;
        }
    }

private:
    char32_t fold(char32_t ch) const { return ch < 0x10000 ? lower_[ch] : ch; }

    // Moves t past the next occurrence of the last star's literal at or after retryFrom_.
    bool findStarLiteral(size_t &t) {
        size_t pos = retryFrom_;
        while (pos < text_.size()) {
            if (fold(NextChar(text_, pos)) == starLiteral_) {
                retryFrom_ = pos;
                t = pos;
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    std::string_view mask_;
    const std::array<char16_t, 65536> &lower_;
    bool hasStar_ = false;
    char32_t starLiteral_ = 0;
    size_t starResume_ = 0; // mask position after the star's literal
    size_t retryFrom_ = 0;  // text position where the next occurrence is looked for
};

} // namespace

bool WildcardMatch(std::string_view text, std::string_view mask) {
    return Matcher(text, mask).match();
}
