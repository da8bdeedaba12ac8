// Name helpers of the engine: numbered names for "keep both" and file-system-safe names.
#include "fileops/pathtext.h"

namespace fileops {

namespace {
// statfs magic numbers of the file systems that keep Windows' name rules.
constexpr long MsdosMagic = 0x4d44;
constexpr long ExfatMagic = 0x2011BAB0;
constexpr long NtfsMagic = 0x5346544e;
constexpr long Ntfs3Magic = 0x7366746e;
constexpr long FuseblkMagic = 0x65735546; // ntfs-3g and exfat-fuse mount as fuseblk
} // namespace

std::string numberedName(std::string_view name, int number, bool isFolder) {
    std::size_t dot = isFolder ? std::string_view::npos : name.rfind('.');
    if (dot == 0)
        dot = std::string_view::npos;
    std::string_view stem = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    // "a (2).txt" numbered again is "a (3).txt", not "a (2) (3).txt".
    if (stem.size() > 4 && stem.back() == ')') {
        std::size_t open = stem.rfind(" (");
        if (open != std::string_view::npos && open + 3 < stem.size()) {
            std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
            if (digits.find_first_not_of("0123456789") == std::string_view::npos && open > 0)
                stem = stem.substr(0, open);
        }
    }
    return std::string(stem) + " (" + std::to_string(number) + ")" + std::string(ext);
}

bool refusesWindowsCharacters(long fsType) {
    return fsType == MsdosMagic || fsType == ExfatMagic || fsType == NtfsMagic ||
           fsType == Ntfs3Magic || fsType == FuseblkMagic;
}

static bool refusedCharacter(unsigned char c) {
    return c < 0x20 || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' ||
           c == '\\' || c == '|';
}

bool hasWindowsInvalidCharacters(std::string_view name) {
    for (unsigned char c : name)
        if (refusedCharacter(c))
            return true;
    return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

std::string windowsSafeName(std::string_view name) {
    std::string out(name);
    for (char &c : out)
        if (refusedCharacter(static_cast<unsigned char>(c)))
            c = '_';
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.back() = '_';
    return out;
}

} // namespace fileops
