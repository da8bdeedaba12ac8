// PropertyForm: adding and reading the properties dialogs' rows.
#include "filelist/propertyform.h"

#include <QFormLayout>
#include <QLabel>

namespace {
// Wide enough for a path or a size with its byte count before the value wraps.
constexpr int kValueMinWidth = 280;
} // namespace

QLabel *PropertyForm::addRow(QFormLayout *form, QWidget *owner, const QString &caption,
                             const QString &text) {
    auto *label = new QLabel(text, owner);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setMinimumWidth(kValueMinWidth);
    form->addRow(caption, label);
    return label;
}

QString PropertyForm::rowText(const QFormLayout *form, const QString &caption) {
    for (int row = 0; row < form->rowCount(); ++row) {
        auto *captionItem = form->itemAt(row, QFormLayout::LabelRole);
        auto *field = form->itemAt(row, QFormLayout::FieldRole);
        auto *captionLabel = captionItem ? qobject_cast<QLabel *>(captionItem->widget()) : nullptr;
        auto *fieldLabel = field ? qobject_cast<QLabel *>(field->widget()) : nullptr;
        if (captionLabel && fieldLabel && captionLabel->text() == caption)
            return fieldLabel->text();
    }
    return {};
}
