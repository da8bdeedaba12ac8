// Tests of the org.freedesktop.FileManager1 service, called by dbus-send over a private bus.
#include "apptestsupport.h"

#include "app/filemanagerservice.h"
#include "app/mainwindow.h"
#include "filelist/filelistview.h"
#include "filelist/propertiesdialog.h"
#include "platform/shellitem.h"

#include <QAbstractItemView>
#include <QDBusConnection>
#include <QDir>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Percent-encodes each selected item's native name so raw bytes compare as plain text, then sorts
// so the comparison ignores selection order; e.g. "b c.txt" becomes "b%20c.txt".
QStringList selectedNames(const Tkezmainf &w) {
    QStringList names;
    for (const ShellItem &item : w.fileList()->selectedItems())
        names << QString::fromUtf8(item.nativeName().toPercentEncoding());
    names.sort();
    return names;
}

// Calls a method as another program would, while this process keeps serving the bus.
void callFromOutside(const char *method, const QStringList &uris) {
    // dbus-send runs as a separate process, so the call really travels over the bus; the URIs are
    // joined with commas into one string array, and the trailing empty "string:" fills the
    // methods' second argument.
    QProcess send;
    send.start("dbus-send", {"--session", "--print-reply", "--type=method_call",
                             "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                             QString("org.freedesktop.FileManager1.") + method,
                             "array:string:" + uris.join(','), "string:"});
    ASSERT_TRUE(send.waitForStarted());
    // Polls while the event loop keeps running, because a blocking wait would stop this process
    // from answering the very call dbus-send is making.
    QTRY_VERIFY_WITH_TIMEOUT(send.state() == QProcess::NotRunning, 10000);
    // A nonzero exit means the call failed, and dbus-send's error text is attached to the failure
    // message.
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
}

} // namespace

// An item far down a long folder, beyond the rows the list lays out at once, is scrolled into
// view in the icon styles and in the details table.
TEST(FileManager1, ShowItemsScrollsTheItemIntoView) {
    constexpr int kFiles = 5000;
    TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("long"));
    const QString folder = dir.file("long");
    // Each file is created empty by open with O_CREAT and closed at once; names are zero-padded to
    // four digits, so i = 42 gives f0042.txt.
    for (int i = 0; i < kFiles; ++i)
        ::close(::open(
            QFile::encodeName(folder + QString("/f%1.txt").arg(i, 4, 10, QChar('0'))).constData(),
            O_WRONLY | O_CREAT, 0644));
    Tkezmainf w(dir.path());
    w.show();
    FileManagerService service(&w);
    FileListView *list = w.fileList();
    // Each case switches the list to another view style and then asks for a different item deep in
    // the folder.
    const struct {
        int viewCode;
        const char *name;
    } cases[] = {{6, "f4900.txt"}, {4, "f3700.txt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        list->setViewCode(c.viewCode);
        // Rooting the list at "/" first means ShowItems must navigate into the folder and list it
        // again in every case, rather than finding the item already shown.
        ASSERT_TRUE(list->setRootNamespace(ShellItem::fromPath(QByteArray("/"))));
        service.ShowItems({QUrl::fromLocalFile(folder + '/' + c.name).toString()}, QString());
        // The selection is checked only once listing has finished and exactly one item is
        // selected; the long timeout covers listing 5000 files.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isEnumerating() && list->selectedCount() == 1, 30000);
        EXPECT_EQ(list->firstSelectedItem().displayName(), c.name);
        // Scrolling may lag behind the selection, so whether the item is in view is polled rather
        // than checked once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstSelectedIsInView(*list); }, 30000));
    }
}

// Percent escapes decode to raw bytes, a "localhost" host is accepted, plain paths pass through
// unchanged, and other schemes or other hosts give an empty result.
TEST(FileManager1, NativePathsFromUris) {
    EXPECT_EQ(FileManagerService::nativePathOf("file:///tmp/a%20b/%D6%D0.txt"),
              QByteArray("/tmp/a b/\xd6\xd0.txt"));
    EXPECT_EQ(FileManagerService::nativePathOf("file://localhost/tmp/x"), QByteArray("/tmp/x"));
    EXPECT_EQ(FileManagerService::nativePathOf("/tmp/中"), QByteArray("/tmp/中"));
    EXPECT_TRUE(FileManagerService::nativePathOf("https://example.org/x").isEmpty());
    EXPECT_TRUE(FileManagerService::nativePathOf("file://otherhost/tmp/x").isEmpty());
}

