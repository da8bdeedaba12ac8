// SkinPalette: the colours of a skin, its file format, hue rotation and the style sheet.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

// One skin's colours. The built-in skin is compiled in; further skins are "<name>.kezskin"
// files (UTF-8 INI, section [Skin], one "Key=#rrggbb" line per colour, keys as the members
// below with a capital first letter, plus "Radius=<pixels>"); a key a file leaves out keeps
// the built-in skin's value. hueRotated() turns every coloured entry round the colour
// wheel, leaving greys grey. Value type, any thread.
struct SkinPalette {
    QColor window;          // window and bar backgrounds
    QColor windowText;      // text on them
    QColor base;            // lists, menus, edit boxes
    QColor alternateBase;   // alternate rows
    QColor text;            // text in lists and edit boxes
    QColor button;          // push buttons
    QColor buttonText;      // their text
    QColor highlight;       // selected menu items and text
    QColor highlightedText; // text on the highlight
    QColor panelTop;        // tool bar, menu bar and header gradient, top
    QColor panelBottom;     // ... and bottom
    QColor accent;          // hover frames, focus frames, scroll bar handles under the mouse
    QColor border;          // frames and separators
    QColor editBackground;  // the active edit colour (address box background)
    QColor editText;        // the active edit font colour
    int radius = 4;         // corner radius of buttons and edit boxes

    static SkinPalette builtIn();
    // Reads a skin file; nullopt when it is missing or has no [Skin] section.
    static std::optional<SkinPalette> fromFile(const QString &path);

    SkinPalette hueRotated(int degrees) const;
    QPalette toPalette() const;
    QString styleSheet() const;
};
