// ConflictDialog: layout of the two items and the answer buttons.
#include "fileopsui/conflictdialog.h"

#include "fileopsui/itemfacts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using fileops::ConflictChoice;

namespace {

// Size of the item icons beside the facts.
constexpr int kItemIconPx = 48;

// The text can be selected with the mouse, so names and folders can be copied out of the dialog.
QLabel *wrappedLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Whole seconds become milliseconds, and nanoseconds are cut down to whole milliseconds: 12 s with
// 345678901 ns gives 12345 ms.
QDateTime modifiedTime(const fileops::ItemInfo &item) {
    return QDateTime::fromMSecsSinceEpoch(item.mtimeSec * 1000 + item.mtimeNsec / 1000000);
}

// Compared as shown, to the second: times that read the same are equal, though the file
// systems keep fractions (or not) differently.
bool newer(const fileops::ItemInfo &a, const fileops::ItemInfo &b) {
    // With 10.9 s against 10.1 s neither side counts as newer; with 11.0 s against 10.9 s the
    // first does.
    return a.mtimeSec > b.mtimeSec;
}

} // namespace

// The question is kept as a copy, because choose() later reads canMerge from it.
ConflictDialog::ConflictDialog(const fileops::ConflictQuestion &question, QWidget *parent)
    : QDialog(parent), question_(question) {
    setObjectName(QStringLiteral("kezconflictdialog"));
    const QString verb = QString::fromUtf8(fileops::operationText(question.operation));
    setWindowTitle(QStringLiteral("%1时发生冲突").arg(verb));
    // Source and target share this name, so the target's last path part names both in the
    // headline.
    const QString name = opstext::lastComponent(QByteArray::fromStdString(question.target.path));
    const QString kind =
        question.target.isFolder ? QStringLiteral("文件夹") : QStringLiteral("文件");

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *warn = new QLabel(this);
    // The warning icon takes the style's message-box icon size, so it matches the style's standard
    // dialogs.
    const int iconPx = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    warn->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconPx));
    warn->setAlignment(Qt::AlignTop);
    head->addWidget(warn);
    // Only a folder clash that can be merged is asked about merging; every other clash asks about
    // replacing.
    const QString ask = question.canMerge
                            ? QStringLiteral("要把两个文件夹合并吗？其中同名的文件还会再询问。")
                            : QStringLiteral("要用%1的项目替换它吗？").arg(verb);
    // The name is escaped because the label is forced to rich text below; a name containing "<"
    // would otherwise be read as markup.
    auto *text = wrappedLabel(QStringLiteral("<b>目标文件夹中已有名为“%1”的%2。</b><br>%3")
                                  .arg(name.toHtmlEscaped(), kind, ask),
                              this);
    text->setObjectName(QStringLiteral("question"));
    text->setTextFormat(Qt::RichText);
    head->addWidget(text, 1);
    layout->addLayout(head);

    // Each pane gets the other item too, so it can mark which side is larger or newer.
    layout->addWidget(
        itemPane(QStringLiteral("要%1的项目").arg(verb), question.source, question.target));
    layout->addWidget(
        itemPane(QStringLiteral("目标中已有的项目"), question.target, question.source));

    applyToAll_ = new QCheckBox(
        QStringLiteral("对所有冲突执行此操作（此任务中以后的文件和文件夹都适用）"), this);
    applyToAll_->setObjectName(QStringLiteral("applytoall"));
    if (question.canMerge)
        applyToAll_->setToolTip(QStringLiteral("选择“合并”时，同名的文件仍会询问一次"));
    layout->addWidget(applyToAll_);

    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    // The default button (Enter) never destroys anything: merging asks again for each file
    // clash, keeping both loses nothing.
    QPushButton *first = nullptr;
    // When merging is offered its button comes first and becomes the default; otherwise 保留两者 takes
    // that place.
    if (question.canMerge)
        first = addChoiceButton(QStringLiteral("合并"), ConflictChoice::Merge, "merge");
    addChoiceButton(QStringLiteral("替换"), ConflictChoice::Replace, "replace");
    addChoiceButton(QStringLiteral("跳过"), ConflictChoice::Skip, "skip");
    QPushButton *keepBoth =
        addChoiceButton(QStringLiteral("保留两者"), ConflictChoice::KeepBoth, "keepboth");
    if (!first)
        first = keepBoth;
    // The tooltip is only set when the question carries the name a kept copy would get.
    if (!question.keepBothName.empty())
        keepBoth->setToolTip(
            QStringLiteral("新项目将命名为“%1”")
                .arg(opstext::displayPath(QByteArray::fromStdString(question.keepBothName))));
    addChoiceButton(QStringLiteral("取消"), ConflictChoice::Cancel, "cancel");
    // All buttons have autoDefault off, so Enter presses only this button, whichever button holds
    // the focus.
    first->setDefault(true);
    first->setFocus();
    layout->addLayout(buttons_);
    setMinimumWidth(540);
}

