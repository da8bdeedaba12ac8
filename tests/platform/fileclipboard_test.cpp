// FileClipboard: the formats written, the formats read, and the cut cleared after a paste.
#include "platform/fileclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QByteArray kOddName = "/tmp/d\xb9\xfa x/a,b.txt"; // GBK bytes, a blank, a comma

// Four formats are written. The GNOME list has a copy or cut header and no trailing newline. The
// URI list ends each URI with CRLF and encodes the space as %20. The KDE mark is "0" or "1". Plain
// text holds the unescaped paths joined by newlines.
TEST(FileClipboard, WritesEveryFormatOtherProgramsRead) {
    std::unique_ptr<QMimeData> data(
        FileClipboard::makeMimeData({"/home/u/a b.txt", "/home/u/c"}, false));
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "copy\nfile:///home/u/a%20b.txt\nfile:///home/u/c"); // no trailing newline
    EXPECT_EQ(data->data("text/uri-list"), "file:///home/u/a%20b.txt\r\nfile:///home/u/c\r\n");
    EXPECT_EQ(data->data("application/x-kde-cutselection"), "0");
    EXPECT_EQ(data->data("text/plain"), "/home/u/a b.txt\n/home/u/c");

    std::unique_ptr<QMimeData> cut(FileClipboard::makeMimeData({"/x"}, true));
    EXPECT_EQ(cut->data("x-special/gnome-copied-files"), "cut\nfile:///x");
    EXPECT_EQ(cut->data("application/x-kde-cutselection"), "1");
}

// The URIs carry the raw name bytes percent-encoded, so parse recovers the exact bytes along with
// the cut flag.
TEST(FileClipboard, NamesThatAreNotUtf8SurviveTheRoundTrip) {
    std::unique_ptr<QMimeData> data(FileClipboard::makeMimeData({kOddName}, true));
    const FileClipboard::Contents back = FileClipboard::parse(data.get());
    ASSERT_EQ(back.paths.size(), 1);
    EXPECT_EQ(back.paths.first(), kOddName);
    EXPECT_TRUE(back.cut);
    // Programs that take text get it decoded as the list shows the name, as UTF-8.
    EXPECT_EQ(QString::fromUtf8(data->data("text/plain")), "/tmp/d国 x/a,b.txt");
}

TEST(FileClipboard, ReadsWhatOtherProgramsOffer) {
    struct Case {
        const char *what;
        QList<QPair<QString, QByteArray>> formats;
        QList<QByteArray> paths;
        bool cut;
    };
    // A URI list alone counts as a copy unless the KDE mark is "1". The old header line in plain
    // text still yields a cut. Prose, non-file URIs and any NUL byte, raw or encoded, give no
    // paths. An encoded "..%2F" decodes to a trailing "/" that is stripped, leaving ".." in place
    // for namesAnItem to refuse.
    const Case cases[] = {
        {"gnome cut",
         {{"x-special/gnome-copied-files", "cut\nfile:///a/b%20c\n"}},
         {"/a/b c"},
         true},
        {"uri-list alone is a copy",
         {{"text/uri-list", "# comment\r\nfile:///a\r\nfile://localhost/b\r\n"}},
         {"/a", "/b"},
         false},
        {"uri-list with the kde cut mark",
         {{"text/uri-list", "file:///a\r\n"}, {"application/x-kde-cutselection", "1"}},
         {"/a"},
         true},
        {"old header in plain text",
         {{"text/plain", "x-special/nautilus-clipboard\ncut\nfile:///a/x\n"}},
         {"/a/x"},
         true},
        {"plain paths", {{"text/plain", "/a/x\n/b/y"}}, {"/a/x", "/b/y"}, false},
        {"plain prose is no file", {{"text/plain", "hello /a"}}, {}, false},
        {"web links are no files", {{"text/uri-list", "https://example.org/\r\n"}}, {}, false},
        // Normalised: the name of an item is its last component.
        {"slashes and dots inside are dropped",
         {{"text/uri-list", "file:///a//b/./c/\r\n"}},
         {"/a/b/c"},
         false},
        {"plain path with a trailing slash", {{"text/plain", "/a/b/"}}, {"/a/b"}, false},
        {"a last dot-dot is kept for the caller to refuse",
         {{"x-special/gnome-copied-files", "copy\nfile:///a/b/sub/..%2F"}},
         {"/a/b/sub/.."},
         false},
        {"a NUL byte is no file", {{"text/uri-list", "file:///a%00/etc/passwd\r\n"}}, {}, false},
        {"a NUL byte in plain text is no file",
         {{"text/plain", QByteArray("/a\0b", 4)}},
         {},
         false},
    };
    for (const Case &c : cases) {
        // A fresh QMimeData per case keeps formats from one case out of the next.
        QMimeData data;
        for (const auto &format : c.formats)
            data.setData(format.first, format.second);
        const FileClipboard::Contents got = FileClipboard::parse(&data);
        EXPECT_EQ(got.paths, c.paths) << c.what;
        EXPECT_EQ(got.cut, c.cut) << c.what;
    }
}

TEST(FileClipboard, PathsEndingInDotOrDotDotNameNoItem) {
    // Only absolute paths whose last component, after trailing slashes and inner "." parts are
    // dropped, is not "." or ".." name an item. "/", "//" and relative paths have no such
    // component, and "..." is an ordinary name.
    const QPair<QByteArray, bool> cases[] = {
        {"/a/b", true},        {"/a/./b/", true},  {"/a/../b", true}, {"/a/b/..", false},
        {"/a/b/../", false},   {"/a/b/.", false},  {"/", false},      {"//", false},
        {"relative/b", false}, {"/a/b/...", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileClipboard::namesAnItem(c.first), c.second) << c.first.constData();
    EXPECT_TRUE(FileClipboard::refusedItemsText({"/a", "/b"}).isEmpty());
    // The refused path is quoted with curly quotes inside the message. The text is empty when
    // every path names an item.
    EXPECT_TRUE(FileClipboard::refusedItemsText({"/a", "/b/.."}).contains("“/b/..”"));
}

TEST(FileClipboard, FollowsTheSystemClipboardAndClearsAPastedCut) {
    FileClipboard clipboard;
    QSignalSpy changed(&clipboard, &FileClipboard::changed);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboard.hasFiles());

    // setMimeData takes ownership, so external is not deleted here.
    auto *external = new QMimeData;
    external->setData("text/uri-list", "file:///elsewhere\r\n");
    QGuiApplication::clipboard()->setMimeData(external);
    EXPECT_TRUE(clipboard.hasFiles());
    EXPECT_GE(changed.count(), 1);

    clipboard.setFiles({"/a", "/b"}, true);
    const FileClipboard::Contents pasted = clipboard.files();
    EXPECT_TRUE(pasted.cut);

    // A copy put there meanwhile is left alone.
    clipboard.setFiles({"/a", "/b"}, false);
    // A pasted cut is cleared only while the clipboard still holds that same cut. A copy of the
    // same paths is kept, so the cut flag is part of the comparison.
    clipboard.clearPastedCut(pasted);
    EXPECT_TRUE(clipboard.hasFiles());

    clipboard.setFiles({"/a", "/b"}, true);
    clipboard.clearPastedCut(pasted);
    EXPECT_FALSE(clipboard.hasFiles());
}

} // namespace
