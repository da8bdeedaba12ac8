// ErrorDialog: layout of the reason and the answer buttons.
#include "fileopsui/errordialog.h"

#include "fileopsui/itemfacts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using fileops::ErrorChoice;

// The question is kept as a copy, because choose() reads canRetry from it.
ErrorDialog::ErrorDialog(const fileops::ErrorQuestion &question, QWidget *parent)
    : QDialog(parent), question_(question) {
    setObjectName(QStringLiteral("kezerrordialog"));
    const QString verb = QString::fromUtf8(fileops::operationText(question.operation));
    setWindowTitle(QStringLiteral("%1时出错").arg(verb));
    const QByteArray path = QByteArray::fromStdString(question.path);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    const int iconPx = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconPx));
    icon->setAlignment(Qt::AlignTop);
    head->addWidget(icon);
    auto *text = new QVBoxLayout;
    auto *what = new QLabel(
        QStringLiteral("<b>无法%1“%2”</b>").arg(verb, opstext::lastComponent(path).toHtmlEscaped()),
        this);
    what->setObjectName(QStringLiteral("what"));
    what->setWordWrap(true);
    text->addWidget(what);
    auto *reason = new QLabel(QString::fromStdString(question.message), this);
    reason->setObjectName(QStringLiteral("reason"));
    reason->setWordWrap(true);
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(reason);
    // Shows the folder holding the item, so the item is placed without its full path in the
    // headline.
    auto *where = new QLabel(QStringLiteral("位置：%1").arg(opstext::folderOf(path)), this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(where);
    // The rename row exists only when renaming is offered; otherwise newName_ stays null, which
    // choose() checks.
    if (question.canRename) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("新名称："), this));
        // The field starts with the suggested name from the job, shown as a display path.
        newName_ = new QLineEdit(
            opstext::displayPath(QByteArray::fromStdString(question.suggestedName)), this);
        newName_->setObjectName(QStringLiteral("newname"));
        row->addWidget(newName_, 1);
        text->addLayout(row);
    }
    head->addLayout(text, 1);
    layout->addLayout(head);

    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    // The default is 重命名 when offered, else 重试 when allowed, else 跳过; neither 全部跳过 nor 取消 is ever
    // the default.
    QPushButton *first = nullptr;
    if (question.canRename)
        first = addChoiceButton(QStringLiteral("重命名"), ErrorChoice::Rename, "rename");
    QPushButton *retry = addChoiceButton(QStringLiteral("重试"), ErrorChoice::Retry, "retry");
    // 重试 is always shown, but greyed out when the job cannot retry this item.
    retry->setEnabled(question.canRetry);
    QPushButton *skip = addChoiceButton(QStringLiteral("跳过"), ErrorChoice::Skip, "skip");
    if (question.canSkipAll)
        addChoiceButton(QStringLiteral("全部跳过"), ErrorChoice::SkipAll, "skipall");
    addChoiceButton(QStringLiteral("取消"), ErrorChoice::Cancel, "cancel");
    if (!first)
        first = question.canRetry ? retry : skip;
    first->setDefault(true);
    first->setFocus();
    layout->addLayout(buttons_);
    setMinimumWidth(460);
}

QPushButton *ErrorDialog::addChoiceButton(const QString &text, ErrorChoice choice,
                                          const char *name) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
    buttons_->addWidget(button);
    return button;
}

void ErrorDialog::choose(ErrorChoice choice) {
    // A disabled retry, or a rename without a name field, returns without closing, as a click on a
    // disabled button would.
    if ((choice == ErrorChoice::Retry && !question_.canRetry) ||
        (choice == ErrorChoice::Rename && !newName_))
        return;
    answer_.choice = choice;
    if (choice == ErrorChoice::Rename) {
        // The name is trimmed and must be non-empty with no slash: " x " becomes "x", while "a/b"
        // keeps the dialog open. It is stored as UTF-8.
        const QString name = newName_->text().trimmed();
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return; // not a name: the dialog stays open
        answer_.newName = name.toStdString();
    }
    accept();
}

void ErrorDialog::done(int result) {
    // Any rejection replaces an answer set before with Cancel and an empty name.
    if (result != QDialog::Accepted)
        answer_ = {ErrorChoice::Cancel, {}};
    // answered_ makes the emission happen once even if done() runs again.
    const bool first = !answered_;
    answered_ = true;
    QDialog::done(result);
    if (first)
        emit answered(answer_);
}
