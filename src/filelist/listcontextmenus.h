// ListContextMenus: the file list's right-click menus, on its empty area and on its items.
#pragma once

#include "platform/shellitem.h"

#include <QObject>
#include <QPointer>

class FileCommands;
class FileListView;
class QMenu;
class QPoint;
class QWidget;

// On a right click in the list's empty area: the background menu, i.e. the entries of
// kezMenubackgroudViews (查看方式, 排列方式, 刷新, a separator, 粘贴, 属性) followed by 新建
// (文件夹, 空白文档 and the files of the templates folder) and 在终端中打开. A new item is
// selected and its name opened for editing once the list shows it
// (kezbackgroundcontextmenuNewItem).
// On a right click on an item: 打开, 打开方式 (the applications for its type), 剪切, 复制,
// 粘贴 (into a folder item), 粘贴为快捷方式, 删除, 重命名 (in place), 添加到标签 and
// 在终端中打开 (folders), 属性. Entries run the same commands as the tool buttons.
// In 回收站 the item menu begins with 还原 and 还原到…, and the background menu has 清空回收站.
// The menus are built anew for each click. User-interface thread only.
class ListContextMenus : public QObject {
    Q_OBJECT
public:
    // `window` holds kezMenubackgroudViews, the tool buttons and kezmenuaddtab1 by name.
    ListContextMenus(QWidget *window, FileListView *list, FileCommands *commands,
                     QObject *parent = nullptr);

    // The menus as a right click shows them (the caller owns them).
    QMenu *buildBackgroundMenu();
    QMenu *buildItemMenu(const ShellItem &item);
    // kezbackgroundcontextmenuNewItem's work: creates the item in the shown folder and opens
    // its name for editing. templatePath is used for kind FromTemplate.
    void createNewItem(int kind, const QByteArray &templatePath = QByteArray());

    // The templates folder's files (native paths), sorted by name.
    static QList<QByteArray> templateFiles();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMenuAt(QWidget *viewport, const QPoint &position);
    void addNewMenu(QMenu *menu);
    void addOpenWithMenu(QMenu *menu, const ShellItem &item);
    void addRestoreEntries(QMenu *menu);
    void pressButton(const char *name);

    QPointer<QWidget> window_;
    QPointer<FileListView> list_;
    FileCommands *commands_;
};
