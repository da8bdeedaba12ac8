// Tests of the search window's phrase search against xingzhou-find's on the same tree.
#include "searchfixture.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

// The phrase in the encodings text files come in; the file names say which.
void writeTexts(const TempTree &tree) {
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(tree.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto utf16 = [](const QString &text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        for (QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
        return bytes;
    };
    write("utf8.txt", "前言 星舟文件 后记\n");
    write("utf8bom.txt", "\xEF\xBB\xBF星舟文件");
    write("utf16le.txt", utf16(QStringLiteral("开头 星舟文件。"), false));
    write("utf16be.txt", utf16(QStringLiteral("星舟FILE 结尾"), true));
    write("gb18030.txt", "\xD0\xC7\xD6\xDB\xCE\xC4\xBC\xFE"); // 星舟文件 in GB18030
    write("glued.txt", "x星舟文件y 星舟filex");
    write("mixed.txt", "星舟File");
    write("sub/lower.txt", "… 星舟file …");
    write("none.txt", "无关的内容");
    write("empty.txt", "");
}

QString findProgram() {
    const QString dir =
        qEnvironmentVariable("XZ_BUILD_DIR", QCoreApplication::applicationDirPath());
    return dir + QStringLiteral("/xingzhou-find");
}

// xingzhou-find's hits for the phrase, relative to root and sorted.
QStringList commandLineHits(const QString &root, const QString &phrase, bool negate, bool wholeWord,
                            bool caseSensitive) {
    QStringList arguments{"--location", root, "--phrase", phrase};
    if (negate)
        arguments << "--negate";
    if (wholeWord)
        arguments << "--whole-word";
    if (caseSensitive)
        arguments << "--case-sensitive";
    QProcess find;
    find.start(findProgram(), arguments);
    EXPECT_TRUE(find.waitForFinished(30000));
    QStringList hits;
    for (const QByteArray &line : find.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            hits.append(QFile::decodeName(line).mid(root.size() + 1));
    std::sort(hits.begin(), hits.end());
    return hits;
}

} // namespace

// Two roads to one answer: the window's phrase boxes and the command line's options give the
// same hits for every combination, in each encoding the engine reads.
TEST(SearchPhrase, WindowFindsWhatTheCommandLineFinds) {
    ASSERT_TRUE(QFileInfo(findProgram()).isExecutable()) << findProgram().toStdString();
    TempTree tree;
    writeTexts(tree);
    SearchWindow w;
    w.setNames("");
    w.setPath(tree.root());
    const struct {
        const char *phrase;
        bool negate, wholeWord, caseSensitive;
    } cases[] = {
        {"星舟文件", false, false, false}, {"星舟文件", false, true, false},
        {"星舟文件", true, false, false},  {"星舟file", false, false, false},
        {"星舟file", false, false, true},  {"星舟file", false, true, true},
        {"星舟file", true, true, false},
    };
    for (const auto &c : cases) {
        const QString phrase = QString::fromUtf8(c.phrase);
        w.setText("kezPhrase", phrase);
        w.child<QCheckBox>("kezNegate")->setChecked(c.negate);
        w.child<QCheckBox>("kezWholeWord")->setChecked(c.wholeWord);
        w.child<QCheckBox>("kezCaseSenstitive")->setChecked(c.caseSensitive);
        ASSERT_TRUE(w.search());
        const QStringList expected =
            commandLineHits(tree.root(), phrase, c.negate, c.wholeWord, c.caseSensitive);
        EXPECT_EQ(w.hits(tree.root()), expected) << c.phrase << " negate " << c.negate << " whole "
                                                 << c.wholeWord << " case " << c.caseSensitive;
    }
    // The answer itself, so that two roads that both ignore the phrase do not agree: UTF-8
    // with and without a mark and UTF-16 in both byte orders are found; GB18030 text is not
    // read as such (documented in the window's hint).
    w.setText("kezPhrase", QStringLiteral("星舟文件"));
    w.child<QCheckBox>("kezNegate")->setChecked(false);
    w.child<QCheckBox>("kezWholeWord")->setChecked(false);
    w.child<QCheckBox>("kezCaseSenstitive")->setChecked(false);
    ASSERT_TRUE(w.search());
    EXPECT_EQ(w.hits(tree.root()),
              QStringList({"glued.txt", "utf16le.txt", "utf8.txt", "utf8bom.txt"}));
    w.setText("kezPhrase", QStringLiteral("星舟file"));
    w.child<QCheckBox>("kezCaseSenstitive")->setChecked(true);
    ASSERT_TRUE(w.search());
    EXPECT_EQ(w.hits(tree.root()), QStringList({"glued.txt", "sub/lower.txt"}));
}
