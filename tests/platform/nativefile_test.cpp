// Tests of NativeFile reads: special files and oversized files are refused, never blocking.
#include "platform/nativefile.h"
#include "platformfixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

TEST(NativeFile, ReadsRegularFilesAndRefusesFifosAndFoldersWithoutBlocking) {
    TempTree tree;
    const QByteArray file = tree.path("a.txt");
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    const QByteArray fifo = tree.path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    bool ok = false;
    EXPECT_EQ(NativeFile::read(file, 100, &ok), "abc");
    EXPECT_TRUE(ok);
    // A file over the limit is refused whole, never handed out cut short.
    EXPECT_TRUE(NativeFile::read(file, 2, &ok).isEmpty());
    EXPECT_FALSE(ok);
    for (const QByteArray &path : {fifo, tree.root()}) {
        auto read = std::async(std::launch::async, [path] {
            bool readOk = true;
            const QByteArray bytes = NativeFile::read(path, 100, &readOk);
            return bytes.isEmpty() && !readOk;
        });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << path.constData();
        EXPECT_TRUE(read.get()) << path.constData();
    }
}
