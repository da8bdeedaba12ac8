// findMessage: every text xingzhou-find prints, in English or in Chinese after the locale.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum class FindMessage {
    NeedsValue,      // %1 option
    UnknownOption,   // %1 option
    InvalidLevel,    // %1 option, %2 value
    InvalidSize,     // %1 option, %2 value
    InvalidDateTime, // %1 option, %2 value
    InvalidStatus,   // %1 option, %2 value
    TryHelp,
    WriteError,    // %1 system error text
    Summary,       // %1 folders, %2 files, %3 seconds
    StoppedPrefix, // put before the summary when the search was stopped
    HelpHead,      // the help before the list of attribute options
    HelpTail,      // the help after it
};

// The text in the language messagesInChinese() chooses, with %1, %2, ... replaced by the
// arguments in order.
std::string findMessage(FindMessage message,
                        std::initializer_list<std::string_view> arguments = {});
