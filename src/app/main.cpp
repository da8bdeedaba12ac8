// Program entry: --help and --version, single-instance takeover, then the main window and the
// message loop.
#include "app/appicon.h"
#include "app/apptranslations.h"
#include "app/filemanagerservice.h"
#include "app/mainwindow.h"
#include "app/programusage.h"
#include "app/singleinstance.h"
#include "core/kezstr.h"
#include "platform/folderhandler.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[]) {
    if (const std::optional<int> status = answerInformationOptions(argc, argv, XZ_VERSION))
        return *status;
    QApplication app(argc, argv);
    installChineseTranslations(app);
    app.setWindowIcon(applicationIcon());

    // A running instance closes (saving its files) before this one reads them.
    SingleInstance instance;
    instance.takeOver();
    // A folder-opener registration of an earlier version hides the menu entry until moved.
    FolderHandler().moveEarlierRegistration();

    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kezstr(KezStr::EarlyTitle)));
    // The process ends when the main window has closed, not when its last window hides
    // (it may sit in the tray).
    app.setQuitOnLastWindowClosed(false);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    Tkezmainf window(QString(), arguments);
    // Running copies and moves finish after the window closed, with their progress windows.
    QObject::connect(&window, &Tkezmainf::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Serving close requests only once the window exists, so a request always finds the
    // creation sequence done; until then the next start waits for the hand-over lock. The
    // new instance waits for the saved files only, never for this one's file operations.
    instance.serve([&window] { return window.closeForTakeover(); });
    // "Show in folder" of other programs, when there is a session bus; a closed window
    // leaves it to the next instance.
    FileManagerService fileManager(&window);
    fileManager.registerOn(QDBusConnection::sessionBus());
    QObject::connect(&window, &Tkezmainf::closed, &fileManager,
                     [] { FileManagerService::unregisterFrom(QDBusConnection::sessionBus()); });
    window.showMaximized();
    return app.exec();
}
