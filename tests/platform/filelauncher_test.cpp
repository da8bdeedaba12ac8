// Tests of FileLauncher: the URI of a file, the file an application gets, a type without one.
#include "platform/filelauncher.h"
#include "platform/testdesktopapps.h"

#include <gtest/gtest.h>

namespace {

TEST(FileLauncher, ApplicationGetsTheNameBytesPercentEncoded) {
    const TestDesktopApps &apps = TestDesktopApps::install();
    TempTree files;
    struct Case {
        QByteArray name;
        QByteArray uriName;
    };
    const Case cases[] = {
        {"\xc4\xe3\xba\xc3 1.txt", "%C4%E3%BA%C3%201.txt"}, // GBK bytes under a UTF-8 locale
        {"\xe4\xbd\xa0\xe5\xa5\xbd.txt", "%E4%BD%A0%E5%A5%BD.txt"},
        {"100%#?.txt", "100%25%23%3F.txt"},
    };
    for (const Case &c : cases) {
        const QByteArray path = files.file(c.name, "hello\n");
        const QByteArray expected =
            "file://" + files.root().toPercentEncoding("/") + '/' + c.uriName;
        EXPECT_EQ(FileLauncher::uriOf(path), expected);
        const FileLauncher::Result result = FileLauncher::open(path);
        ASSERT_EQ(result.status, FileLauncher::Status::Started) << result.message.toStdString();
        // The application finds the very file the URI names.
        EXPECT_EQ(apps.recordedArgument(), path);
    }
}

TEST(FileLauncher, TypeWithoutApplicationIsReported) {
    TestDesktopApps::install();
    TempTree files;
    const QByteArray path = files.file("\xc4\xe3.bin", QByteArray("\x00\x01\x02\xff\xfe", 5));
    const FileLauncher::Result result = FileLauncher::open(path);
    EXPECT_EQ(result.status, FileLauncher::Status::NoApplication);
    EXPECT_FALSE(result.message.isEmpty());
}

} // namespace
