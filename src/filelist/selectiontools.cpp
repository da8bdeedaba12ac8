// SelectionTools: batched selection changes and the name copies.
#include "filelist/selectiontools.h"

#include "core/kezstr.h"
#include "filelist/filecommands.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/listpresentationmodel.h"
#include "platform/displayname.h"
#include "platform/fileclipboard.h"

#include <QHash>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

namespace {

// Selects exactly the shown rows for which `wanted(proxyRow)` holds, as one batch of ranges.
template <typename Predicate> void selectRowsWhere(FileListView &list, Predicate wanted) {
    ListPresentationModel *rows = list.presentationModel();
    const int count = rows->rowCount();
    const int lastColumn = FileListModel::ColumnCount - 1;
    QItemSelection selection;
    int start = -1;
    for (int row = 0; row <= count; ++row) {
        const bool take = row < count && !rows->isGroupHeader(row) && wanted(row);
        if (take && start < 0)
            start = row;
        if (!take && start >= 0) {
            selection.append(
                QItemSelectionRange(rows->index(start, 0), rows->index(row - 1, lastColumn)));
            start = -1;
        }
    }
    // Cleared first: replacing a selection of many ranges by another one in one call makes
    // the selection model compare every old range with every new one (a minute for 50,000).
    QItemSelectionModel *model = list.selectionModel();
    if (model->hasSelection())
        model->clearSelection();
    model->select(selection, QItemSelectionModel::Select);
}

// The type text of an item, remembered per kind of name: the type of a file with an extension
// follows from the extension (and the execute and link bits), so a big folder asks the MIME
// database once per extension instead of once per item.
class TypeTexts {
public:
    QString of(const ShellItem &item) {
        const QByteArray name = item.nativeName();
        const qsizetype dot = name.lastIndexOf('.');
        if (item.isFolder() || dot <= 0)
            return item.typeText();
        const QByteArray key =
            name.mid(dot).toLower() + char('0' + item.isExecutable()) + char('0' + item.isLink());
        auto it = known_.constFind(key);
        if (it == known_.constEnd())
            it = known_.insert(key, item.typeText());
        return *it;
    }

private:
    QHash<QByteArray, QString> known_;
};

} // namespace

SelectionTools::SelectionTools(FileListView *list, UserMessageSink showMessage, QObject *parent)
    : QObject(parent), list_(list), showMessage_(std::move(showMessage)) {}

bool SelectionTools::warnWhenNothingSelected() {
    if (list_->selectionModel()->hasSelection())
        return false;
    if (showMessage_)
        showMessage_(QString::fromUtf8(kezstr(KezStr::SelectOneFirst)), UserMessage::Warning);
    return true;
}

void SelectionTools::kezmenuselallClick() {
    list_->selectAll();
}

void SelectionTools::kezmenuselallelseClick() {
    // The selected rows as a sorted bit per row: asking the selection model row by row costs
    // a walk over its ranges for every row.
    const int count = list_->presentationModel()->rowCount();
    std::vector<bool> selected(size_t(count), false);
    for (const QItemSelectionRange &range : list_->selectionModel()->selection())
        if (range.left() == 0)
            std::fill(selected.begin() + range.top(), selected.begin() + range.bottom() + 1, true);
    selectRowsWhere(*list_, [&](int row) { return !selected[size_t(row)]; });
}

void SelectionTools::kezmenufileextClick() {
    if (warnWhenNothingSelected())
        return;
    const QString reference = list_->firstSelectedItem().typeText();
    ListPresentationModel *rows = list_->presentationModel();
    FileListModel *items = list_->model();
    TypeTexts types;
    selectRowsWhere(*list_, [&](int row) {
        const QModelIndex source = rows->mapToSource(rows->index(row, 0));
        return source.isValid() && types.of(items->itemAt(source.row())) == reference;
    });
}

QString SelectionTools::joinedNames(const QStringList &names) {
    return names.join(',').remove('"');
}

void SelectionTools::kezmenucopycaptionClick() {
    if (warnWhenNothingSelected())
        return;
    QStringList names;
    QList<QByteArray> paths;
    for (const ShellItem &item : list_->selectedItems()) {
        names << (item.isFileSystem() ? DisplayName::plainText(item.nativeName())
                                      : item.displayName());
        if (item.isFileSystem())
            paths << item.nativePath();
    }
    FileClipboard::instance()->setText(joinedNames(names), paths);
}

void SelectionTools::kezmenucopycaptionwithpathClick() {
    if (warnWhenNothingSelected())
        return;
    QStringList texts;
    QList<QByteArray> paths;
    for (const ShellItem &item : list_->selectedItems()) {
        texts << (item.isFileSystem() ? DisplayName::plainPath(item.nativePath())
                                      : item.parsingName());
        if (item.isFileSystem())
            paths << item.nativePath();
    }
    FileClipboard::instance()->setText(joinedNames(texts), paths);
}
