// Drag and drop: the drop's operation by file system and keys, drops on the list, drag data.
#include "filelist/basicfilework.h"
#include "filelist/listdragdrop.h"
#include "listfixture.h"
#include "platform/fileclipboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

using Op = ListDragDrop::Operation;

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
    // A drop reaches the widget that accepted the drag's entry, as under a real drag.
    auto dropAt = [view](const QPoint &position, QMimeData *data, Qt::KeyboardModifiers keys) {
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(position, actions, data, Qt::LeftButton, keys);
        QApplication::sendEvent(view->viewport(), &enter);
        auto drop = std::make_unique<QDropEvent>(position, actions, data, Qt::LeftButton, keys);
        QApplication::sendEvent(view->viewport(), drop.get());
        return drop;
    };
    // Onto the empty area: the shown folder.
    const QPoint empty(view->viewport()->width() - 5, view->viewport()->height() - 5);
    const auto drop = dropAt(empty, data.get(), Qt::NoModifier);
    EXPECT_TRUE(drop->isAccepted());
    EXPECT_EQ(drop->dropAction(), Qt::MoveAction);
    EXPECT_TRUE(QFile::exists(target.path() + "/a.txt"));
    EXPECT_FALSE(QFile::exists(source.path() + "/a.txt"));

    // Onto a folder item with Ctrl: a copy inside it.
    const QPoint onBox = view->visualRect(view->model()->index(0, 0)).center();
    std::unique_ptr<QMimeData> second(
        FileClipboard::makeMimeData({QFile::encodeName(source.path() + "/b.txt")}, false));
    dropAt(onBox, second.get(), Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(target.path() + "/box/b.txt"));
    EXPECT_TRUE(QFile::exists(source.path() + "/b.txt"));

    // The drag out of the list carries the selected items as URLs.
    list.selectItem(0);
    std::unique_ptr<QMimeData> out(drops.dragData());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->data("text/uri-list"),
              FileClipboard::fileUrl(QFile::encodeName(target.path() + "/box")) + "\r\n");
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
