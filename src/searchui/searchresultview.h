// SearchResultView: the search window's result list "kezlistviewfind" in seven view styles.
#pragma once

#include "core/viewcode.h"
#include "filelist/filework.h"
#include "platform/shellitem.h"
#include "platform/usermessage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DetailsTable;
class FileListDelegate;
class QAbstractItemView;
class QActionGroup;
class QHeaderView;
class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedLayout;
class SearchResultModel;

// Shows the hits of a search (SearchResultModel) in the file list's seven view styles with
// its delegate: a table with fixed row heights for the details styles and a batched wrapping
// flow for the others, so a million rows never block the window. The header is shown in
// every style; sorting by a column is offered only while no search runs. Double-clicking
// opens a file with the desktop's application and asks for a folder to be opened in the main
// window's list (openFolderRequested). The pop-up menu "kezmenufind" carries the submenu
// "查看方式"; over an item the item menu comes first (ResultItemMenu). UI thread only.
class SearchResultView : public QWidget {
    Q_OBJECT
public:
    explicit SearchResultView(QWidget *parent = nullptr);
    ~SearchResultView() override;

    SearchResultModel *model() const { return model_; }
    QAbstractItemView *currentItemView() const;
    QItemSelectionModel *selectionModel() const { return selection_; }
    QMenu *popupMenu() const { return popup_; }

    void setView(xz::ListViewStyle style);
    xz::ListViewStyle view() const { return style_; }
    // Column sorting by header clicks (off while a search runs).
    void setSortingEnabled(bool enabled);
    bool isSortingEnabled() const { return sortingEnabled_; }

    // Selected rows in row order.
    QList<int> selectedRows() const;
    // Opens the item of a row as a double-click does; false when nothing could be opened.
    bool openRow(int row);

    // The file operations that delete and rename hits where they were found; without them
    // the item menu leaves 删除 and 重命名 off.
    void setFileWork(FileWork *work) { fileWork_ = work; }
    FileWork *fileWork() const { return fileWork_; }
    // Where the item menu reports refusals and failures (a balloon of the main window).
    void setMessageSink(UserMessageSink sink) { showMessage_ = std::move(sink); }
    void showMessage(const QString &text, UserMessage::Kind infoType) const {
        if (showMessage_)
            showMessage_(text, infoType);
    }
    // Stand-ins for the question box and the name prompt of the item menu (tests); unset,
    // the menu asks with a message box and an input dialog.
    using Confirmer = std::function<bool(const QString &question)>;
    using RenamePrompt = std::function<QString(const QString &oldName)>;
    void setConfirmer(Confirmer confirmer) { confirmer_ = std::move(confirmer); }
    void setRenamePrompt(RenamePrompt prompt) { renamePrompt_ = std::move(prompt); }
    const Confirmer &confirmer() const { return confirmer_; }
    const RenamePrompt &renamePrompt() const { return renamePrompt_; }

signals:
    // `selectName`: the native name of the item to select and show there; empty for none.
    void openFolderRequested(const ShellItem &folder, const QByteArray &selectName);

private:
    void shareModelAndSelection(QAbstractItemView *view);
    void attachModel(QAbstractItemView *view);
    void detachModel(QAbstractItemView *view);
    void configureListView();
    void configureDetailsView();
    void buildPopupMenu();
    void showContextMenu(QAbstractItemView *view, const QPoint &position);
    void onHeaderClicked(int section);

    SearchResultModel *model_;
    QItemSelectionModel *selection_;
    FileListDelegate *delegate_;
    QStackedLayout *stack_;
    QWidget *listPage_;
    QHeaderView *listHeader_;
    QListView *listView_;
    DetailsTable *detailsView_;
    QMenu *popup_ = nullptr;
    QMenu *viewMenu_ = nullptr;
    QActionGroup *viewGroup_ = nullptr;
    xz::ListViewStyle style_ = xz::ListViewStyle::Report;
    bool sortingEnabled_ = false;
    QPointer<FileWork> fileWork_;
    UserMessageSink showMessage_;
    Confirmer confirmer_;
    RenamePrompt renamePrompt_;
};
