// FolderCompletion: the worker listing of subfolders and the generation check of its answer.
#include "navigation/foldercompletion.h"

#include "core/folderreader.h"
#include "platform/displayname.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>
#include <QtConcurrent/QtConcurrentRun>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

FolderCompletion::FolderCompletion(QLineEdit *edit)
    : QObject(edit), m_edit(edit), m_completer(new QCompleter(this)),
      m_model(new QStringListModel(this)) {
    m_completer->setModel(m_model);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    edit->setCompleter(m_completer);
    // textEdited fires only for the user's edits, not for setText, so text set by code starts no
    // listing.
    connect(edit, &QLineEdit::textEdited, this, &FolderCompletion::onTextEdited);
}

QString FolderCompletion::parentPart(const QString &text) {
    if (!text.startsWith(QLatin1Char('/')))
        return {};
    // "/usr" gives lastIndexOf 0 and so "/"; a relative text such as "a/b" gives an empty parent,
    // and no listing starts.
    return text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringList FolderCompletion::listSubfolders(const QString &parent) {
    QStringList folders;
    const QByteArray path = QFile::encodeName(parent);
    // The typed folder may itself be a link to a folder: followed, as the address box does.
    FolderReader reader(AT_FDCWD, path.constData(), FolderReader::Link::Follow);
    FolderReader::Entry entry;
    while (reader.next(entry)) {
        bool folder = entry.type == DT_DIR;
        // DT_UNKNOWN comes from file systems that report no type; fstatat with flags 0 follows a
        // link, so a link is offered only when its target is a folder.
        if (entry.type == DT_UNKNOWN || entry.type == DT_LNK) {
            // A link to a folder is offered: it opens as the folder it points to.
            struct stat info {};
            folder =
                ::fstatat(reader.fd(), entry.name.data(), &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (!folder)
            continue;
        const QByteArray name(entry.name.data(), qsizetype(entry.name.size()));
        folders << parent + DisplayName::plainText(name) + QLatin1Char('/');
        // The cap is applied before sorting, so a large folder offers the first kMaxOffered
        // entries in read order, not the alphabetically first.
        if (folders.size() >= kMaxOffered)
            break;
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

void FolderCompletion::onTextEdited(const QString &text) {
    const QString parent = parentPart(text);
    // Typing within the same folder keeps the current list; the completer filters it by prefix.
    if (parent == m_parent)
        return;
    m_parent = parent;
    const quint64 generation = ++m_generation;
    // Emptied at once so the previous folder's names are not offered while the worker lists the
    // new one.
    m_model->setStringList({});
    if (parent.isEmpty())
        return;
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        accept(generation, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&FolderCompletion::listSubfolders, parent));
}

void FolderCompletion::accept(quint64 generation, const QStringList &folders) {
    // For example, "/a/" is typed (generation 1), then "/b/" (generation 2); when 1's answer
    // arrives late, 1 != 2 and it is dropped.
    if (generation != m_generation)
        return; // typed on since: the answer is for another folder
    m_model->setStringList(folders);
    if (m_edit->hasFocus() && !folders.isEmpty()) {
        // The prefix is the whole typed text, matching the full paths held in the model.
        m_completer->setCompletionPrefix(m_edit->text());
        m_completer->complete();
    }
    // Emitted even when the list is empty or the edit has no focus.
    emit filled();
}
