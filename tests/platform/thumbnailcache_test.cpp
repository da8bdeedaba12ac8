// Tests of ThumbnailCache: reuse rules of the shared cache, writing, failures, requests.
#include "platformfixture.h"

#include "platform/iconprovider.h"
#include "platform/thumbnailcache.h"
#include "platform/thumbnailers.h"

#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>
#include <utime.h>

namespace {

// A PNG with one colour, written by hand: Qt writes palettes only at 1 or 8 bits.
// colourType 3 is a palette (index 0 = `colour`, its alpha in a tRNS chunk when not opaque),
// colourType 0 grey with every sample at its maximum (white).
QByteArray solidPng(int width, int height, int bitDepth, int colourType, QRgb colour) {
    // Bitwise CRC-32 as every PNG chunk needs: the register starts at all ones, each byte is
    // folded in low bit first, and the result is inverted, so the same lambda checks any chunk
    // type plus data.
    auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xffffffffu;
        for (uchar b : bytes) {
            c ^= b;
            // For each of the eight bits the register shifts right and takes the polynomial only
            // when the dropped bit was 1; `0u - (c & 1)` is either all ones or zero, so it works
            // as a mask without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    // PNG stores every integer big-endian; the converted value's four bytes are copied out as they
    // lie in memory.
    auto be32 = [](quint32 v) {
        const quint32 big = qToBigEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&big), 4);
    };
    // Builds one chunk as length, type, data, CRC, where the length counts the data only and the
    // CRC covers type and data; IEND with empty data comes to 12 bytes.
    auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray typed = type + data;
        return be32(quint32(data.size())) + typed + be32(crc(typed));
    };
    // IHDR is 13 bytes: width, height, bit depth, colour type, then zero for compression, filter
    // and interlace method.
    QByteArray header = be32(width) + be32(height);
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, 0);
    // Rows are packed bits rounded up to whole bytes: 640 pixels give 80 bytes at 1 bit, 160 at 2,
    // 320 at 4 and 640 at 8.
    const int rowBytes = (width * bitDepth + 7) / 8;
    const char sample = colourType == 0 ? char(0xff) : char(0); // grey: all ones; palette: index 0
    QByteArray raw;
    // Each scanline of the zlib data begins with its own filter byte, so raw is height × (rowBytes
    // + 1) bytes.
    for (int y = 0; y < height; ++y)
        raw += char(0) + QByteArray(rowBytes, sample); // filter byte "none", then the row
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", header);
    if (colourType == 3) {
        // Two palette entries: index 0 holds the colour and index 1 white; the pixels only ever
        // use index 0.
        const char palette[] = {char(qRed(colour)), char(qGreen(colour)), char(qBlue(colour)), 0, 0,
                                char(0xff)};
        png += chunk("PLTE", QByteArray(palette, sizeof palette));
        // A one-byte tRNS gives alpha to index 0 alone; leaving it out when opaque keeps every
        // palette entry fully opaque.
        if (qAlpha(colour) != 255)
            png += chunk("tRNS", QByteArray(1, char(qAlpha(colour))));
    }
    // The whole image goes into a single IDAT chunk.
    png += chunk("IDAT", qCompress(raw).mid(4)); // qCompress puts the size before the zlib data
    png += chunk("IEND", {});
    return png;
}

// How many pixels of `image` differ from `colour` by more than a rounding error (compared
// premultiplied, so every fully transparent pixel is alike).
int pixelsOtherThan(const QImage &image, QRgb colour) {
    // After premultiplying, any fully transparent pixel becomes all zero: qRgba(20, 160, 90, 0)
    // and a decoder's transparent black compare equal.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb expected = qPremultiply(colour);
    // A tolerance of 2 per channel absorbs rounding from scaling and premultiplying.
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    int wrong = 0;
    for (int y = 0; y < premultiplied.height(); ++y) {
        // The cast holds because this format stores exactly one 32-bit value per pixel.
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x)
            if (!near(qRed(line[x]), qRed(expected)) || !near(qGreen(line[x]), qGreen(expected)) ||
                !near(qBlue(line[x]), qBlue(expected)) || !near(qAlpha(line[x]), qAlpha(expected)))
                ++wrong;
    }
    return wrong;
}

// Each test gets two fresh temporary trees, one for source files and one used as the cache root,
// and SetUp writes the same photo first.
class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 3:2 picture, so a thumbnail that fits a 256 box comes out 256 wide.
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The blank in the name makes the stored URI carry %20.
        ASSERT_TRUE(picture.save(QString::fromUtf8(files.path("photo one.png")), "PNG"));
    }
    ShellItem photo() const { return ShellItem::fromPath(files.path("photo one.png")); }
    // The path of a stored thumbnail, root/folder/name, built from ThumbnailCache's own URI and
    // name functions so a test finds what the cache wrote.
    QString cached(const char *folder, const ShellItem &item) const {
        return QString::fromUtf8(cacheDir.root()) + '/' + folder + '/' +
               ThumbnailCache::cacheFileName(ThumbnailCache::uriOf(item.nativePath()));
    }
    // A thumbnail as another program would have left it.
    void writeForeign(const char *folder, const ShellItem &item, const QByteArray &uri,
                      qint64 mtime, int pixels) const {
        QDir().mkpath(QString::fromUtf8(cacheDir.path(folder)));
        // Height is two thirds of the width: 128 gives 128 × 85.
        QImage thumb(pixels, pixels * 2 / 3, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        // These text keys carry the source URI and its modification time in seconds.
        thumb.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
        thumb.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
        // An ASSERT in a void helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(thumb.save(cached(folder, item), "PNG"));
    }

    TempTree files;
    TempTree cacheDir;
};

