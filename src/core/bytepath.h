// BytePath: joining, splitting and cleaning paths held as native bytes.
#pragma once

#include <string>
#include <string_view>

// The one set of rules for paths as byte strings (any encoding, never decoded): every layer
// joins, splits and compares paths through these, so "the parent of /" or "the name of a/b/"
// means the same everywhere. Lexical only: no symbolic link is resolved and nothing touches the
// file system. Pure functions; usable from any thread.
class BytePath {
public:
    // `folder` + "/" + `name`, with no doubled slash when `folder` already ends in one.
    static std::string join(std::string_view folder, std::string_view name);
    // The last component ("a" of "/x/a" and of "/x/a/"); "/" for the root, "" for "".
    static std::string fileName(std::string_view path);
    // The folder holding the last component ("/x" of "/x/a"); "/" for "/a" and for "/";
    // "." for a name without a slash.
    static std::string parent(std::string_view path);
    // Removes duplicate and trailing slashes and "." components ("." for an empty result).
    // ".." stays: only the kernel can resolve it through symbolic links.
    static std::string clean(std::string_view path);
    // Whether `inner` is `outer` itself or lies below it (compared as cleaned paths).
    static bool isSameOrInside(std::string_view inner, std::string_view outer);
};
