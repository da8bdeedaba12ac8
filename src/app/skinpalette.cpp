// SkinPalette: built-in colours, the .kezskin reader and the style sheet built from a palette.
#include "app/skinpalette.h"

#include "core/settingsfile.h"

#include <QFile>

namespace {

constexpr const char *kSection = "Skin";
// Colours with less saturation than this are greys: rotating their hue would tint them.
constexpr int kGreySaturation = 12;

// Each entry pairs a file key with a pointer to a colour member, so one table drives both reading
// in fromFile() and turning in hueRotated(). radius is an int and is handled separately.
struct Entry {
    const char *key;
    QColor SkinPalette::*member;
};

// A colour member missing from this table is neither read from skin files nor turned by the hue
// offset.
const Entry kEntries[] = {
    {"Window", &SkinPalette::window},
    {"WindowText", &SkinPalette::windowText},
    {"Base", &SkinPalette::base},
    {"AlternateBase", &SkinPalette::alternateBase},
    {"Text", &SkinPalette::text},
    {"Button", &SkinPalette::button},
    {"ButtonText", &SkinPalette::buttonText},
    {"Highlight", &SkinPalette::highlight},
    {"HighlightedText", &SkinPalette::highlightedText},
    {"PanelTop", &SkinPalette::panelTop},
    {"PanelBottom", &SkinPalette::panelBottom},
    {"Accent", &SkinPalette::accent},
    {"Border", &SkinPalette::border},
    {"EditBackground", &SkinPalette::editBackground},
    {"EditText", &SkinPalette::editText},
};

// Leaves the colour as it is for a zero turn, for an achromatic colour (hue -1), or for saturation
// below kGreySaturation on the 0..255 scale. Otherwise the hue is turned, for example hue 210
// turned by 200 gives 410 % 360 = 50. Callers pass 0..359, so the sum stays below 720 and one
// modulo suffices. Saturation, value and alpha are kept, and the result is converted back to RGB.
QColor rotated(const QColor &color, int degrees) {
    const QColor hsv = color.toHsv();
    if (degrees == 0 || hsv.hsvHue() < 0 || hsv.hsvSaturation() < kGreySaturation)
        return color;
    return QColor::fromHsv((hsv.hsvHue() + degrees) % 360, hsv.hsvSaturation(), hsv.value(),
                           hsv.alpha())
        .toRgb();
}

// An opaque colour becomes "#rrggbb". Otherwise the alpha is written as its 0..255 integer, for
// example accent at alpha 40 gives "rgba(59,130,224,40)".
QString css(const QColor &c) {
    return c.alpha() == 255 ? c.name()
                            : QStringLiteral("rgba(%1,%2,%3,%4)")
                                  .arg(c.red())
                                  .arg(c.green())
                                  .arg(c.blue())
                                  .arg(c.alpha());
}

// Takes the colour by value and changes only that copy, so the palette member passed in stays
// opaque.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// The style sheet; every "@name@" is replaced by the palette's colour or number.
constexpr const char *kSheet = R"(
QMainWindow, QDialog { background: @window@; }
QMenuBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @panelTop@, stop:1 @panelBottom@);
    border-bottom: 1px solid @border@;
    color: @windowText@;
}
QMenuBar::item { padding: 3px 10px; background: transparent; border-radius: @radius@px; }
QMenuBar::item:selected { background: @accentSoft@; }
QMenuBar::item:pressed { background: @highlight@; color: @highlightedText@; }
QMenu { background: @base@; color: @text@; border: 1px solid @border@; padding: 4px 0px; }
QMenu::item { padding: 4px 28px 4px 26px; border: 1px solid transparent; }
QMenu::item:selected { background: @highlight@; color: @highlightedText@; }
QMenu::item:disabled { color: @disabledText@; }
QMenu::separator { height: 1px; background: @border@; margin: 4px 8px; }
QWidget#kezPanel {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @panelTop@, stop:1 @panelBottom@);
    border-bottom: 1px solid @border@;
}
QWidget#kezPanel QToolButton {
    border: 1px solid transparent; border-radius: @radius@px; background: transparent;
}
QWidget#kezPanel QToolButton:hover { border-color: @accent@; background: @accentSoft@; }
QWidget#kezPanel QToolButton:pressed { background: @accentPressed@; }
QWidget#kezPanel QToolButton:disabled { background: transparent; }
QWidget#kezPanel QToolButton[popupMode="1"] { padding-right: 14px; }
QWidget#kezPanel QToolButton::menu-button {
    border: none; border-left: 1px solid transparent; width: 14px; background: transparent;
}
QWidget#kezPanel QToolButton::menu-button:hover { border-left-color: @border@; }
QWidget#kezPanel QToolButton::menu-arrow { width: 8px; height: 8px; }
QWidget#kezpanel1 { background: @window@; border-bottom: 1px solid @border@; }
QStatusBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @panelBottom@, stop:1 @panelTop@);
    border-top: 1px solid @border@;
    color: @windowText@;
}
QStatusBar::item { border: none; }
QHeaderView::section {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @panelTop@, stop:1 @panelBottom@);
    color: @windowText@;
    border: none;
    border-right: 1px solid @border@;
    border-bottom: 1px solid @border@;
    padding: 3px 6px;
}
QHeaderView::section:hover { background: @accentSoft@; }
QTabWidget::pane { border: 1px solid @border@; top: -1px; background: @base@; }
QTabBar::tab {
    background: @window@; color: @windowText@; border: 1px solid @border@;
    border-bottom: none; padding: 3px 12px;
    border-top-left-radius: @radius@px; border-top-right-radius: @radius@px;
}
QTabBar::tab:selected { background: @base@; border-top: 2px solid @accent@; }
QLineEdit {
    background: @base@; color: @text@; border: 1px solid @border@;
    border-radius: @radius@px; padding: 1px 4px;
    selection-background-color: @highlight@; selection-color: @highlightedText@;
}
QLineEdit:focus { border-color: @accent@; }
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @panelTop@, stop:1 @button@);
    color: @buttonText@; border: 1px solid @border@; border-radius: @radius@px;
    padding: 2px 10px;
}
/* Only buttons a layout sizes get a minimum width: a button placed at a fixed size (the
   rename box's, a balloon's close button) would otherwise grow past its place. */
