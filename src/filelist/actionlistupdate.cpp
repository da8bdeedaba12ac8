// ActionListUpdate: enabled states from the selection and the clipboard, at every idle moment.
#include "filelist/actionlistupdate.h"

#include "filelist/filelistview.h"
#include "platform/fileclipboard.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QThread>
#include <QToolButton>

namespace {

// The state is set only when it differs, so an idle pass that changes nothing leaves every control
// untouched. A control that has been destroyed is null through QPointer and is skipped.
void enable(QToolButton *button, bool on) {
    if (button && button->isEnabled() != on)
        button->setEnabled(on);
}

void enable(QAction *item, bool on) {
    if (item && item->isEnabled() != on)
        item->setEnabled(on);
}

} // namespace

ActionListUpdate::ActionListUpdate(QWidget *window, FileListView *list,
                                   std::function<void()> checkViewItem, QObject *parent)
    : QObject(parent), list_(list), checkViewItem_(std::move(checkViewItem)) {
    // Controls are looked up once, here. A name that is missing leaves its pointer null, and later
    // passes skip it.
    auto button = [window](const char *name) {
        return window->findChild<QToolButton *>(QLatin1String(name));
    };
    cut_ = button("kezbtncut");
    del_ = button("kezbtndel");
    copy_ = button("kezbtncopy");
    paste_ = button("kezbtnpaste");
    pasteAsLink_ = button("kezbtnpasteaslink");
    rename_ = button("kezbtnrename");
    if (auto *names = window->findChild<QMenu *>(QStringLiteral("N3")))
        copyNames_ = names->menuAction();
    fileExt_ = window->findChild<QAction *>(QStringLiteral("kezmenufileext"));
    addTab_ = window->findChild<QAction *>(QStringLiteral("kezmenuaddtab1"));
    menuPaste_ = window->findChild<QAction *>(QStringLiteral("kezmenupaste"));
    // The pass is hooked to the event dispatcher of this object's thread. It runs each time that
    // loop is about to wait, so a change in selection or clipboard shows up before the next block.
    // Without a dispatcher no pass runs by itself.
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &ActionListUpdate::kezActionListUpdate);
}

void ActionListUpdate::kezActionListUpdate() {
    // Once the list is destroyed the QPointer is null and the pass does nothing, including the
    // view check.
    if (!list_)
        return;
    const bool selected = list_->selectionModel()->hasSelection();
    enable(cut_, selected);
    enable(del_, selected);
    enable(copy_, selected);
    enable(copyNames_, selected);
    enable(fileExt_, selected);
    enable(addTab_, selected);
    // The clipboard is asked on every pass, so files copied in another program enable paste
    // without any notification here.
    const bool files = FileClipboard::instance()->hasFiles();
    enable(paste_, files);
    enable(menuPaste_, files);
    enable(pasteAsLink_, files);
    enable(rename_, selected);
    if (checkViewItem_)
        checkViewItem_();
}
