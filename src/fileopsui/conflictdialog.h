// ConflictDialog: asks what to do when an item of the same name already exists in the target.
#pragma once

#include "fileops/jobquestions.h"

#include <QDialog>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

// Shows the item being copied or moved beside the one already in the target (icon, name, size,
// modification time, folder) and offers 替换 / 跳过 / 保留两者 / 合并 (folders) / 取消 with
// "对所有冲突执行此操作". Closing the window counts as 取消. The dialog never runs its own event
// loop: show it with open() and take the answer from answered(), emitted exactly once.
// User-interface thread only.
class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConflictDialog(const fileops::ConflictQuestion &question, QWidget *parent = nullptr);

    const fileops::ConflictQuestion &question() const { return question_; }
    // Presses the button of a choice, as a click would (Merge only where offered).
    void choose(fileops::ConflictChoice choice);
    void setApplyToAll(bool on);

signals:
    void answered(const fileops::ConflictAnswer &answer);

protected:
    void done(int result) override;

private:
    QWidget *itemPane(const QString &caption, const fileops::ItemInfo &item,
                      const fileops::ItemInfo &other);
    QPushButton *addChoiceButton(const QString &text, fileops::ConflictChoice choice,
                                 const char *name);

    fileops::ConflictQuestion question_;
    bool answered_ = false;
    fileops::ConflictChoice choice_ = fileops::ConflictChoice::Cancel;
    QCheckBox *applyToAll_ = nullptr;
    QHBoxLayout *buttons_ = nullptr;
};
