// messagesInChinese: the language of the programs' command-line texts, from the locale.
#include "core/messagelanguage.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

bool messagesInChinese(const char *lcAll, const char *lcMessages, const char *lang) {
    const char *locale = "";
    // The first non-empty variable wins; a set but empty variable counts as unset.
    for (const char *candidate : {lcAll, lcMessages, lang})
        if (candidate && *candidate) {
            locale = candidate;
            break;
        }
    // The third-character test accepts "zh", "zh_CN.UTF-8" and "zh@x" but not a longer code such
    // as "zhx".
    return std::strncmp(locale, "zh", 2) == 0 &&
           (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

bool messagesInChinese() {
    return messagesInChinese(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                             std::getenv("LANG"));
}
