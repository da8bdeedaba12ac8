// Tkezrenamef: the rename dialog with separate boxes for the name and the extension.
#pragma once

#include "platform/shellitem.h"
#include "platform/usermessage.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class FileListView;
class FileWork;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A small modeless dialog that renames the first selected item of the file list. The name
// box holds the name without its last extension (folders: the whole name), the extension box
// the extension, editable only after the check box is ticked; link files (.desktop) keep
// their extension and cannot change it. The boxes' text is mapped back onto the name's bytes
// (EditedName): an unchanged name is not renamed, untouched parts keep their bytes. OK checks
// the name as the in-place editor does (renamecheck): a refused name shows the same message
// and the dialog stays open with it; otherwise it renames through FileWork, which never
// replaces an item, and closes. Each rename command makes a new dialog (several may be open); it
// deletes itself when closed. The dialog renames the item it was opened for, even when the list's
// selection changed meanwhile. User-interface thread only.
class Tkezrenamef : public QDialog {
    Q_OBJECT
public:
    // kezactrenameExecute: refuses with a balloon when the first selected item may not be
    // renamed (no dialog); otherwise opens a dialog centred on `owner`. With extensions
    // hidden (`showExtensions` false) it warns and opens with the extension locked.
    static Tkezrenamef *kezactrenameExecute(FileListView *list, FileWork *work, bool showExtensions,
                                            const UserMessageSink &showMessage,
                                            QWidget *owner = nullptr);
    // The most recently created dialog (null once it closed).
    static Tkezrenamef *reference();

    QLineEdit *nameBox() const { return keznewnameedt_; }
    QLineEdit *extensionBox() const { return kezextedt_; }
    QCheckBox *extensionCheck() const { return kezckrenameext_; }
    QPushButton *okButton() const { return kezbtnok_; }
    QPushButton *cancelButton() const { return kezbtncancel_; }
    ShellItem item() const { return item_; }
    // The name OK hands to the rename.
    QString newName() const;

    // The two boxes' texts for an item: the name without its last extension and the
    // extension (dot included); folders keep the whole name.
    static QPair<QString, QString> splitName(const ShellItem &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tkezrenamef(FileListView *list, FileWork *work, UserMessageSink showMessage, QWidget *owner);
    void FormShow();
    void kezckrenameextClick();
    void kezbtnokClick();

    QPointer<FileListView> list_;
    FileWork *work_;
    UserMessageSink showMessage_;
    ShellItem item_;
    QLabel *sLabel1_;
    QLineEdit *keznewnameedt_;
    QCheckBox *kezckrenameext_;
    QLineEdit *kezextedt_;
    QPushButton *kezbtnok_;
    QPushButton *kezbtncancel_;
};
