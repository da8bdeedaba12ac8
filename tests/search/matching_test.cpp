// Tests of the name-mask, mask-list, phrase-variant and date-time primitives.
#include "search/chartables.h"
#include "search/datetime.h"
#include "search/masklist.h"
#include "search/namemask.h"
#include "search/stringvariants.h"
#include "search/utf8text.h"
#include "search/wildcard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// One row of a table test: whether text matches mask.
struct MaskCase {
    const char *text;
    const char *mask;
    bool matches;
};

TEST(WildcardMatch, FollowsTheMaskRules) {
    // The rows show that '?' matches one character or none ("a" against "a?"), '*' matches any
    // run, and the mask is anchored at both ends. Case folds for non-ASCII letters too, '?' covers
    // a whole multi-byte character, '/' is ordinary, and a lone byte outside UTF-8 counts as one
    // character.
    const MaskCase cases[] = {
        {"a.txt", "*.txt", true},
        {"A.TXT", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"a", "a*?", true},
        {"ab", "a?", true},
        {"a", "a?", true},
        {"abc", "a?", false},
        {"abc", "abc?", true},
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"anything", "*", true},
        {"", "?", true},
        {"a", "?b", false},
        {"x", "*?x", true},
        {"abcabd", "*abd", true},
        {"abcabd", "a*b*d", true},
        {"abcab", "a*b*d", false},
        {"ÄBC.h", "äbc.H", true},
        {"日本.TXT", "??.txt", true},
        {"/home/u/temp/x", "*/temp/*", true},
        {"/home/u/tempx/x", "*/temp/*", false},
        {"a\xff"
         "b",
         "a?b", true},
        {"a\xff"
         "b",
         "A\xff"
         "B",
         true},
    };
    for (const MaskCase &c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.mask), c.matches) << c.text << " vs " << c.mask;
}

// Plain backtracking would try about C(300, 30) ways on the first texts and never finish; a
// table of failed states would need text length x mask length bytes on the long ones (10 GB).
// Both stay within the test's timeout and memory only with a matcher linear in both.
TEST(WildcardMatch, ManyStarsAndLongMasksStayCheap) {
    for (const int stars : {30, 50000}) {
        // For 30 stars, the text is 60 'a's and the mask is 30 "*a" pairs. Appending "*b" needs a
        // 'b' the text lacks. substr(31) leaves 29 'a's against 30 required ones, so it cannot
        // match.
        const std::string text(stars * 2, 'a');
        std::string mask;
        for (int i = 0; i < stars; ++i)
            mask += "*a";
        EXPECT_FALSE(WildcardMatch(text, mask + "*b"));
        EXPECT_TRUE(WildcardMatch(text + "b", mask + "*b"));
        EXPECT_TRUE(WildcardMatch(text, mask + "*"));
        EXPECT_FALSE(WildcardMatch(text.substr(stars + 1), mask));
    }
}

// The matcher's rules, written down as recursion: a reference for random masks and texts.
bool ReferenceMatch(std::u32string_view text, std::u32string_view mask) {
    const auto fold = [](char32_t c) { return FoldChar(c); };
    size_t t = 0, m = 0;
    // Matches the mask before its first '*' position by position; '?' consumes one character only
    // while text remains.
    while (t < text.size() && m < mask.size() && mask[m] != '*') {
        if (mask[m] != '?' && fold(mask[m]) != fold(text[t]))
            return false;
        ++t, ++m;
    }
    // Text left over once the mask is used up, with no '*' seen, cannot match.
    if (t < text.size() && m >= mask.size())
        return false;
    // A run of '*' and '?' collapses: after a '*', a '?' adds nothing, and at the end of the text
    // a '?' may match nothing.
    while (m < mask.size() && (mask[m] == '*' || mask[m] == '?'))
        ++m;
    // With the text used up, only wildcards may remain. With the mask used up after a star, the
    // star absorbs the rest of the text.
    if (t >= text.size() || m >= mask.size())
        return m >= mask.size();
    // Tries each occurrence of the next literal in turn and matches the rest of the mask anchored
    // just after it. Example: "abcabd" against "*abd" fails at the 'a' at index 0 ("bcabd" vs
    // "bd") and succeeds at index 3 ("bd" vs "bd").
    const char32_t c = fold(mask[m++]);
    bool found = false;
    while (!found && t < text.size()) {
        while (t < text.size() && fold(text[t]) != c)
            ++t;
        if (t < text.size())
            found = ReferenceMatch(text.substr(t + 1), mask.substr(m)), ++t;
    }
    return found;
}

