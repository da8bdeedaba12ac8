// WindowAbilities: the platform's window abilities, read from the platform plugin's name.
#include "app/windowabilities.h"

#include <QGuiApplication>

namespace {
std::optional<WindowAbilities> g_pretended;
} // namespace

WindowAbilities WindowAbilities::current() {
    if (g_pretended)
        return *g_pretended;
    WindowAbilities abilities;
    // "wayland" and "wayland-egl" alike; under XWayland the platform is "xcb" and can do both.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        abilities.setsOpacity = false;
        abilities.keepsAbove = false;
    }
    return abilities;
}

void WindowAbilities::pretendForTesting(std::optional<WindowAbilities> abilities) {
    g_pretended = abilities;
}
