// ResultItemMenu: the pop-up menu over items of the search window's result list.
#pragma once

#include <QList>
#include <QMenu>

class QMimeData;
class SearchResultView;

// Commands on the selected hits where they were found: 打开, 打开所在文件夹, 剪切, 复制, 删除,
// 重命名, 属性. Copy and cut put the items on the clipboard in the formats other file
// managers paste (URI list, the GNOME and KDE cut/copy markers, plain paths). Delete moves
// the items to the trash after a question and rename asks for the new name; both run
// through the view's FileWork (so a taken name is refused, never replaced) and are off
// without one. Built for one pop-up on the UI thread.
class ResultItemMenu : public QMenu {
    Q_OBJECT
public:
    ResultItemMenu(SearchResultView *view, QWidget *parent = nullptr);

    // Clipboard data for native paths; `cut` marks them to be moved by the paste.
    static QMimeData *clipboardData(const QList<QByteArray> &paths, bool cut);

private:
    void openSelected();
    void openContainingFolder();
    void putOnClipboard(bool cut);
    void showProperties();
    void trashSelected();
    void renameSelected();
    static bool confirm(SearchResultView *view, const QString &question);
    static QString askNewName(QWidget *parent, const QString &oldName, bool isFolder);
    QList<QByteArray> selectedPaths() const;

    SearchResultView *view_;
};