// uriOf percent-encodes blanks and non-ASCII bytes in upper-case hex, and folderForCell picks a
// size folder from the cell size.
TEST_F(ThumbnailCacheTest, UriAndFolderRules) {
    EXPECT_EQ(ThumbnailCache::uriOf("/tmp/a b/\xe4\xb8\xad.png"),
              QByteArray("file:///tmp/a%20b/%E4%B8%AD.png"));
    // The name is 32 hex characters plus .png, and it depends on every byte of the URI.
    EXPECT_EQ(ThumbnailCache::cacheFileName("file:///home/jens/photos/me.png"),
              QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(ThumbnailCache::folderForCell(100), QStringLiteral("normal"));
    EXPECT_EQ(ThumbnailCache::folderForCell(198), QStringLiteral("large"));
    EXPECT_EQ(ThumbnailCache::folderForCell(400), QStringLiteral("x-large"));
}

TEST_F(ThumbnailCacheTest, GeneratedThumbnailIsStoredAndReusedBySize) {
    ThumbnailCache cache(nullptr, QString::fromUtf8(cacheDir.root()));
    ShellItem item = photo();
    ASSERT_TRUE(cache.canThumbnail(item));
    // A cell of 198 stores into the large folder and yields a thumbnail 256 wide.
    QImage made = cache.generate(item, 198);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.width(), 256);

    const auto texts = ThumbnailCache::thumbnailTexts(cached("large", item));
    EXPECT_EQ(texts.value("Thumb::URI"), ThumbnailCache::uriOf(item.nativePath()));
    // Thumb::MTime is kept in seconds, hence milliseconds divided by 1000.
    EXPECT_EQ(texts.value("Thumb::MTime").toLongLong(), item.modifiedMSecs() / 1000);
    EXPECT_EQ(texts.value("Thumb::Size").toLongLong(), item.size());
    // 0x0077 masks every group and other permission bit, so the stored thumbnail must be open to
    // its owner alone.
    EXPECT_EQ(QFileInfo(cached("large", item)).permissions() & 0x0077, QFile::Permissions());

    EXPECT_FALSE(cache.lookup(item, 198).isNull());
    EXPECT_FALSE(cache.lookup(item, 100).isNull()); // a bigger thumbnail serves a small cell
    EXPECT_TRUE(cache.lookup(item, 400).isNull());  // an undersized one is not blown up

    // A newer file makes the stored thumbnail stale.
    struct utimbuf later {
        // Both access and modification time move 100 seconds past the file's current time.
        time_t(item.modifiedMSecs() / 1000 + 100), time_t(item.modifiedMSecs() / 1000 + 100)
    };
    utime(item.nativePath().constData(), &later);
    // refreshed() yields an item with the new time, which no longer equals the stored
    // Thumb::MTime.
    EXPECT_TRUE(cache.lookup(item.refreshed(), 198).isNull());
}

TEST_F(ThumbnailCacheTest, PaletteAndLowDepthImagesKeepTheirColour) {
    struct Case {
        int bitDepth;
        int colourType;
        QRgb colour;
    };
    // Palette images at depths 1, 2, 4 and 8, each opaque and translucent, plus one 1-bit grey
    // image.
    const Case cases[] = {
        {1, 3, qRgb(255, 0, 0)},     {1, 3, qRgba(255, 0, 0, 128)},
        {2, 3, qRgb(20, 160, 90)},   {2, 3, qRgba(20, 160, 90, 0)},
        {4, 3, qRgb(30, 60, 200)},   {4, 3, qRgba(30, 60, 200, 77)},
        {8, 3, qRgb(250, 200, 10)},  {8, 3, qRgba(250, 200, 10, 200)},
        {1, 0, qRgb(255, 255, 255)},
    };
    ThumbnailCache cache(nullptr, QString::fromUtf8(cacheDir.root()));
    for (const Case &c : cases) {
        // The label tells failing cases apart and gives each case its own file name.
        const QString what = QStringLiteral("%1-bit type %2 alpha %3")
                                 .arg(c.bitDepth)
                                 .arg(c.colourType)
                                 .arg(qAlpha(c.colour));
        const QByteArray name = QStringLiteral("solid %1.png").arg(what).toUtf8();
        ShellItem item = ShellItem::fromPath(
            files.file(name, solidPng(640, 480, c.bitDepth, c.colourType, c.colour)));
        const QImage made = cache.generate(item, 198);
        ASSERT_FALSE(made.isNull()) << what.toStdString();
        // 640 × 480 scaled to 256 wide gives exactly 256 × 192.
        EXPECT_EQ(made.size(), QSize(256, 192)) << what.toStdString();
        EXPECT_EQ(pixelsOtherThan(made, c.colour), 0) << what.toStdString();
        // What the shared cache holds for other programs is the same colour.
        EXPECT_EQ(pixelsOtherThan(cache.lookup(item, 198), c.colour), 0) << what.toStdString();
    }
}

