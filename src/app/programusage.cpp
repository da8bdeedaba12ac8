// answerInformationOptions: --help and --version of the program, answered without a window.
#include "app/programusage.h"

#include "core/messagelanguage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Printed for -h or --help when messagesInChinese() is false.
constexpr const char *kEnglishUsage =
    "Usage: xingzhou [OPTION]... [FOLDER]\n"
    "A tabbed file manager with a built-in file search.\n"
    "\n"
    "Starting it closes a running instance (which saves its tabs first) and takes its place.\n"
    "FOLDER, a path or a file:// URL, is shown when the program is the default folder opener\n"
    "(menu 编辑 > 替代 我的电脑); otherwise the saved tabs are shown.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Qt's own options (such as -platform or -style) are accepted as well.\n"
    "The search on the command line is xingzhou-find (xingzhou-find --help).\n";

// The same usage text, printed instead when messagesInChinese() is true.
constexpr const char *kChineseUsage =
    "用法：xingzhou [选项]... [文件夹]\n"
    "带多标签页和内置文件搜索的文件管理器。\n"
    "\n"
    "启动时关闭正在运行的实例（它先保存标签页）并取而代之。\n"
    "程序被设为默认文件夹管理器（菜单 编辑 > 替代 我的电脑）时显示“文件夹”（路径或\n"
    "file:// 地址）；否则显示保存的标签页。\n"
    "\n"
    "  -h, --help     显示本帮助并退出\n"
    "  -V, --version  显示版本并退出\n"
    "\n"
    "也接受 Qt 自身的选项（如 -platform、-style）。\n"
    "命令行搜索是 xingzhou-find（xingzhou-find --help）。\n";

enum class Request { None, Usage, Version };

// The first information option; "--" ends the options.
Request requestIn(int argc, char **argv) {
    // Scanning starts at 1 to skip the program name, and the first match wins, so "-V --help"
    // prints the version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // After "--", an argument such as "-h" is left alone, so a folder of that name can be
        // given.
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "--help")
            return Request::Usage;
        if (argument == "-V" || argument == "--version")
            return Request::Version;
    }
    return Request::None;
}

} // namespace

// Returns nullopt when no information option is present, so the caller goes on to start the
// program; otherwise returns 0, or 2 when the output could not be written.
std::optional<int> answerInformationOptions(int argc, char **argv, const char *version) {
    const Request request = requestIn(argc, argv);
    if (request == Request::None)
        return std::nullopt;
    if (request == Request::Usage)
        std::fputs(messagesInChinese() ? kChineseUsage : kEnglishUsage, stdout);
    else
        std::printf("xingzhou %s\n", version);
    // The flush shows whether buffered output actually reached standard output; on failure the
    // errno text goes to standard error and the status is 2.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "xingzhou: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}
