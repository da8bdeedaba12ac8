// Tests of the language choice of the command-line texts.
#include "core/messagelanguage.h"

#include <gtest/gtest.h>

// The cases walk LC_ALL, then LC_MESSAGES, then LANG. In the table an empty value is passed over
// like a null one ("", "", "zh_HK" gives Chinese), while a set non-Chinese value wins over a later
// Chinese one ("C" over two zh_CN values).
TEST(MessageLanguage, FirstSetVariableOfTheCLibraryOrderDecides) {
    const struct {
        const char *lcAll, *lcMessages, *lang;
        bool chinese;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", true},
        {nullptr, nullptr, "zh", true},
        {nullptr, nullptr, "zh_TW@radical", true},
        {"", "", "zh_HK", true},
        {nullptr, "zh_SG.GB2312", "en_US.UTF-8", true},
        {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", false},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", false},
        {nullptr, nullptr, "zhx_XX", false}, // not a Chinese locale, only a similar name
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "C.UTF-8", false},
    };
    // Null variables print as "-" so that a failure shows which case it was and which variables
    // were unset.
    for (const auto &c : cases)
        EXPECT_EQ(messagesInChinese(c.lcAll, c.lcMessages, c.lang), c.chinese)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcMessages ? c.lcMessages : "-") << ' '
            << (c.lang ? c.lang : "-");
}
