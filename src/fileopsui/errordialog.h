// ErrorDialog: asks what to do after an item could not be copied, moved, deleted or made.
#pragma once

#include "fileops/jobquestions.h"

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// Names the item and the system's reason in Chinese and offers 重试 / 跳过 / 全部跳过 / 取消;
// for a name the target refuses also 重命名 with an editable name. Closing the window counts
// as 取消. Show it with open(); answered() is emitted exactly once.
// User-interface thread only.
class ErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ErrorDialog(const fileops::ErrorQuestion &question, QWidget *parent = nullptr);

    const fileops::ErrorQuestion &question() const { return question_; }
    // Presses the button of a choice, as a click would (disabled choices do nothing).
    void choose(fileops::ErrorChoice choice);

signals:
    void answered(const fileops::ErrorAnswer &answer);

protected:
    void done(int result) override;

private:
    QPushButton *addChoiceButton(const QString &text, fileops::ErrorChoice choice,
                                 const char *name);

    fileops::ErrorQuestion question_;
    bool answered_ = false;
    fileops::ErrorAnswer answer_{fileops::ErrorChoice::Cancel, {}};
    QHBoxLayout *buttons_ = nullptr;
    QLineEdit *newName_ = nullptr;
};