// Name, folder and icon come from ItemFacts read from disk now; size and time come from the
// question's ItemInfo.
QWidget *ConflictDialog::itemPane(const QString &caption, const fileops::ItemInfo &item,
                                  const fileops::ItemInfo &other) {
    const QByteArray path = QByteArray::fromStdString(item.path);
    const ItemFacts facts = ItemFacts::read(path);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    grid->setColumnStretch(2, 1);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(caption.toHtmlEscaped()), frame), 0,
                    0, 1, 3);
    auto *icon = new QLabel(frame);
    // The item's own icon is used when one was found; otherwise the style's folder or file icon.
    const QIcon shown = !facts.icon.isNull() ? facts.icon
                        : item.isFolder      ? style()->standardIcon(QStyle::SP_DirIcon)
                                             : style()->standardIcon(QStyle::SP_FileIcon);
    icon->setPixmap(shown.pixmap(kItemIconPx));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    icon->setMinimumWidth(kItemIconPx + 8);
    grid->addWidget(icon, 1, 0, 4, 1);

    // Folders show no size. "较大" is added only when both sides are files and this one is strictly
    // larger: 10 against 10 bytes marks neither side.
    QString size = item.isFolder ? QStringLiteral("文件夹")
                                 : opstext::sizeText(static_cast<qint64>(item.size));
    if (!item.isFolder && !other.isFolder && item.size > other.size)
        size += QStringLiteral("（较大）");
    QString time = opstext::timeText(modifiedTime(item));
    if (newer(item, other))
        time += QStringLiteral("（较新）");
    // Each row has a UTF-8 key text, the value, and an object name that lets the value label be
    // found by name.
    const struct {
        const char *key;
        QString value;
        const char *name;
    } rows[] = {{"名称：", facts.name, "name"},
                {"大小：", size, "size"},
                {"修改时间：", time, "time"},
                {"位置：", facts.folder, "folder"}};
    // Row 0 holds the caption; the icon spans rows 1 to 4 in column 0, beside the four fact rows.
    int row = 1;
    for (const auto &r : rows) {
        auto *key = new QLabel(QString::fromUtf8(r.key), frame);
        key->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(key, row, 1);
        auto *value = wrappedLabel(r.value, frame);
        value->setObjectName(QLatin1String(r.name));
        grid->addWidget(value, row, 2);
        ++row;
    }
    return frame;
}

QPushButton *ConflictDialog::addChoiceButton(const QString &text, ConflictChoice choice,
                                             const char *name) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    // Without this a focused button would take over the Enter key from the default chosen in the
    // constructor.
    button->setAutoDefault(false);
    // Clicks go through choose(), so buttons and programmatic choices pass the same checks.
    connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
    buttons_->addWidget(button);
    return button;
}

void ConflictDialog::choose(ConflictChoice choice) {
    // A Merge that was not offered is ignored and the dialog stays open.
    if (choice == ConflictChoice::Merge && !question_.canMerge)
        return;
    choice_ = choice;
    accept();
}

void ConflictDialog::setApplyToAll(bool on) {
    applyToAll_->setChecked(on);
}

// Every way of closing ends here: accept from choose() as well as reject from Escape or the close
// button.
void ConflictDialog::done(int result) {
    // Escape and the close button reject: that is 取消, whatever was pressed before.
    if (result != QDialog::Accepted)
        choice_ = ConflictChoice::Cancel;
    // answered_ guards against a second call of done(), so answered() is emitted only once.
    const bool first = !answered_;
    answered_ = true;
    // The base class hides the dialog and sets its result before answered() is emitted; the check
    // box is still a live child and can be read afterwards.
    QDialog::done(result);
    if (first)
        emit answered({choice_, applyToAll_->isChecked()});
}
