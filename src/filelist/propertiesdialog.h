// PropertiesDialog: the properties window of one item.
#pragma once

#include "platform/shellitem.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QCheckBox;
class QFormLayout;
class QLabel;
class QThread;

// Shows one item's name, type, location, size (a folder's size and item counts summed on a
// worker thread, "正在计算…" until then), created/modified/accessed times, owner and group, the
// permission bits (the owner can change them here; each change is applied at once), a link's
// target, a volume's usage for volume roots, and the default application for files. Modeless;
// deletes itself when closed, cancelling and waiting for its worker (cancellation is checked
// per entry). User-interface thread only.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertiesDialog(const ShellItem &item, QWidget *parent = nullptr);
    ~PropertiesDialog() override;

    // Opens a dialog for the item and returns it.
    static PropertiesDialog *open(const ShellItem &item, QWidget *parent);

    ShellItem item() const { return item_; }
    // The text of a row by its caption ("类型："); empty when the dialog has no such row.
    QString rowText(const QString &caption) const;
    bool isCounting() const { return worker_ != nullptr && !counted_; }
    // The permission box of bit `mode` (S_IRUSR ...).
    QCheckBox *permissionBox(unsigned mode) const;

signals:
    // After a folder's totals arrived.
    void counted();

private:
    QLabel *addRow(const QString &caption, const QString &text);
    void addPermissions();
    void startCounting();
    void showTotals(quint64 bytes, quint64 files, quint64 folders);
    void applyPermission(unsigned mode, bool on);

    ShellItem item_;
    QFormLayout *form_;
    QLabel *sizeLabel_ = nullptr;
    QLabel *countLabel_ = nullptr;
    QList<QPair<unsigned, QCheckBox *>> permissions_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QThread *worker_ = nullptr;
    bool counted_ = false;
};
