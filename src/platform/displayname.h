// DisplayName: file-name bytes turned into the text shown to the user.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Names are bytes; only what is shown is decoded. Valid UTF-8 is shown as it is, with
// control characters drawn visibly (a newline as ↵, a tab as →, others as \xNN) so the name
// stays on one line. Other bytes are shown decoded as GB18030 when that decodes cleanly (names from
// older Chinese systems), else with \xNN escapes for the bytes that are not UTF-8; both carry a
// mark after the name so the user can tell. Thread-safe, no state.
class DisplayName {
public:
    static constexpr const char *kGb18030Mark = " [GB18030]";
    static constexpr const char *kEscapedMark = " [非UTF-8]";

    // One run of a name's bytes and the text it is shown as: a character, or one \xNN escape.
    struct Piece {
        QByteArray bytes;
        QString text;
    };

    static QString fromBytes(const QByteArray &name);
    // A whole path for display: each component shown as fromBytes() shows it.
    static QString fromPath(const QByteArray &path);
    // The shown text without the mark: what an edit box starts with and what is copied as text.
    static QString plainText(const QByteArray &name);
    static QString plainPath(const QByteArray &path);
    // The name cut into the runs its plain text is made of, in order; the pieces' bytes joined
    // give the name, their texts joined give plainText().
    static QList<Piece> pieces(const QByteArray &name);
    // The name without its last ".extension"; names whose only dot is the first character
    // keep it (".bashrc"), as does a name ending in a dot.
    static QByteArray withoutExtension(const QByteArray &name);
};
