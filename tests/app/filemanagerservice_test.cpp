// Tests of the org.freedesktop.FileManager1 service, called by dbus-send over a private bus.
#include "apptestsupport.h"

#include "app/filemanagerservice.h"
#include "app/mainwindow.h"
#include "filelist/filelistview.h"
#include "filelist/propertiesdialog.h"
#include "platform/shellitem.h"

#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList selectedNames(const Tkezmainf &w) {
    QStringList names;
    for (const ShellItem &item : w.fileList()->selectedItems())
        names << QString::fromUtf8(item.nativeName().toPercentEncoding());
    names.sort();
    return names;
}

// Calls a method as another program would, while this process keeps serving the bus.
void callFromOutside(const char *method, const QStringList &uris) {
    QProcess send;
    send.start("dbus-send", {"--session", "--print-reply", "--type=method_call",
                             "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                             QString("org.freedesktop.FileManager1.") + method,
                             "array:string:" + uris.join(','), "string:"});
    ASSERT_TRUE(send.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(send.state() == QProcess::NotRunning, 10000);
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
}

} // namespace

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
    const QByteArray odd = QFile::encodeName(dir.file("docs/")) + "\xd6\xd0.txt";
    ::close(::open(odd.constData(), O_WRONLY | O_CREAT, 0644));
    Tkezmainf w(dir.path());
    FileManagerService service(&w);
    ASSERT_TRUE(service.registerOn(QDBusConnection::sessionBus()));

    const QString docs = dir.file("docs");
    callFromOutside("ShowFolders", {QUrl::fromLocalFile(docs + "/inner").toString()});
    EXPECT_EQ(w.listRootPath(), docs + "/inner");
    EXPECT_TRUE(w.isVisible());

    const QString oddUri = "file://" + QString::fromLatin1(odd.toPercentEncoding("/"));
    callFromOutside("ShowItems", {QUrl::fromLocalFile(docs + "/b c.txt").toString(),
                                  QUrl::fromLocalFile(docs + "/d.txt").toString(), oddUri});
    EXPECT_EQ(w.listRootPath(), docs);
    QTRY_COMPARE(selectedNames(w), (QStringList{"%D6%D0.txt", "b%20c.txt", "d.txt"}));

    callFromOutside("ShowItemProperties", {QUrl::fromLocalFile(docs + "/a.txt").toString()});
    QTRY_COMPARE(selectedNames(w), QStringList{"a.txt"});
    PropertiesDialog *properties = nullptr;
    QTRY_VERIFY((properties = w.findChild<PropertiesDialog *>()) != nullptr);
    EXPECT_EQ(properties->item().nativePath(), QFile::encodeName(docs + "/a.txt"));
    EXPECT_TRUE(properties->isVisible());
}
