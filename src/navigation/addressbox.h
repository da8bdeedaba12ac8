// AddressBox: the read-only address box ("kezcombobox") whose drop-down is a folder tree.
#pragma once

#include "platform/shellitem.h"

#include <QComboBox>

class FolderTree;
class FolderCompletion;
class FolderTreeModel;
class QFrame;
class QLineEdit;

// Shows the current folder: its full path (for a folder inside the trash 回收站/<original
// name>/...), or for a volume root its display name, five blanks and an info tip with the
// free and total space. The drop-down is a tree of folders (kPopupRows rows high) opened on the
// current folder, and choosing a folder there emits folderChosen. A click on the text, or
// startEditing(), lays an edit box over it holding the current path, selected, with
// completion of folder names (FolderCompletion); Enter emits pathEntered with the path's bytes
// (the current folder's own bytes when the text was left as it was, so names that are not
// UTF-8 still lead back), Esc or leaving the box returns to the drop-down unchanged.
// User-interface thread only.
class AddressBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kPopupRows = 18;

    AddressBox(FolderTreeModel *model, QWidget *parent = nullptr);

    // Shows the folder's path (the text the box puts there itself).
    void setCurrentFolder(const ShellItem &folder);
    ShellItem currentFolder() const { return m_folder; }
    // Replaces the text for display only (the volume-root form).
    void setDisplayText(const QString &text);
    QString displayText() const { return itemText(0); }

    // The text shown for a volume root: display name, five blanks, info tip.
    static QString volumeRootText(const ShellItem &folder);
    static QString pathText(const ShellItem &folder);

    void showPopup() override;
    void hidePopup() override;
    bool isPopupVisible() const;
    FolderTree *popupTree() const { return m_tree; }

    // The edit mode.
    void startEditing();
    void finishEditing();
    bool isEditing() const;
    QLineEdit *pathEdit() const { return m_edit; }
    FolderCompletion *completion() const { return m_completion; }

    // The bytes of a typed path: "~" and "~/..." are the home folder, file:// URLs give their
    // percent-decoded bytes; `shownText` and `shownPath` are the text the edit started with
    // and the path it showed, whose bytes an edit keeps where the text was left alone. Empty
    // for a relative path, another kind of URL or one holding a NUL.
    static QByteArray typedPathBytes(const QString &typed, const QString &shownText,
                                     const QByteArray &shownPath);

signals:
    void folderChosen(const ShellItem &folder);
    // Enter in the edit box on a text that is not the current folder's; `typed` is the text.
    void pathEntered(const QByteArray &path, const QString &typed);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShellItem m_folder;
    QFrame *m_popup = nullptr;
    FolderTree *m_tree = nullptr;
    QLineEdit *m_edit = nullptr;
    FolderCompletion *m_completion = nullptr;
    QString m_editStartText; // what the edit box held when editing began

    void placeEdit();
    void enterPressed();
};
