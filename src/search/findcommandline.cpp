// Command-line options of xingzhou-find, turned into the engine's criteria.
#include "search/findcommandline.h"

#include "search/attributescriteria.h"
#include "search/datetime.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>

namespace {

// Ties one command-line option to the attribute index passed to SetAttributeStatus.
struct AttributeOption {
    const char *name;
    int index;
};

// One option per attribute property of the criteria, with the property's index.
constexpr AttributeOption kAttributeOptions[] = {
    {"--readonly", 1},
    {"--hidden", 2},
    {"--system", 3},
    {"--directory", 5},
    {"--archive", 6},
    {"--device", 7},
    {"--normal", 8},
    {"--temporary", 9},
    {"--sparse-file", 10},
    {"--reparse-point", 11},
    {"--compressed", 12},
    {"--offline", 13},
    {"--not-content-indexed", 14},
    {"--encrypted", 15},
    {"--virtual", 17},
};

// Status words must match exactly and in lower case: "Set" is refused.
std::optional<TFileAttributeStatus> ParseStatus(const std::string &text) {
    static const std::map<std::string, TFileAttributeStatus> statuses = {
        {"ignore", fsIgnore},      {"set", fsSet}, {"unset", fsUnset}, {"any-set", fsAnySet},
        {"any-unset", fsAnyUnset},
    };
    const auto found = statuses.find(text);
    if (found == statuses.end())
        return std::nullopt;
    return found->second;
}

// from_chars takes an optional minus sign but no plus sign or blanks, and the whole text must be
// used. "12" gives 12, while "12k", " 12" and "" give nothing. Values out of range fail through
// the error code.
std::optional<long long> ParseInteger(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A byte count with an optional unit: B, K, M, G (powers of 1024).
std::optional<int64_t> ParseSize(std::string text) {
    int64_t unit = 1;
    if (!text.empty()) {
        // The last character picks the unit and is removed; any other last character leaves the
        // text whole for ParseInteger. "12k" becomes 12 * 1024 = 12288, "12x" fails on the 'x',
        // and a unit alone such as "K" leaves an empty text, which fails.
        switch (text.back()) {
        case 'K':
        case 'k':
            unit = 1024;
            break;
        case 'M':
        case 'm':
            unit = 1024 * 1024;
            break;
        case 'G':
        case 'g':
            unit = 1024LL * 1024 * 1024;
            break;
        case 'B':
        case 'b':
            unit = 1;
            break;
        default:
            unit = 0;
            break;
        }
        if (unit != 0)
            text.pop_back();
        else
            unit = 1;
    }
    const auto value = ParseInteger(text);
    // Negative counts are refused. The test value > INT64_MAX / unit refuses a product that would
    // overflow: for G the limit is 8589934591, so "9000000000G" fails.
    if (!value || *value < 0 || *value > INT64_MAX / unit)
        return std::nullopt;
    return *value * unit;
}

// Reads minDigits to maxDigits decimal digits at text[pos] (no sign, no blanks).
std::optional<int> ReadDigits(std::string_view text, size_t &pos, size_t minDigits,
                              size_t maxDigits) {
    // At most maxDigits digits are read. pos moves only when at least minDigits were found, so a
    // failed read leaves it where it was.
    size_t count = 0;
    int value = 0;
    while (pos + count < text.size() && count < maxDigits && text[pos + count] >= '0' &&
           text[pos + count] <= '9')
        value = value * 10 + (text[pos + count++] - '0');
    if (count < minDigits)
        return std::nullopt;
    pos += count;
    return value;
}

bool IsLeapYear(int year) {
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; ParseDateTime checks the range before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "YYYY-MM-DD" (date only), "HH:MM[:SS]" (time of day only) or both, separated by a blank or T.
// Every field is digits only and must name a real calendar date and clock time. 1899-12-30 is
// refused: date-time values count days from it, so its date part would read as "no date" and the
// bound would silently mean something else (no bound, or a time of day on any date).
std::optional<TDateTime> ParseDateTime(std::string_view text) {
    size_t pos = 0;
    int year = 1899, month = 12, day = 30; // no date: a time of day only
    bool hasDate = false;
    // A '-' anywhere means the text starts with a date. Without one, the whole text is read as a
    // time of day.
    if (text.find('-') != std::string_view::npos) {
        // The year takes exactly four digits. In "20245-01-01" the year reads 2024, and the next
        // character '5' is not '-', so the text fails.
        const auto y = ReadDigits(text, pos, 4, 4);
        if (!y || pos >= text.size() || text[pos++] != '-')
            return std::nullopt;
        const auto m = ReadDigits(text, pos, 1, 2);
        if (!m || pos >= text.size() || text[pos++] != '-')
            return std::nullopt;
        const auto d = ReadDigits(text, pos, 1, 2);
        // The range checks run before DaysInMonth, so it never sees a month outside 1 to 12.
        // "2023-02-29" fails because February 2023 has 28 days.
        if (!d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(*y, *m) ||
            (*y == 1899 && *m == 12 && *d == 30))
            return std::nullopt;
        year = *y, month = *m, day = *d;
        hasDate = true;
        // A date alone ends here. After a date only a blank or 'T' may follow, and then a time.
        if (pos == text.size())
            return EncodeDateTime(year, month, day);
        if (text[pos] != ' ' && text[pos] != 'T')
            return std::nullopt;
        ++pos;
    }
    // Hours and minutes are required. "7:5" reads as 07:05, since each field takes one or two
    // digits.
    const auto hour = ReadDigits(text, pos, 1, 2);
    if (!hour || pos >= text.size() || text[pos++] != ':')
        return std::nullopt;
    const auto minute = ReadDigits(text, pos, 1, 2);
    if (!minute)
        return std::nullopt;
    std::optional<int> second = 0;
    // Seconds are optional and default to 0. Anything after the minutes must be ':' and digits, so
    // "12:30x" fails.
    if (pos < text.size()) {
        if (text[pos++] != ':')
            return std::nullopt;
        second = ReadDigits(text, pos, 1, 2);
    }
    // pos must reach the end, so trailing text after the seconds fails. "24:00" and "12:60" are
    // out of range.
    if (!second || pos != text.size() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const TDateTime value = EncodeDateTime(year, month, day, *hour, *minute, *second);
    if (!hasDate && value == 0)
        return std::nullopt; // midnight alone would mean "no bound"
    return value;
}

} // namespace

// Stores the message for the caller and returns false, so each branch can return fail(...)
// directly.
bool TFindCommandLine::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Settings are written into the engine's existing criteria. Anything no option names keeps its
// previous value.
bool TFindCommandLine::Parse(const std::vector<std::string> &arguments, TFindFile &engine) {
    TSearchCriteria &criteria = engine.Criteria();
    TFileCriteria &files = criteria.Files();
    // Paths, filters and content options are collected here and applied after the loop. So --path
    // and --filter add up over repeats, and --case-sensitive may come before or after --phrase.
    std::vector<std::string> paths;
    std::vector<std::string> filters;
    TContentSearchOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &option = arguments[i];
        // Takes the next argument as the option's value and moves i past it. At the end of the
        // list it records the error and returns false.
        auto value = [&](std::string &out) {
            if (i + 1 >= arguments.size())
                return fail("option " + option + " needs a value");
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (option == "--help" || option == "-h") {
            help_ = true;
        } else if (option == "--name") {
            // Options with a single value keep the last one given: a second --name replaces the
            // first.
            if (!value(text))
                return false;
            files.SetFileName(text);
        } else if (option == "--location") {
            if (!value(text))
                return false;
            files.SetLocation(text);
        } else if (option == "--path") {
            if (!value(text))
                return false;
            paths.push_back(text);
        } else if (option == "--filter") {
            if (!value(text))
                return false;
            filters.push_back(text);
        } else if (option == "--no-subfolders") {
            files.SetSubfolders(false);
        } else if (option == "--min-level" || option == "--max-level") {
            if (!value(text))
                return false;
            const auto level = ParseInteger(text);
            // Levels are stored as uint16_t, so values above 65535 are refused rather than
            // wrapped.
            if (!level || *level < 0 || *level > 65535)
                return fail("invalid level for " + option + ": " + text);
            if (option == "--min-level")
                files.SetMinLevel(static_cast<uint16_t>(*level));
            else
                files.SetMaxLevel(static_cast<uint16_t>(*level));
        } else if (option == "--min-size" || option == "--max-size") {
            if (!value(text))
                return false;
            const auto size = ParseSize(text);
            if (!size)
                return fail("invalid size for " + option + ": " + text);
            if (option == "--min-size")
                criteria.Size().SetMin(*size);
            else
                criteria.Size().SetMax(*size);
        } else if (option.ends_with("-before") || option.ends_with("-after")) {
            // The option must be one of these six before its value is taken, so "--foo-before"
            // fails as unknown without using up the next argument.
            static const std::map<std::string, void (TDateTimeCriteria::*)(TDateTime)> setters = {
                {"--created-before", &TDateTimeCriteria::SetCreatedBefore},
                {"--created-after", &TDateTimeCriteria::SetCreatedAfter},
                {"--modified-before", &TDateTimeCriteria::SetModifiedBefore},
                {"--modified-after", &TDateTimeCriteria::SetModifiedAfter},
                {"--accessed-before", &TDateTimeCriteria::SetAccessedBefore},
                {"--accessed-after", &TDateTimeCriteria::SetAccessedAfter},
            };
            const auto setter = setters.find(option);
            if (setter == setters.end())
                return fail("unknown option " + option);
            if (!value(text))
                return false;
            // The parsed time goes through the member-function pointer to the matching setter of
            // the time-stamp criteria.
            const auto time = ParseDateTime(text);
            if (!time)
                return fail("invalid date or time for " + option + ": " + text);
            (criteria.TimeStamp().*(setter->second))(*time);
        } else if (option == "--phrase") {
            if (!value(text))
                return false;
            criteria.Content().SetPhrase(text);
        } else if (option == "--case-sensitive") {
            options.Include(csoCaseSensitive);
        } else if (option == "--whole-word") {
            options.Include(csoWholeWord);
        } else if (option == "--negate") {
            options.Include(csoNegate);
        } else if (option == "--threaded") {
            // Threading is set on the engine itself, not on its criteria.
            engine.SetThreaded(true);
        } else if (option == "--print0") {
            nullTerminated_ = true;
        } else {
            // Anything not matched above is looked up in the attribute table by exact name. Each
            // attribute option needs a status word as its value.
            const AttributeOption *attribute = nullptr;
            for (const AttributeOption &candidate : kAttributeOptions)
                if (option == candidate.name)
                    attribute = &candidate;
            if (!attribute)
                return fail("unknown option " + option);
            if (!value(text))
                return false;
            const auto status = ParseStatus(text);
            if (!status)
                return fail("invalid status for " + option + ": " + text +
                            " (ignore, set, unset, any-set, any-unset)");
            criteria.Attributes().SetAttributeStatus(attribute->index, *status);
        }
    }
    // SetPaths and SetFilters replace the whole lists, even with empty ones, so paths and filters
    // the engine held before are dropped.
    files.SetPaths(paths);
    files.SetFilters(filters);
    criteria.Content().SetOptions(options);
    // The current folder is the default only when neither a location nor any --path was given. An
    // explicit empty --location also gets it.
    if (files.Location().empty() && paths.empty())
        files.SetLocation(".");
    return true;
}

std::string TFindCommandLine::HelpText() {
    std::string text =
        "Usage: xingzhou-find [OPTION]...\n"
        "Finds files below folders and prints one full path per line; a summary goes to\n"
        "standard error. Exit status: 0 when something was found, 1 when nothing, 2 on errors\n"
        "(also a folder that could not be read for a reason other than access or absence, a\n"
        "file whose content could not be read, and output that could not be written), 128 +\n"
        "the signal's number when interrupted.\n"
        "\n"
        "Names and folders:\n"
        "  --name MASKS         name masks separated by ';' (e.g. '*.h;*.cpp'); '*' any run,\n"
        "                       '?' one character, case ignored; default every name\n"
        "  --location FOLDERS   folders separated by ';'; default the current folder.\n"
        "                       '<dir' only that folder, '>dir' with subfolders,\n"
        "                       'n>dir' down to level n, 'a-b>dir' levels a to b\n"
        "  --path LINE          a folder with a mask ('2-4>/src/*.c'); repeatable\n"
        "  --filter LINE        path filter ('*/build/*' excludes, '>*/keep/*' rescues; the\n"
        "                       first matching line decides); repeatable\n"
        "  --no-subfolders      search only the folders themselves\n"
        "  --min-level N        test entries from level N on (the folder itself is level 1)\n"
        "  --max-level N        enter folders down to level N (0 = no limit)\n"
        "\n"
        "Attributes (STATUS: ignore, set, unset, any-set, any-unset; default: hidden, system\n"
        "and directory unset, so hidden entries, special files and folders are not listed and\n"
        "hidden folders not entered):\n";
    // The attribute lines come from the same table the parser reads, so every listed option is one
    // that Parse accepts.
    for (const AttributeOption &attribute : kAttributeOptions)
        text += "  " + std::string(attribute.name) + " STATUS\n";
    text += "\n"
            "Size and times:\n"
            "  --min-size N, --max-size N   bytes, or with a unit K, M, G (inclusive, 0 = none)\n"
            "  --created-before T, --created-after T, --modified-before T, --modified-after T,\n"
            "  --accessed-before T, --accessed-after T\n"
            "                       T is 'YYYY-MM-DD' (whole days), 'HH:MM[:SS]' (time of day on\n"
            "                       any date) or 'YYYY-MM-DD HH:MM[:SS]'; bounds are inclusive\n"
            "\n"
            "Content:\n"
            "  --phrase TEXT        files containing TEXT (single-byte, UTF-8 and UTF-16 files)\n"
            "  --case-sensitive     match letter case exactly\n"
            "  --whole-word         TEXT must stand between non-letters\n"
            "  --negate             files NOT containing TEXT\n"
            "\n"
            "Running:\n"
            "  --threaded           walk in a worker thread\n"
            "  --print0             end each path with a zero byte instead of a newline\n"
            "  --help               show this help\n";
    return text;
}
