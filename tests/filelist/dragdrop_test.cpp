// Drag and drop: the drop's operation by file system and keys, drops on the list, drag data.
#include "filelist/listdragdrop.h"
#include "listfixture.h"
#include "platform/fileclipboard.h"
#include "support/basicfilework.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

using Op = ListDragDrop::Operation;

constexpr xz::ListViewStyle kAllStyles[] = {
    xz::ListViewStyle::Icon,        xz::ListViewStyle::SmallIcon, xz::ListViewStyle::List,
    xz::ListViewStyle::Report,      xz::ListViewStyle::Thumbnail, xz::ListViewStyle::Tile,
    xz::ListViewStyle::ReportThumb,
};

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &position,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drop as a real drag delivers it: entry, then the drop, to the widget under the pointer.
std::unique_ptr<QDropEvent> dropAt(QWidget *widget, const QPoint &position, QMimeData *data,
                                   Qt::KeyboardModifiers keys) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(position, actions, data, Qt::LeftButton, keys);
    QApplication::sendEvent(widget, &enter);
    auto drop = std::make_unique<QDropEvent>(position, actions, data, Qt::LeftButton, keys);
    QApplication::sendEvent(widget, drop.get());
    return drop;
}

TEST(DragDrop, OperationFollowsFileSystemAndKeys) {
    TempFolder here;
    const QByteArray file = QFile::encodeName(here.file("a.txt"));
    const QByteArray folder = QFile::encodeName(here.folder("in"));
    const QByteArray own = QFile::encodeName(here.path());
    struct Case {
        QByteArray target;
        Qt::KeyboardModifiers keys;
        Op expected;
    };
    QList<Case> cases = {
        {folder, Qt::NoModifier, Op::Move},
        {folder, Qt::ControlModifier, Op::Copy},
        {folder, Qt::ShiftModifier, Op::Move},
        {folder, Qt::ControlModifier | Qt::ShiftModifier, Op::Link},
        {own, Qt::NoModifier, Op::None},
        {own, Qt::ControlModifier, Op::None},
        {QByteArray(), Qt::NoModifier, Op::None},
    };
    // Another file system, where there is one: a plain drop copies.
    struct stat tmp {
    }, shm{};
    if (stat("/dev/shm", &shm) == 0 && stat(own.constData(), &tmp) == 0 &&
        shm.st_dev != tmp.st_dev) {
        cases.append({"/dev/shm", Qt::NoModifier, Op::Copy});
        cases.append({"/dev/shm", Qt::ShiftModifier, Op::Move});
    }
    for (const Case &c : cases)
        EXPECT_EQ(ListDragDrop::operationFor({file}, c.target, c.keys), c.expected)
            << c.target.constData() << " " << int(c.keys);
}

TEST(DragDrop, DropOnTheListMovesIntoTheShownFolderOrAFolderItem) {
    TempFolder source, target;
    source.file("a.txt", 3);
    source.file("b.txt", 3);
    target.folder("box");
    FileListView list;
    BasicFileWork work;
    ListDragDrop drops(&list, &work);
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(target.path()));
    ASSERT_TRUE(waitListed(list));

    std::unique_ptr<QMimeData> data(
        FileClipboard::makeMimeData({QFile::encodeName(source.path() + "/a.txt")}, false));
    QAbstractItemView *view = list.currentItemView();
    // Onto the empty area: the shown folder.
    const QPoint empty(view->viewport()->width() - 5, view->viewport()->height() - 5);
    const auto drop = dropAt(view->viewport(), empty, data.get(), Qt::NoModifier);
    EXPECT_TRUE(drop->isAccepted());
    EXPECT_EQ(drop->dropAction(), Qt::MoveAction);
    EXPECT_TRUE(QFile::exists(target.path() + "/a.txt"));
    EXPECT_FALSE(QFile::exists(source.path() + "/a.txt"));

    // Onto a folder item with Ctrl: a copy inside it.
    const QPoint onBox = view->visualRect(view->model()->index(0, 0)).center();
    std::unique_ptr<QMimeData> second(
        FileClipboard::makeMimeData({QFile::encodeName(source.path() + "/b.txt")}, false));
    dropAt(view->viewport(), onBox, second.get(), Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(target.path() + "/box/b.txt"));
    EXPECT_TRUE(QFile::exists(source.path() + "/b.txt"));

    // The drag out of the list carries the selected items as URLs.
    list.selectItem(0);
    std::unique_ptr<QMimeData> out(drops.dragData());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->data("text/uri-list"),
              FileClipboard::fileUrl(QFile::encodeName(target.path() + "/box")) + "\r\n");
}

