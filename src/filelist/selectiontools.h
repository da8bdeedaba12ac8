// SelectionTools: select all, invert, select the same type, copy the selected names.
#pragma once

#include "platform/usermessage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FileListView;

// The selection and name tools of the main menu on the file list. Selection changes are
// applied to the selection model as one batch of row ranges, so a million items change in
// one selection-change signal. F11 and the name copies need something selected and say so
// otherwise. The name copies put the names as the list decodes them on the clipboard as text
// and the files' real bytes as text/uri-list. User-interface thread only.
class SelectionTools : public QObject {
    Q_OBJECT
public:
    SelectionTools(FileListView *list, UserMessageSink showMessage, QObject *parent = nullptr);

    void kezmenuselallClick();
    void kezmenuselallelseClick();
    void kezmenufileextClick();
    void kezmenucopycaptionClick();
    void kezmenucopycaptionwithpathClick();

    // The clipboard text of the two copy commands (names or paths joined by ",", without
    // double quotes).
    static QString joinedNames(const QStringList &names);

private:
    bool warnWhenNothingSelected();

    QPointer<FileListView> list_;
    UserMessageSink showMessage_;
};
