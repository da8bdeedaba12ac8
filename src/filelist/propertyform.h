// PropertyForm: the caption/value rows of the properties dialogs.
#pragma once

#include <QString>

class QFormLayout;
class QLabel;
class QWidget;

// Rows of selectable, wrapping values under their captions, and reading a value back by its
// caption. User-interface thread only.
class PropertyForm {
public:
    static QLabel *addRow(QFormLayout *form, QWidget *owner, const QString &caption,
                          const QString &text);
    // The value shown under `caption`; empty when there is no such row.
    static QString rowText(const QFormLayout *form, const QString &caption);
};
