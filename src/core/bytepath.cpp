// BytePath: joining, splitting and cleaning paths held as native bytes.
#include "core/bytepath.h"

#include <vector>

namespace {

// Removes trailing slashes but stops at one character, so the root keeps its slash: "/x/a//"
// becomes "/x/a" and "///" becomes "/".
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

} // namespace

std::string BytePath::join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // An empty folder also gets the slash, so join("", "a") gives "/a".
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

std::string BytePath::fileName(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    // With trailing slashes gone, a one-character path that holds a slash can only be "/", whose
    // text after the slash would be empty.
    if (path.size() == 1)
        return "/";
    return std::string(path.substr(slash + 1));
}

std::string BytePath::parent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    // Traced: "/x/a/" trims to "/x/a", and its last slash at 2 gives "/x"; "a" has no slash and
    // gives "."; "/" keeps its slash at 0 and gives "/".
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string BytePath::clean(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    // Runs while pos <= size so the piece after the last slash is visited; pos = size + 1 ends it.
    // "a//b/./" yields the parts a and b.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string_view part = path.substr(pos, slash - pos);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        pos = slash + 1;
    }
    // The split drops the empty piece before a leading slash, so the leading slash is put back
    // here.
    std::string out = !path.empty() && path.front() == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

bool BytePath::isSameOrInside(std::string_view inner, std::string_view outer) {
    const std::string in = clean(inner), out = clean(outer);
    if (in == out)
        return true;
    // Handled apart because the general test below would look for "//" after the prefix; the root
    // holds every other absolute path.
    if (out == "/")
        return in.size() > 1 && in.front() == '/';
    // The slash after the prefix keeps "/ab" from counting as inside "/a".
    return in.size() > out.size() && in.compare(0, out.size(), out) == 0 && in[out.size()] == '/';
}