QDialogButtonBox QPushButton { min-width: 60px; padding: 4px 14px; }
QBalloonTip QPushButton { border: none; background: transparent; padding: 0px; }
QPushButton:hover { border-color: @accent@; }
QPushButton:pressed { background: @accentPressed@; }
QPushButton:default { border: 1px solid @accent@; }
QScrollBar:vertical { background: @window@; width: 12px; margin: 0px; }
QScrollBar:horizontal { background: @window@; height: 12px; margin: 0px; }
QScrollBar::handle { background: @scrollHandle@; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::handle:hover { background: @accent@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QSplitter::handle { background: @border@; }
QSplitter::handle:horizontal { width: 1px; }
QToolTip { background: @base@; color: @text@; border: 1px solid @accent@; padding: 3px; }
)";

} // namespace

SkinPalette SkinPalette::builtIn() {
    // A fresh sky blue with warm white bars; the random hue offset of each start turns it.
    SkinPalette p;
    p.window = QColor(0xEE, 0xF3, 0xFA);
    p.windowText = QColor(0x1C, 0x27, 0x3D);
    p.base = QColor(0xFF, 0xFF, 0xFF);
    p.alternateBase = QColor(0xF5, 0xF8, 0xFD);
    p.text = QColor(0x1C, 0x27, 0x3D);
    p.button = QColor(0xDC, 0xE7, 0xF6);
    p.buttonText = QColor(0x1C, 0x27, 0x3D);
    p.highlight = QColor(0x2F, 0x74, 0xD0);
    p.highlightedText = QColor(0xFF, 0xFF, 0xFF);
    p.panelTop = QColor(0xFC, 0xFD, 0xFF);
    p.panelBottom = QColor(0xD5, 0xE3, 0xF6);
    p.accent = QColor(0x3B, 0x82, 0xE0);
    p.border = QColor(0xB5, 0xC7, 0xE0);
    p.editBackground = QColor(0xF4, 0xF8, 0xFF);
    p.editText = QColor(0x1E, 0x2A, 0x44);
    p.radius = 4;
    return p;
}

