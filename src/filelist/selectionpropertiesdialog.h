// SelectionPropertiesDialog: the properties window of several items at once.
#pragma once

#include "platform/shellitem.h"

#include <QDialog>
#include <QList>

#include <atomic>
#include <memory>

class QFormLayout;
class QLabel;
class QThread;

// Shows what several selected items have in common: their number (files and folders), their
// type when all share one ("多种类型" otherwise), their folder when all lie in one ("多个位置"
// otherwise), and their total size with the number of files and folders inside, summed on a
// worker thread ("正在计算…" until then). Each count carries a generation: recount() cancels
// the walk in progress (atomic flag checked per entry) and the totals of an older walk are
// dropped. Modeless; deletes itself when closed, cancelling and waiting for its worker.
// User-interface thread only.
class SelectionPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectionPropertiesDialog(const QList<ShellItem> &items, QWidget *parent = nullptr);
    ~SelectionPropertiesDialog() override;

    // Opens a dialog for the items and returns it.
    static SelectionPropertiesDialog *open(const QList<ShellItem> &items, QWidget *parent);

    QList<ShellItem> items() const { return items_; }
    // The text of a row by its caption ("类型："); empty when the dialog has no such row.
    QString rowText(const QString &caption) const;
    bool isCounting() const { return counting_; }
    // Sums the items' sizes again (the walk in progress, if any, is cancelled).
    void recount();

signals:
    // After the totals of the newest walk arrived.
    void counted();

private:
    struct Totals {
        quint64 bytes = 0;
        quint64 files = 0;
        quint64 folders = 0;
    };
    QLabel *addRow(const QString &caption, const QString &text);
    void stopWorker();
    void showTotals(quint64 generation, const Totals &totals);
    // The sizes of `paths` and of everything below them; stops early when `cancel` is set.
    static Totals sum(const QList<QByteArray> &paths, const std::atomic<bool> &cancel);

    QList<ShellItem> items_;
    QFormLayout *form_;
    QLabel *sizeLabel_ = nullptr;
    QLabel *countLabel_ = nullptr;
    quint64 generation_ = 0;
    bool counting_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QThread *worker_ = nullptr;
};
