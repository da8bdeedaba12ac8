// ResultItemMenu: the pop-up menu over items of the search window's result list.
#pragma once

#include <QList>
#include <QMenu>

class QMimeData;
class SearchResultView;

// Commands on the selected hits where they were found: 打开, 打开所在文件夹, 剪切, 复制, 删除,
// 重命名, 属性. Copy and cut put the items on the clipboard in the formats other file
// managers paste (URI list, the GNOME and KDE cut/copy markers, plain paths). Delete and
// rename stay disabled until the program's own file operations can run them (no item is ever
// replaced or lost by this menu). Built for one pop-up on the UI thread.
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
    QList<QByteArray> selectedPaths() const;

    SearchResultView *view_;
};
