// messagesInChinese: the language of the programs' command-line texts, from the locale.
#pragma once

// True when the locale that governs messages names Chinese ("zh", "zh_CN.UTF-8", "zh_TW"...):
// the first non-empty of LC_ALL, LC_MESSAGES and LANG, as the C library chooses. Every other
// locale, and none, gets English.
bool messagesInChinese(const char *lcAll, const char *lcMessages, const char *lang);
// The same for this process's environment.
bool messagesInChinese();