TEST(FileManager1, CallsOverTheSessionBusOpenFoldersAndSelectItems) {
    if (qEnvironmentVariableIsEmpty("XZ_PRIVATE_BUS"))
        GTEST_SKIP() << "runs under dbus-run-session only (ctest FileManager1OnPrivateBus)";
    TempFolder dir;
    QDir(dir.path()).mkpath("docs/inner");
    dir.write("docs/a.txt", "a");
    dir.write("docs/b c.txt", "b");
    dir.write("docs/d.txt", "d");
    // The odd name is built from raw bytes rather than text, to check that names travel through
    // the service as bytes.
    const QByteArray odd = QFile::encodeName(dir.file("docs/")) + "\xd6\xd0.txt";
    ::close(::open(odd.constData(), O_WRONLY | O_CREAT, 0644));
    Tkezmainf w(dir.path());
    FileManagerService service(&w);
    // Registration must succeed before any callFromOutside, or dbus-send finds no destination.
    ASSERT_TRUE(service.registerOn(QDBusConnection::sessionBus()));

    const QString docs = dir.file("docs");
    callFromOutside("ShowFolders", {QUrl::fromLocalFile(docs + "/inner").toString()});
    EXPECT_EQ(w.listRootPath(), docs + "/inner");
    EXPECT_TRUE(w.isVisible());

    // The URI is built by hand: percent-encoding the raw bytes while keeping '/' gives escapes
    // that carry exactly those bytes.
    const QString oddUri = "file://" + QString::fromLatin1(odd.toPercentEncoding("/"));
    callFromOutside("ShowItems", {QUrl::fromLocalFile(docs + "/b c.txt").toString(),
                                  QUrl::fromLocalFile(docs + "/d.txt").toString(), oddUri});
    EXPECT_EQ(w.listRootPath(), docs);
    // Listing and selecting happen after the call returns, hence the retrying comparison.
    QTRY_COMPARE(selectedNames(w), (QStringList{"%D6%D0.txt", "b%20c.txt", "d.txt"}));

    // The selection is replaced by the one item, and a PropertiesDialog for it appears as a child
    // of the window.
    callFromOutside("ShowItemProperties", {QUrl::fromLocalFile(docs + "/a.txt").toString()});
    QTRY_COMPARE(selectedNames(w), QStringList{"a.txt"});
    PropertiesDialog *properties = nullptr;
    QTRY_VERIFY((properties = w.findChild<PropertiesDialog *>()) != nullptr);
    EXPECT_EQ(properties->item().nativePath(), QFile::encodeName(docs + "/a.txt"));
    EXPECT_TRUE(properties->isVisible());
}

// Ten thousand items of a folder of twenty thousand, every other one: the selection is applied
// in batches, so an event posted right after the call runs before the selection is complete,
// and in the end exactly those items are selected.
TEST(FileManager1, ShowItemsWithTenThousandItemsSelectsInBatches) {
    constexpr int kFiles = 20000;
    TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("many"));
    const QString many = dir.file("many");
    QStringList uris;
    QStringList expected;
    for (int i = 0; i < kFiles; ++i) {
        // Five-digit padding keeps sorted names in creation order (f00002.txt before f00010.txt),
        // so the sorted selectedNames matches expected, which is built in ascending order.
        const QString name = QString("f%1.txt").arg(i, 5, 10, QChar('0'));
        ::close(::open(QFile::encodeName(many + '/' + name).constData(), O_WRONLY | O_CREAT, 0644));
        if (i % 2 == 0) {
            uris << QUrl::fromLocalFile(many + '/' + name).toString();
            expected << name;
        }
    }
    Tkezmainf w(dir.path());
    FileManagerService service(&w);
    FileListView *list = w.fileList();
    ASSERT_TRUE(list->setRootNamespace(ShellItem::fromPath(QFile::encodeName(many))));
    // Listing is finished first, so the batching measured below concerns selection alone.
    QTRY_VERIFY_WITH_TIMEOUT(!list->isEnumerating() && list->itemCount() == kFiles, 60000);

    service.ShowItems(uris, QString());
    int selectedWhenPostedEventRan = -1;
    // The queued lambda runs on a later turn of the event loop; if ShowItems selected everything
    // at once, it would already see 10000.
    QMetaObject::invokeMethod(
        &w, [&] { selectedWhenPostedEventRan = list->selectedCount(); }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(selectedWhenPostedEventRan >= 0, 60000);
    // A count below 10000 shows the selection was spread over several event-loop turns.
    EXPECT_LT(selectedWhenPostedEventRan, int(expected.size()));
    QTRY_COMPARE_WITH_TIMEOUT(list->selectedCount(), int(expected.size()), 60000);
    EXPECT_EQ(selectedNames(w), expected);
}
