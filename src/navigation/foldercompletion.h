// FolderCompletion: completion of folder names for a typed path, listed on a worker.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QCompleter;
class QLineEdit;
class QStringListModel;

// Offers the subfolders of the folder a typed path is in (the text up to its last '/') as
// completions of the line edit. The listing runs on the global thread pool, so a slow or hung
// mount never blocks typing; each request carries a generation and an answer that is not the
// latest one is dropped. Created and used on the user-interface thread; only listSubfolders
// runs on the worker.
class FolderCompletion : public QObject {
    Q_OBJECT
public:
    // Subfolders offered at most: a folder with more is not one anybody completes names in,
    // and the pop-up and its model stay quick.
    static constexpr int kMaxOffered = 2000;

    explicit FolderCompletion(QLineEdit *edit);

    QCompleter *completer() const { return m_completer; }
    QStringListModel *model() const { return m_model; }
    // The parent text whose subfolders the model holds (or will hold, once the worker answers).
    QString requestedParent() const { return m_parent; }

    // "/a/b/c" -> "/a/b/"; empty when the text holds no absolute folder part.
    static QString parentPart(const QString &text);
    // The full texts (parent + name + "/") of the subfolders of `parent`, sorted; run on a
    // worker.
    static QStringList listSubfolders(const QString &parent);

signals:
    // The model was filled with an answer for the current parent.
    void filled();

private:
    void onTextEdited(const QString &text);
    void accept(quint64 generation, const QStringList &folders);

    QLineEdit *m_edit;
    QCompleter *m_completer;
    QStringListModel *m_model;
    QString m_parent;
    quint64 m_generation = 0;
};
