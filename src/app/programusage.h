// answerInformationOptions: --help and --version of the program, answered without a window.
#pragma once

#include <optional>

// When the arguments ask for the usage (-h, --help) or the version (-V, --version), prints it
// on standard output, in Chinese under a Chinese locale and in English otherwise, and returns
// the exit status; otherwise returns nothing. Called before the application object exists,
// so it answers without a display.
std::optional<int> answerInformationOptions(int argc, char **argv, const char *version);
