// Tests of EditedName: an edited name's text mapped back onto the original name's bytes.
#include "platform/editedname.h"

#include <gtest/gtest.h>

namespace {

TEST(EditedName, UntouchedPartsKeepTheirBytes) {
    struct Case {
        const char *what;
        QByteArray original;
        QString shown;  // what the edit box starts with
        QString edited; // what the user leaves in it
        QByteArray expected;
    };
    const QByteArray gbk = "\xce\xd2\xb5\xc4.txt";   // "我的.txt" in GBK
    const QByteArray escaped = "a\xff\xfe.txt";      // not UTF-8, not clean GB18030
    const QByteArray fourByte = "\x81\x30\x84\x36z"; // "¥z", a four-byte GB18030 character
    const Case cases[] = {
        {"legacy name unchanged", gbk, "我的.txt", "我的.txt", gbk},
        {"legacy stem retyped", gbk, "我的.txt", "你好.txt", "你好.txt"},
        {"legacy extension retyped", gbk, "我的.txt", "我的.md", "\xce\xd2\xb5\xc4.md"},
        {"legacy name appended to", gbk, "我的.txt", "我的.txt.bak", gbk + ".bak"},
        {"legacy middle character replaced", gbk, "我的.txt", "我们.txt", "\xce\xd2们.txt"},
        {"escaped unchanged", escaped, "a\\xFF\\xFE.txt", "a\\xFF\\xFE.txt", escaped},
        {"escaped stem retyped", escaped, "a\\xFF\\xFE.txt", "b.txt", "b.txt"},
        {"escape partly deleted", escaped, "a\\xFF\\xFE.txt", "a\\xFF\\xE.txt", "a\xff\\xE.txt"},
        {"four-byte character kept", fourByte, "¥z", "¥y", "\x81\x30\x84\x36y"},
        {"UTF-8 name edited", "报告.txt", "报告.txt", "报告2.txt", "报告2.txt"},
        {"UTF-8 name unchanged", "a\nb", "a↵b", "a↵b", "a\nb"},
        {"everything removed", gbk, "我的.txt", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EditedName::textOf(c.original), c.shown) << c.what;
        EXPECT_EQ(EditedName::bytesOf(c.original, c.edited), c.expected) << c.what;
    }
}

} // namespace
