// ActionListUpdate: the idle pass that enables the file commands' buttons and menu items.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class FileListView;
class QAction;
class QToolButton;
class QWidget;

// kezActionListUpdate, run whenever the application's event loop is about to wait: cut,
// delete, copy, 复制文件名 (N3), 选择相同后缀 and 添加到标签 enabled exactly while something
// is selected; paste, the background menu's paste and paste as shortcut exactly while the
// clipboard holds files; rename while something is selected; then the view menu's check of
// the list's style. It sets the buttons and menu items, never the actions, and leaves
// properties and navigation alone. Controls are found by object name once, when made; the
// background menu's paste item can be handed in later. User-interface thread only.
class ActionListUpdate : public QObject {
    Q_OBJECT
public:
    ActionListUpdate(QWidget *window, FileListView *list, std::function<void()> checkViewItem,
                     QObject *parent = nullptr);

    void setBackgroundPasteItem(QAction *item) { menuPaste_ = item; }
    // One whole pass.
    void kezActionListUpdate();

private:
    QPointer<FileListView> list_;
    std::function<void()> checkViewItem_;
    QPointer<QToolButton> cut_, del_, copy_, paste_, pasteAsLink_, rename_;
    QPointer<QAction> copyNames_, fileExt_, addTab_, menuPaste_;
};
