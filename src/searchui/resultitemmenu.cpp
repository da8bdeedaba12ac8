// ResultItemMenu: open, containing folder, clipboard and properties of result items.
#include "searchui/resultitemmenu.h"

#include "filelist/listrules.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

namespace {

// Several items opened at once start one application each; more than this is surely a slip.
constexpr int kOpenAtOnceLimit = 16;

QString timeText(const QDateTime &time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

} // namespace

ResultItemMenu::ResultItemMenu(SearchResultView *view, QWidget *parent)
    : QMenu(parent), view_(view) {
    setObjectName(QStringLiteral("kezmenufinditem"));
    const QList<int> rows = view_->selectedRows();
    const bool any = !rows.isEmpty();
    auto add = [this](const char *name, const QString &caption, bool enabled, auto slot) {
        QAction *action = addAction(caption, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        return action;
    };
    add("kezfindopen", QStringLiteral("打开"), any && rows.size() <= kOpenAtOnceLimit,
        &ResultItemMenu::openSelected);
    add("kezfindopenfolder", QStringLiteral("打开所在文件夹"), any,
        &ResultItemMenu::openContainingFolder);
    addSeparator();
    add("kezfindcut", QStringLiteral("剪切"), any, [this] { putOnClipboard(true); });
    add("kezfindcopy", QStringLiteral("复制"), any, [this] { putOnClipboard(false); });
    addSeparator();
    // Without the program's file operations these would have to delete or rename in place
    // with no undo and no conflict question; they stay off rather than risk an item.
    add("kezfinddelete", QStringLiteral("删除"), false, [] {});
    add("kezfindrename", QStringLiteral("重命名"), false, [] {});
    addSeparator();
    add("kezfindproperties", QStringLiteral("属性"), any, &ResultItemMenu::showProperties);
}

QList<QByteArray> ResultItemMenu::selectedPaths() const {
    QList<QByteArray> paths;
    for (int row : view_->selectedRows())
        paths.append(view_->model()->pathAt(row));
    return paths;
}

void ResultItemMenu::openSelected() {
    for (int row : view_->selectedRows())
        view_->openRow(row);
}

void ResultItemMenu::openContainingFolder() {
    const QList<int> rows = view_->selectedRows();
    if (rows.isEmpty())
        return;
    const ShellItem folder = ShellItem::fromPath(view_->model()->folderAt(rows.first()));
    if (folder.exists())
        emit view_->openFolderRequested(folder);
}

QMimeData *ResultItemMenu::clipboardData(const QList<QByteArray> &paths, bool cut) {
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    QStringList plain;
    for (const QByteArray &path : paths) {
        // Percent-encoding the bytes keeps names that are not UTF-8 exact.
        const QUrl url(QStringLiteral("file://") +
                       QString::fromLatin1(path.toPercentEncoding("/")));
        urls.append(url);
        gnome += '\n' + url.toEncoded();
        plain.append(QFile::decodeName(path));
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setData(QStringLiteral("application/x-kde-cutselection"), cut ? "1" : "0");
    data->setText(plain.join('\n'));
    return data;
}

void ResultItemMenu::putOnClipboard(bool cut) {
    const QList<QByteArray> paths = selectedPaths();
    if (!paths.isEmpty())
        QApplication::clipboard()->setMimeData(clipboardData(paths, cut));
}

void ResultItemMenu::showProperties() {
    const QList<int> rows = view_->selectedRows();
    if (rows.isEmpty())
        return;
    const ShellItem item = view_->model()->itemAt(rows.first()).refreshed();
    if (!item.exists())
        return;
    auto *dialog = new QDialog(view_->window());
    dialog->setObjectName(QStringLiteral("kezfindpropertiesdialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(item.displayName() + QStringLiteral(" 属性"));
    auto *form = new QFormLayout(dialog);
    const QLocale locale;
    auto row = [&](const QString &caption, const QString &value) {
        auto *label = new QLabel(value, dialog);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
    };
    row(QStringLiteral("名称："), item.displayName());
    row(QStringLiteral("类型："), item.typeText());
    row(QStringLiteral("位置："), QFile::decodeName(item.folderPath()));
    if (!item.isFolder())
        row(QStringLiteral("大小："),
            QStringLiteral("%1 (%2 字节)")
                .arg(listrules::formatSize(item.size(), 2), locale.toString(item.size())));
    row(QStringLiteral("创建时间："), timeText(item.created()));
    row(QStringLiteral("修改时间："), timeText(item.modified()));
    row(QStringLiteral("访问时间："), timeText(item.accessed()));
    if (item.isSymLink())
        row(QStringLiteral("链接目标："), QFile::decodeName(item.linkTarget()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    form->addRow(buttons);
    dialog->show();
}
