// WindowAbilities: what the running platform lets a program do to its own top-level windows.
#pragma once

#include <optional>

// Wayland gives clients no say over a window's opacity or stacking; the other platforms
// (X11 and the test platforms) honour both. User-interface thread
// only; tests may pretend to be on either kind of platform.
class WindowAbilities {
public:
    bool setsOpacity = true;
    bool keepsAbove = true;

    static WindowAbilities current();
    // Replaces what current() answers until called with nullopt.
    static void pretendForTesting(std::optional<WindowAbilities> abilities);
};
