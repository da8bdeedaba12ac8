// The program's window for the desktop drag and clipboard test under a real X server. It tells
// the test what only the program knows: asked "state" on standard input, it answers
// "state <ready> <rows> <selected> <x> <y> <window> <dragging> <action>" (ready: the listing
// is done and the list has the keyboard focus; x y: the centre of the first row on the
// screen; window: its X window id; dragging: a drag has started; action: the drop action the
// window under the pointer last accepted, 0 when it accepts none).
// Usage: dragsource <program folder> <folder to show>
#include "app/apptranslations.h"
#include "app/mainwindow.h"
#include "filelist/filelistview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

struct Drag {
    bool started = false;
    int action = Qt::IgnoreAction;
};

QByteArray state(const Tkezmainf &window, const Drag &drag) {
    FileListView *list = window.fileList();
    QAbstractItemView *view = list->currentItemView();
    const bool ready = !list->isEnumerating() && view->hasFocus() && window.isActiveWindow();
    QPoint centre;
    if (view->model() && view->model()->rowCount() > 0) {
        const QRect row = view->visualRect(view->model()->index(0, 0));
        centre = view->viewport()->mapToGlobal(row.center());
    }
    return "state " + QByteArray::number(ready ? 1 : 0) + ' ' +
           QByteArray::number(list->itemCount()) + ' ' +
           QByteArray::number(list->selectedItems().size()) + ' ' + QByteArray::number(centre.x()) +
           ' ' + QByteArray::number(centre.y()) + ' ' + QByteArray::number(window.winId()) + ' ' +
           QByteArray::number(drag.started ? 1 : 0) + ' ' + QByteArray::number(drag.action);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    installChineseTranslations(app);
    Tkezmainf window(QString::fromLocal8Bit(argv[1]), {QString::fromLocal8Bit(argv[2])});
    QObject::connect(&window, &Tkezmainf::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.setGeometry(0, 0, 620, 760);
    window.show();
    window.activateWindow();

    Drag drag;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        if (QByteArray(buffer, int(n)).contains("state"))
            say(state(window, drag));
    });

    // The list starts its drag with a QDrag child; it runs in a nested event loop, where this
    // timer and the input still answer.
    QPointer<QDrag> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QDrag *current = window.findChild<QDrag *>();
        if (!current || current == seen)
            return;
        seen = current;
        drag.started = true;
        QObject::connect(current, &QDrag::actionChanged,
                         [&drag](Qt::DropAction action) { drag.action = action; });
    });
    watch.start(10);
    return app.exec();
}
