// EditedName: the bytes of a file name after the user edited its shown text.
#pragma once

#include <QByteArray>
#include <QString>

// Names are bytes, edit boxes hold text. A rename starts the box with textOf() and turns what
// the user typed back into bytes with bytesOf(): what was left alone at the start and at the
// end keeps the original bytes, so a name in a legacy encoding that the user did not touch is
// not renamed, and one whose stem alone was retyped keeps its extension's bytes. Only the
// changed middle is encoded, as UTF-8. Thread-safe, no state.
class EditedName {
public:
    // The text an edit box starts with for a name: its shown text without the display mark.
    static QString textOf(const QByteArray &name);
    // The bytes for `edited`, the user's edit of textOf(original); the original bytes when the
    // text is unchanged.
    static QByteArray bytesOf(const QByteArray &original, const QString &edited);
};