std::optional<SkinPalette> SkinPalette::fromFile(const QString &path) {
    // SettingsFile takes a std::string path, so the name is converted with the file-system
    // encoding rather than as UTF-8.
    const SettingsFile file(QFile::encodeName(path).toStdString());
    // A missing file and a file whose [Skin] section has no keys both give nullopt. A section
    // whose values are all unreadable still loads, as the built-in colours.
    if (file.sectionKeys(kSection).empty())
        return std::nullopt;
    // Starting from the built-in palette is what lets a key the file leaves out keep its built-in
    // value.
    SkinPalette p = builtIn();
    for (const Entry &entry : kEntries) {
        // The empty default yields an invalid QColor, as does any text QColor cannot parse (it
        // accepts forms such as "#rgb", "#rrggbb" and colour names). In both cases the member
        // keeps its current value.
        const QColor color(QString::fromStdString(file.readString(kSection, entry.key, "")));
        if (color.isValid())
            p.*entry.member = color;
    }
    // The current radius is the default, so a missing key keeps 4. Radius=20 becomes 12, and
    // Radius=-3 becomes 0.
    p.radius = qBound(0, file.readInteger(kSection, "Radius", p.radius), 12);
    return p;
}

SkinPalette SkinPalette::hueRotated(int degrees) const {
    // The copy carries radius over unchanged, since radius is not in kEntries.
    SkinPalette p = *this;
    // Brings any offset into 0..359. For example -30 gives ((-30) + 360) % 360 = 330, and 725
    // gives (5 + 360) % 360 = 5.
    const int turn = ((degrees % 360) + 360) % 360;
    for (const Entry &entry : kEntries)
        p.*entry.member = rotated(this->*entry.member, turn);
    return p;
}

QPalette SkinPalette::toPalette() const {
    // Starts from a default QPalette, so roles not set below keep their defaults. editBackground
    // and editText have no palette role and reach callers through SkinManager instead.
    QPalette p;
    // setColor() without a group sets every colour group, so the Disabled overrides at the end
    // must come after these calls or they would be overwritten.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, windowText);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternateBase);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, buttonText);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, panelTop);
    p.setColor(QPalette::Midlight, panelBottom);
    p.setColor(QPalette::Mid, border);
    // darker(130) divides the border's brightness by 1.3, for the shadow role.
    p.setColor(QPalette::Dark, border.darker(130));
    p.setColor(QPalette::Link, accent);
    // Placeholder text is text at alpha 128, and disabled text is the fainter alpha 110. The same
    // 110 is used for @disabledText@ in the style sheet, so menus and widgets agree.
    p.setColor(QPalette::PlaceholderText, withAlpha(text, 128));
    const QColor disabled = withAlpha(text, 110);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

QString SkinPalette::styleSheet() const {
    // The sheet is plain ASCII, so reading it as Latin-1 loses nothing.
    QString sheet = QString::fromLatin1(kSheet);
    // Each name here must match an "@name@" token in kSheet. A token left out of this list stays
    // literally in the sheet. The derived entries are the accent at alpha 40 for hover and 90 for
    // pressed, and the border darkened and at alpha 200 for scroll bar handles.
    const std::pair<const char *, QString> values[] = {
        {"window", css(window)},
        {"windowText", css(windowText)},
        {"base", css(base)},
        {"text", css(text)},
        {"button", css(button)},
        {"buttonText", css(buttonText)},
        {"highlight", css(highlight)},
        {"highlightedText", css(highlightedText)},
        {"panelTop", css(panelTop)},
        {"panelBottom", css(panelBottom)},
        {"accent", css(accent)},
        {"accentSoft", css(withAlpha(accent, 40))},
        {"accentPressed", css(withAlpha(accent, 90))},
        {"scrollHandle", css(withAlpha(border.darker(115), 200))},
        {"border", css(border)},
        {"disabledText", css(withAlpha(text, 110))},
        {"radius", QString::number(radius)},
    };
    // The closing '@' makes each token exact, so "@window@" never matches inside "@windowText@",
    // and the order of replacements does not matter.
    for (const auto &[name, value] : values)
        sheet.replace(QLatin1Char('@') + QLatin1String(name) + QLatin1Char('@'), value);
    return sheet;
}
