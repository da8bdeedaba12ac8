// findMessage: every text xingzhou-find prints, in English or in Chinese after the locale.
#include "search/findmessages.h"

#include "core/messagelanguage.h"

#include <cstddef>
#include <iterator>

namespace {

// One table row holding the English and the Chinese pattern of a message; findMessage fills the
// same arguments into whichever is chosen, so both patterns must use the same %1, %2, ...
// placeholders.
struct Texts {
    const char *english;
    const char *chinese;
};

// Indexed by FindMessage.
constexpr Texts kTexts[] = {
    {"option %1 needs a value", "选项 %1 需要一个值"},
    {"unknown option %1", "未知选项 %1"},
    {"invalid level for %1: %2", "%1 的层数无效：%2"},
    {"invalid size for %1: %2", "%1 的大小无效：%2"},
    {"invalid date or time for %1: %2", "%1 的日期或时间无效：%2"},
    {"invalid status for %1: %2 (ignore, set, unset, any-set, any-unset)",
     "%1 的状态无效：%2（ignore、set、unset、any-set、any-unset）"},
    {"Try 'xingzhou-find --help'.", "用法请见 'xingzhou-find --help'。"},
    {"write error: %1", "写出错误：%1"},
    {"Searched %1 folder(s), found %2 file(s) in %3 seconds.",
     "共搜索%1个文件夹，共找到%2个文件，用时%3秒。"},
    {"Search stopped! - ", "查找被终止！ - "},
    {"Usage: xingzhou-find [OPTION]...\n"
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
     "hidden folders not entered):\n",
     "用法：xingzhou-find [选项]...\n"
     "在文件夹下查找文件，每行输出一个完整路径；统计信息写到标准错误。\n"
     "退出状态：找到文件为 0，未找到为 1，出错为 2（包括因访问权限或不存在以外的原因\n"
     "无法读取的文件夹、无法读取内容的文件，以及无法写出的输出），被信号中断时为\n"
     "128 + 信号编号。\n"
     "\n"
     "名称与文件夹：\n"
     "  --name MASKS         以 ';' 分隔的名称掩码（如 '*.h;*.cpp'）；'*' 任意多个字符，\n"
     "                       '?' 一个字符，不区分大小写；默认所有名称\n"
     "  --location FOLDERS   以 ';' 分隔的文件夹；默认当前文件夹。\n"
     "                       '<dir' 只查该文件夹，'>dir' 包括子文件夹，\n"
     "                       'n>dir' 深入到第 n 层，'a-b>dir' 第 a 层到第 b 层\n"
     "  --path LINE          带掩码的文件夹（'2-4>/src/*.c'）；可重复\n"
     "  --filter LINE        路径过滤（'*/build/*' 排除，'>*/keep/*' 保留；由第一条\n"
     "                       匹配的行决定）；可重复\n"
     "  --no-subfolders      只查文件夹本身\n"
     "  --min-level N        从第 N 层起检查条目（文件夹本身是第 1 层）\n"
     "  --max-level N        最多进入到第 N 层（0 = 不限）\n"
     "\n"
     "属性（STATUS：ignore、set、unset、any-set、any-unset；默认 hidden、system 和\n"
     "directory 为 unset，即不列出隐藏条目、特殊文件和文件夹，也不进入隐藏文件夹）：\n"},
    {"\n"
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
     "  --help               show this help\n"
     "  --version            show the version\n",
     "\n"
     "大小与时间：\n"
     "  --min-size N, --max-size N   字节数，或带单位 K、M、G（含边界，0 = 不限）\n"
     "  --created-before T, --created-after T, --modified-before T, --modified-after T,\n"
     "  --accessed-before T, --accessed-after T\n"
     "                       T 为 'YYYY-MM-DD'（整天）、'HH:MM[:SS]'（任意日期的该时刻）\n"
     "                       或 'YYYY-MM-DD HH:MM[:SS]'；含边界\n"
     "\n"
     "内容：\n"
     "  --phrase TEXT        包含 TEXT 的文件（单字节、UTF-8 和 UTF-16 文件）\n"
     "  --case-sensitive     区分大小写\n"
     "  --whole-word         TEXT 前后须为非字母\n"
     "  --negate             不包含 TEXT 的文件\n"
     "\n"
     "运行：\n"
     "  --threaded           在工作线程中遍历\n"
     "  --print0             每个路径以零字节而非换行结束\n"
     "  --help               显示本帮助\n"
     "  --version            显示版本\n"},
};

// Fails the build unless the table has exactly one row per enumerator, counting up to HelpTail,
// the last one. It does not check the order: rows are matched to enumerators only by position, so
// a new message must be inserted at the same place in both.
static_assert(std::size(kTexts) == static_cast<size_t>(FindMessage::HelpTail) + 1);

} // namespace

// Picks the pattern for the current language and copies it one char at a time, replacing each '%'
// plus a digit with the argument of that number. Arguments are appended as they are and never
// rescanned, so a '%' inside an argument stays literal.
std::string findMessage(FindMessage message, std::initializer_list<std::string_view> arguments) {
    const Texts &texts = kTexts[static_cast<size_t>(message)];
    // Both patterns are UTF-8. Every byte of a multi-byte Chinese character is 0x80 or above, so
    // it never equals '%' and is copied unchanged by the loop.
    const std::string_view pattern = messagesInChinese() ? texts.chinese : texts.english;
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Turns the char after the current one into a zero-based argument index: '1' gives 0 and
        // '3' gives 2. At the last char there is no next one, so size_t(-1) is used, which can
        // never pass the bound check. Only one digit is read, so "%12" means argument 1 followed
        // by '2'.
        const size_t index = i + 1 < pattern.size() ? size_t(pattern[i + 1] - '1') : size_t(-1);
        // A placeholder is replaced only when its argument was supplied. Otherwise it is copied
        // literally: Summary given only two arguments keeps "%3" in its output, and TryHelp,
        // called with none, is copied whole.
        if (pattern[i] == '%' && index < arguments.size()) {
            text += arguments.begin()[index];
            // Skips the digit so it is not copied after the argument. Example: "unknown option %1"
            // with {"--foo"} gives "unknown option --foo".
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