TEST(WildcardMatch, AgreesWithTheRulesOnRandomMasks) {
    const std::string textPieces[] = {"a", "b", "A", "é", "É", "\xff", "."};
    // '*' and '?' are listed twice so that wildcards come up more often.
    const std::string maskPieces[] = {"a", "b", "B", "é", "\xff", ".", "*", "?", "*", "?"};
    // A fixed seed makes the 20000 random cases the same on every run.
    std::srand(4711);
    for (int i = 0; i < 20000; ++i) {
        std::string text, mask;
        for (int n = std::rand() % 8; n > 0; --n)
            text += textPieces[std::rand() % std::size(textPieces)];
        for (int n = std::rand() % 7; n > 0; --n)
            mask += maskPieces[std::rand() % std::size(maskPieces)];
        // Texts have up to 7 pieces and masks up to 6; the reference compares decoded characters,
        // so multi-byte pieces count as one each.
        ASSERT_EQ(WildcardMatch(text, mask), ReferenceMatch(DecodeUtf8(text), DecodeUtf8(mask)))
            << "'" << text << "' vs '" << mask << "'";
    }
}

TEST(NameMask, AgreesWithWildcardMatchAndKeepsEnumerationRules) {
    const char *names[] = {"a.h", "A.H",   "ab.hpp", "readme",  "README.md", "x.h.bak",
                           "abc", "ÄBC.H", "İ.h",    ".hidden", "a.",        ""};
    const char *masks[] = {"*.h", "a*", "*b*", "readme", "ab?.hpp", "*.?", "a?", "x*.h*"};
    // TNameMask must agree with WildcardMatch on every listed pair. None of these masks ends in
    // ".*", the case where the rules below differ.
    for (const char *mask : masks)
        for (const char *name : names)
            EXPECT_EQ(TNameMask(mask).Matches(name), WildcardMatch(name, mask))
                << name << " vs " << mask;
    // A mask ending in ".*" also matches a name with no dot, yet "readme.*" still rejects
    // "readmex".
    EXPECT_TRUE(TNameMask("*.*").Matches("README"));
    EXPECT_TRUE(TNameMask("readme.*").Matches("README"));
    EXPECT_TRUE(TNameMask("readme.*").Matches("readme.txt"));
    EXPECT_FALSE(TNameMask("readme.*").Matches("readmex"));
}

TEST(SplitMaskList, TrimsDropsEmptiesAndCaseDuplicates) {
    // Spaces around masks are trimmed and empty entries dropped. A later mask equal to an earlier
    // one, ignoring case, is dropped, and the first spelling is kept.
    EXPECT_EQ(SplitMaskList(";  *.TXT;*.txt;b", ';'), (std::vector<std::string>{"*.TXT", "b"}));
    EXPECT_EQ(SplitMaskList("*.txt; *.doc ;*.TXT", ';'),
              (std::vector<std::string>{"*.txt", "*.doc"}));
    EXPECT_TRUE(SplitMaskList(";;  ;", ';').empty());
    EXPECT_TRUE(SplitMaskList("", ';').empty());
    // With the third argument false, the comparison is case-sensitive, so "/A" and "/a" both stay
    // and only the repeated "/A" goes.
    EXPECT_EQ(SplitMaskList("/A;/a;/A", ';', false), (std::vector<std::string>{"/A", "/a"}));
}

// Long lists (every mask twice, the second time in capitals) are de-duplicated in linear time;
// comparing each mask with all kept ones would run for minutes here.
TEST(SplitMaskList, LongListsKeepEachMaskOnce) {
    constexpr int kMasks = 100000;
    std::string text;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kMasks; ++i)
            text += (round ? "*.EXT" : "*.ext") + std::to_string(i) + ";";
    const std::vector<std::string> masks = SplitMaskList(text, ';');
    // The 200000 entries reduce to 100000, and the first and last show that the lowercase round is
    // kept in order.
    ASSERT_EQ(masks.size(), size_t(kMasks));
    EXPECT_EQ(masks.front(), "*.ext0");
    EXPECT_EQ(masks.back(), "*.ext" + std::to_string(kMasks - 1));
}

TEST(CharTables, FoldAndClassifyBothWidths) {
    const TCharTables &t = CharTables();
    EXPECT_EQ(t.AnsiLowerTable['A'], 'a');
    EXPECT_EQ(t.AnsiLowerTable[0xC9], 0xE9); // É -> é
    EXPECT_EQ(t.AnsiLowerTable[0x8A], 0x9A); // Š -> š
    EXPECT_EQ(t.AnsiLowerTable['1'], '1');
    // Code 0 and space are delimiters and letters are not, in both widths; the fullwidth comma
    // also counts as a delimiter.
    EXPECT_EQ(t.AnsiDelimiterTable[0], 1);
    EXPECT_EQ(t.AnsiDelimiterTable[' '], 1);
    EXPECT_EQ(t.AnsiDelimiterTable['z'], 0);
    EXPECT_EQ(t.AnsiDelimiterTable[0xE9], 0);
    EXPECT_EQ(t.WideLowerTable[u'Ä'], u'ä');
    EXPECT_EQ(t.WideLowerTable[u'Ж'], u'ж');
    EXPECT_EQ(t.WideDelimiterTable[0], 1);
    EXPECT_EQ(t.WideDelimiterTable[u'中'], 0);
    EXPECT_EQ(t.WideDelimiterTable[u'，'], 1);
    // The identity table maps each code to itself.
    EXPECT_EQ(t.WideIdentityTable[0x1234], 0x1234);
}

