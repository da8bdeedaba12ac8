// EditedName: the common start and end of the old and new text mapped back onto the old bytes.
#include "platform/editedname.h"

#include "platform/displayname.h"

#include <algorithm>

QString EditedName::textOf(const QByteArray &name) {
    return DisplayName::plainText(name);
}

QByteArray EditedName::bytesOf(const QByteArray &original, const QString &edited) {
    const QList<DisplayName::Piece> pieces = DisplayName::pieces(original);
    QString text;
    for (const DisplayName::Piece &piece : pieces)
        text += piece.text;
    if (edited == text)
        return original;

    // The characters both texts share at the start and, after that, at the end.
    const qsizetype shorter = std::min(text.size(), edited.size());
    qsizetype prefix = 0;
    while (prefix < shorter && text[prefix] == edited[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           text[text.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;

    // Only whole pieces keep their bytes: a character or an escape cut by the edit counts as
    // edited.
    QByteArray front;
    qsizetype frontChars = 0;
    qsizetype first = 0;
    for (; first < pieces.size() && frontChars + pieces[first].text.size() <= prefix; ++first) {
        front += pieces[first].bytes;
        frontChars += pieces[first].text.size();
    }
    QByteArray back;
    qsizetype backChars = 0;
    for (qsizetype last = pieces.size() - 1;
         last >= first && backChars + pieces[last].text.size() <= suffix; --last) {
        back.prepend(pieces[last].bytes);
        backChars += pieces[last].text.size();
    }
    const QString middle = edited.mid(frontChars, edited.size() - frontChars - backChars);
    return front + middle.toUtf8() + back;
}