// Every style drags the selected items out when a press on one of them moves past the drag
// distance, and takes files dropped on its empty area or on a folder item. The styles are
// switched after the drag and drop handler is in place, as the window does on start.
TEST(DragDrop, EveryViewStyleDragsTheSelectionAndTakesDrops) {
    TempFolder source, target;
    target.folder("box");
    target.file("c.txt", 3);
    target.file("d.txt", 3);
    FileListView list;
    BasicFileWork work;
    ListDragDrop drops(&list, &work);
    QList<QByteArray> dragged;
    drops.setDragRunner([&](QDrag *drag) {
        dragged.append(drag->mimeData()->data("text/uri-list"));
        drag->deleteLater();
    });
    list.resize(1000, 800);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(target.path()));
    ASSERT_TRUE(waitListed(list));
    ASSERT_EQ(listedNames(list), QStringList({"box", "c.txt", "d.txt"}));
    int dropped = 0;
    const QByteArray selectedUris =
        FileClipboard::fileUrl(QFile::encodeName(target.path() + "/c.txt")) + "\r\n" +
        FileClipboard::fileUrl(QFile::encodeName(target.path() + "/d.txt")) + "\r\n";

    for (const xz::ListViewStyle style : kAllStyles) {
        const int code = xz::viewCodeFromStyle(style);
        list.setView(style);
        QAbstractItemView *view = list.currentItemView();
        QWidget *viewport = view->viewport();
        list.clearSelection();
        list.selectItem(1);
        list.selectItem(2);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view->visualRect(view->model()->index(2, 0)).isValid();
        })) << code;

        // Press on the second selected item and pull past the drag distance: once in small
        // steps, once in a single move, as the window system delivers a quick pull whose
        // motions it merged.
        const QPoint press = view->visualRect(view->model()->index(2, 0)).center();
        const QPoint away = press + QPoint(QApplication::startDragDistance() * 3, 0);
        const QImage before = viewport->grab().toImage();
        for (const bool merged : {false, true}) {
            dragged.clear();
            sendMouse(viewport, QEvent::MouseButtonPress, press, Qt::LeftButton);
            if (!merged)
                sendMouse(viewport, QEvent::MouseMove, press + QPoint(1, 0), Qt::LeftButton);
            sendMouse(viewport, QEvent::MouseMove, away, Qt::LeftButton);
            sendMouse(viewport, QEvent::MouseButtonRelease, away, Qt::NoButton);
            ASSERT_EQ(dragged.size(), 1) << code << " merged " << merged;
            EXPECT_EQ(dragged.first(), selectedUris) << code;
            EXPECT_EQ(list.selectedCount(), 2) << code;
            // No selection rectangle was drawn, nor left behind.
            EXPECT_EQ(viewport->grab().toImage(), before) << code << " merged " << merged;
        }

        // A pull from empty space draws a selection rectangle where the style has one, and
        // the release takes it away.
        list.clearSelection();
        const QImage unselected = viewport->grab().toImage();
        const QPoint corner(viewport->width() - 5, viewport->height() - 5);
        const QPoint pulled = corner - QPoint(60, 60);
        ASSERT_FALSE(view->indexAt(pulled).isValid()) << code;
        sendMouse(viewport, QEvent::MouseButtonPress, corner, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, pulled, Qt::LeftButton);
        if (qobject_cast<QListView *>(view)) { // the details table draws none
            EXPECT_NE(viewport->grab().toImage(), unselected) << code;
        }
        sendMouse(viewport, QEvent::MouseButtonRelease, pulled, Qt::NoButton);
        EXPECT_EQ(dragged.size(), 1) << code; // no drag from empty space
        EXPECT_EQ(viewport->grab().toImage(), unselected) << code;

        // A real drag only enters widgets that accept drops.
        EXPECT_TRUE(viewport->acceptDrops()) << code;
        const QString name = QStringLiteral("in%1.txt").arg(code);
        std::unique_ptr<QMimeData> onEmpty(
            FileClipboard::makeMimeData({QFile::encodeName(source.file(name, 2))}, false));
        const QPoint empty(viewport->width() - 5, viewport->height() - 5);
        ASSERT_FALSE(view->indexAt(empty).isValid()) << code;
        EXPECT_TRUE(dropAt(viewport, empty, onEmpty.get(), Qt::NoModifier)->isAccepted()) << code;
        EXPECT_TRUE(QFile::exists(target.path() + "/" + name)) << code;

        const QString boxed = QStringLiteral("box%1.txt").arg(code);
        std::unique_ptr<QMimeData> onBox(
            FileClipboard::makeMimeData({QFile::encodeName(source.file(boxed, 2))}, false));
        const QPoint box = view->visualRect(view->model()->index(0, 0)).center();
        EXPECT_TRUE(dropAt(viewport, box, onBox.get(), Qt::ControlModifier)->isAccepted()) << code;
        EXPECT_TRUE(QFile::exists(target.path() + "/box/" + boxed)) << code;
        EXPECT_TRUE(QFile::exists(source.path() + "/" + boxed)) << code;
        // The list shows the file moved into it before the next style is tried.
        ++dropped;
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.itemCount() == 3 + dropped; })) << code;
    }
}

// Drag data comes from other programs: "…/sub/.." is the folder holding sub, and taken as an
// item named ".." it would land in the parent of the drop's folder.
TEST(DragDrop, ADroppedPathEndingInDotDotIsRefusedWithAMessage) {
    TempFolder source, target;
    source.folder("sub");
    source.file("sub/f.txt", 3);
    target.folder("box");
    FileListView list;
    BasicFileWork work;
    ListDragDrop drops(&list, &work);
    QSignalSpy refused(&drops, &ListDragDrop::refused);
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(target.path()));
    ASSERT_TRUE(waitListed(list));
    const QStringList before =
        QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    for (const char *tail : {"/sub/..", "/sub/.", "/sub/../"}) {
        std::unique_ptr<QMimeData> data(
            FileClipboard::makeMimeData({QFile::encodeName(source.path() + tail)}, false));
        EXPECT_FALSE(drops.drop(data.get(), QFile::encodeName(target.path()), Qt::NoModifier))
            << tail;
    }
    ASSERT_EQ(refused.size(), 3);
    EXPECT_TRUE(refused.first().first().toString().startsWith("无法放下："));
    EXPECT_TRUE(refused.first().first().toString().contains("“.”或“..”"));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QFile::exists(source.path() + "/sub/f.txt"));
}

} // namespace