TEST(MakeStringVariants, BuildsTheThreeEncodings) {
    const TStringVariants plain = MakeStringVariants("abc");
    EXPECT_EQ(plain.Ansi, "abc");
    EXPECT_EQ(plain.Unicode, u"abc");
    EXPECT_EQ(plain.Utf8, "abc");
    const TStringVariants accented = MakeStringVariants("é€");
    // Both accented characters fit the single-byte code page, so the Ansi form is complete. The
    // Chinese character has no such form, becomes '?', and clears AnsiComplete.
    EXPECT_EQ(accented.Ansi, "\xE9\x80");
    EXPECT_TRUE(accented.AnsiComplete);
    EXPECT_EQ(accented.Unicode, u"é€");
    const TStringVariants chinese = MakeStringVariants("中a");
    EXPECT_EQ(chinese.Ansi, "?a");
    EXPECT_FALSE(chinese.AnsiComplete);
}

TEST(IsTimeInRange, DateOnlyTimeOnlyAndFullBounds) {
    // The arguments are the time, then an upper and a lower bound, with 0 meaning none. A bound
    // with no time part covers a whole day: with d as the upper bound, d+0.99 passes and d+1.0
    // fails. With d as the lower bound, d passes and d-0.01 fails.
    const double d = EncodeDateTime(2024, 5, 17);
    EXPECT_TRUE(IsTimeInRange(d + 0.99, d, 0));
    EXPECT_FALSE(IsTimeInRange(d + 1.0, d, 0));
    EXPECT_TRUE(IsTimeInRange(d, 0, d));
    EXPECT_FALSE(IsTimeInRange(d - 0.01, 0, d));
    const double noon = 0.5;
    // A bound with no date part limits the time of day: with noon as the lower bound, 12:00 and
    // 18:00 pass and 11:59 fails.
    EXPECT_TRUE(IsTimeInRange(d + 0.5, 0, noon));
    EXPECT_TRUE(IsTimeInRange(d + 0.75, 0, noon));
    EXPECT_FALSE(IsTimeInRange(d + 11.0 / 24 + 59.0 / 1440, 0, noon));
    // A bound with both date and time is exact and inclusive, so d+0.26 lies past an upper bound
    // of d+0.25.
    EXPECT_TRUE(IsTimeInRange(d + 0.25, d + 0.25, d + 0.25));
    EXPECT_FALSE(IsTimeInRange(d + 0.26, d + 0.25, 0));
    EXPECT_TRUE(IsTimeInRange(d, 0, 0));
    EXPECT_FALSE(IsTimeInRange(d, d - 1, d + 1)); // before earlier than after rejects all
}

TEST(FileTimeToDateTime, ConvertsWithTheOffsetGiven) {
    // 2024-07-01 10:00 UTC is 12:00 summer time at +2; with the +1 offset of winter it is 11:00.
    const TFileTime july = UnixTimeToFileTime(1719828000, 0);
    // The second argument is the offset in seconds added to UTC: 3600 gives 11:00 and 7200 gives
    // 12:00.
    EXPECT_NEAR(FileTimeToDateTime(july, 3600), EncodeDateTime(2024, 7, 1, 11), 1e-9);
    EXPECT_NEAR(FileTimeToDateTime(july, 7200), EncodeDateTime(2024, 7, 1, 12), 1e-9);
    // The Unix epoch lands on day 25569. 999999999 nanoseconds come out as 999 of the 86400000
    // milliseconds in a day, and the 1e-12 tolerance rejects the untruncated value.
    EXPECT_NEAR(FileTimeToDateTime(UnixTimeToFileTime(0, 999'999'999), 0), 25569 + 999.0 / 86400000,
                1e-12);
    // Day 0 is 30 December 1899, so noon on 1 January 1900 is day 2 plus half a day.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12), 2.5);
}

TEST(FileTimeToLocalDateTime, UsesTheOffsetInEffectNow) {
    const char *old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // A POSIX TZ with a fixed offset three hours east of UTC and no summer time, so 10:00 UTC
    // becomes 13:00 whatever the machine's zone; tzset makes the C library reread TZ.
    setenv("TZ", "XST-3", 1);
    tzset();
    const TFileTime july = UnixTimeToFileTime(1719828000, 0);
    EXPECT_NEAR(FileTimeToLocalDateTime(july), EncodeDateTime(2024, 7, 1, 13), 1e-9);
    // Restores the previous TZ, or removes it if none was set, so later tests see the original
    // zone.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
