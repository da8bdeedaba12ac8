// FileCommands: the file commands on the list's selection (copy, cut, paste, delete, ...).
#pragma once

#include "platform/fileclipboard.h"
#include "platform/shellitem.h"
#include "platform/usermessage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FileListView;
class FileWork;
class InPlaceRename;
class QAbstractItemView;
class QAction;
class QWidget;
class TrashCommands;

// The everyday commands of the main window on the file list: the six actions (复制, 剪切,
// 粘贴, 粘贴为快捷方式, 删除, 属性) with their first-item checks and refusal balloons, 撤销,
// 打开命令行, and the list's own keys, which run the list operations directly without those
// checks: Delete, Shift+Delete, Ctrl+C/X/V, Ctrl+Insert, Shift+Insert, F2, Enter, Backspace,
// Alt+Up/Left/Right. The file work itself goes to FileWork; an existing item is never
// replaced without the user's answer, which FileWork asks for.
// Actions, buttons and menu items are found in the window by object name. User-interface
// thread only.
class FileCommands : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget *window = nullptr; // holds the actions and menu items by object name
        FileListView *list = nullptr;
        FileWork *work = nullptr;
        UserMessageSink showMessage;
        // A yes/no question; true for yes. Default: a question box over the window.
        std::function<bool(const QString &question)> confirm;
        // Opens the properties of the selected items (one or several). Default: nothing.
        std::function<void(const QList<ShellItem> &items)> showProperties;
        // The first selected node of the folder tree (invalid when none).
        std::function<ShellItem()> treeSelection;
        // Starts the terminal in a folder (native path). Default: the user's terminal.
        std::function<bool(const QByteArray &folder)> startTerminal;
    };

    explicit FileCommands(const Parts &parts, QObject *parent = nullptr);

    // The action handlers, with the checks of the tool buttons.
    void kezactcopyExecute();
    void kezactcutExecute();
    void kezactpasteExecute();
    void kezactpasteaslinkExecute();
    void kezactdelExecute();
    void kezactinfoExecute();
    void kezmenucmdClick();
    void kezmenuundoClick();

    // The list's operations (no checks).
    void copyToClipboard();
    void cutToClipboard();
    // Pastes the clipboard's files into `folder` (the shown folder when invalid).
    void pasteFromClipboard(const ShellItem &folder = ShellItem());
    void pasteAsShortcut(const ShellItem &folder = ShellItem());
    // Moves the selected items to the trash after the confirmation (permanent, or in 回收站:
    // deletes them for good after its own confirmation); nothing when one of them may not be
    // deleted.
    void selectedFilesDelete(bool permanent);
    // In-place rename of the focused item (F2).
    void beginRename();
    // Opens the terminal in `folder` when it is a file-system folder.
    bool openTerminalIn(const ShellItem &folder);

    // Replace the question box, the properties window or the terminal (tests, embedding).
    void setConfirm(std::function<bool(const QString &)> confirm) { parts_.confirm = confirm; }
    void setShowProperties(std::function<void(const QList<ShellItem> &)> show) {
        parts_.showProperties = show;
    }
    void setStartTerminal(std::function<bool(const QByteArray &)> start) {
        parts_.startTerminal = start;
    }

    InPlaceRename *inPlaceRename() const { return rename_; }
    // 还原, 还原到… and 清空回收站 on the list's selection while it shows 回收站.
    TrashCommands *trashCommands() const { return trash_; }
    FileWork *work() const { return parts_.work; }
    const Parts &parts() const { return parts_; }

    // Handles one key of the list; true when it was one of the list's commands.
    bool handleListKey(int key, Qt::KeyboardModifiers modifiers);

    // Moves `items` to the trash through `work` once `ask` agrees to the confirmation. Items
    // whose volume has no usable trash are named in that one question and deleted for good on
    // its yes. Only an item whose trash vanished while the job ran brings a second question,
    // after the job, and only while `guard` and `work` exist.
    // False when nothing was started (refused at the confirmation, or nothing to do).
    static bool trashAfterConfirmation(FileWork *work, const QList<ShellItem> &items,
                                       QObject *guard, std::function<bool(const QString &)> ask);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindActions();
    void bind(const char *name, std::function<void()> handler);
    void triggerAction(const char *name);
    void updateUndoItem();
    QList<QByteArray> selectedPaths() const;
    QByteArray pasteTarget(const ShellItem &folder) const;
    // Tells the user and returns true when a pasted path names no item.
    bool refusePastedNames(const FileClipboard::Contents &contents) const;
    void trashItems(const QList<ShellItem> &items);
    void deleteItems(const QList<ShellItem> &items);
    bool ask(const QString &question) const;
    void showMessage(const QString &text, UserMessage::Kind kind) const;

    Parts parts_;
    QPointer<FileListView> list_;
    InPlaceRename *rename_ = nullptr;
    TrashCommands *trash_ = nullptr;
};