// The cache file name comes from the item's URI, so each writeForeign below replaces the same file
// and only its texts differ.
TEST_F(ThumbnailCacheTest, ForeignEntriesAreCheckedBeforeReuse) {
    ThumbnailCache cache(nullptr, QString::fromUtf8(cacheDir.root()));
    ShellItem item = photo();
    const QByteArray uri = ThumbnailCache::uriOf(item.nativePath());
    const qint64 mtime = item.modifiedMSecs() / 1000;
    writeForeign("normal", item, uri, mtime, 128);
    EXPECT_FALSE(cache.lookup(item, 128).isNull());
    // Right file name but another URI inside: the entry belongs to another file and is not used.
    writeForeign("normal", item, "file:///somewhere/else.png", mtime, 128);
    EXPECT_TRUE(cache.lookup(item, 128).isNull());
    // A stored time one second older than the file makes the entry stale.
    writeForeign("normal", item, uri, mtime - 1, 128);
    EXPECT_TRUE(cache.lookup(item, 128).isNull());

    // Files inside the cache never get thumbnails.
    ShellItem inside = ShellItem::fromPath(cached("normal", item));
    EXPECT_FALSE(cache.canThumbnail(inside));
    EXPECT_TRUE(cache.lookup(inside, 128).isNull());
}

TEST_F(ThumbnailCacheTest, BrokenImageIsRecordedAsFailedAndRequestsAnswer) {
    ThumbnailCache cache(nullptr, QString::fromUtf8(cacheDir.root()));
    ShellItem broken = ShellItem::fromPath(files.file("broken.png", "not a png at all"));
    // A failed generate is remembered per item; the good photo stays unmarked.
    EXPECT_TRUE(cache.generate(broken, 128).isNull());
    EXPECT_TRUE(cache.hasFailed(broken));
    EXPECT_FALSE(cache.hasFailed(photo()));

    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    QSignalSpy failed(&cache, &ThumbnailCache::thumbnailFailed);
    cache.request(photo(), 198);
    cache.request(broken, 198);
    // One request of each kind; the check does not depend on which signal arrives first.
    ASSERT_TRUE(waitUntil([&] { return ready.count() == 1 && failed.count() == 1; }));
    // The first signal argument is the item's native path as bytes.
    EXPECT_EQ(ready.first().at(0).toByteArray(), photo().nativePath());
    EXPECT_EQ(failed.first().at(0).toByteArray(), broken.nativePath());

    // A request made between two cancelAll calls must not produce a second thumbnailReady within
    // the 200 wait.
    cache.cancelAll();
    cache.request(photo(), 100);
    cache.cancelAll();
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(ready.count(), 1);
}

TEST(IconProvider, ThemeIconsForItems) {
    TempTree tree;
    ShellItem text = ShellItem::fromPath(tree.file("a.txt", "x"));
    ShellItem folder = ShellItem::fromPath(tree.folder("d"));
    EXPECT_EQ(IconProvider::iconNameFor(folder), QStringLiteral("folder"));
    EXPECT_EQ(IconProvider::iconNameFor(ShellItem::trash()), QStringLiteral("user-trash"));
    // An icon theme other than hicolor has to be active for the icon lookups below.
    EXPECT_NE(QIcon::themeName(), QStringLiteral("hicolor"));
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    EXPECT_FALSE(IconProvider::iconFor(text).isNull());
    EXPECT_FALSE(IconProvider::iconFor(folder).isNull());
}

} // namespace

namespace {

// Types Qt cannot decode go through the desktop's installed thumbnailer programs.
TEST(Thumbnailers, SvgThroughAnInstalledThumbnailer) {
    // The test is skipped when no installed thumbnailer handles SVG.
    if (!Thumbnailers::canHandle(QStringLiteral("image/svg+xml")))
        GTEST_SKIP() << "no SVG thumbnailer installed";
    TempTree files, cacheDir;
    ShellItem svg = ShellItem::fromPath(files.file(
        "drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>"
                       "<rect width='400' height='200' fill='green'/></svg>"));
    ThumbnailCache cache(nullptr, QString::fromUtf8(cacheDir.root()));
    ASSERT_TRUE(cache.canThumbnail(svg));
    QImage made = cache.generate(svg, 128);
    ASSERT_FALSE(made.isNull());
    // A cell of 128 allows at most 128 pixels of width.
    EXPECT_LE(made.width(), 128);
    EXPECT_FALSE(cache.lookup(svg, 128).isNull());
}

} // namespace
