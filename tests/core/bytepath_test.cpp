// Tests of BytePath: the edge cases of splitting, joining and cleaning byte paths.
#include "core/bytepath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Trailing slashes are dropped before the split, so "/x/a//" splits like "/x/a". A path with no
// slash has parent ".", and the root is both its own parent and name. ".." is kept as a name, not
// resolved.
TEST(BytePath, SplitsIntoParentAndName) {
    struct Case {
        std::string path, parent, name;
    };
    const std::vector<Case> cases = {
        {"/", "/", "/"},
        {"//", "/", "/"},
        {"/a", "/", "a"},
        {"/x/a", "/x", "a"},
        {"/x/a/", "/x", "a"},
        {"/x/a//", "/x", "a"},
        {"a", ".", "a"},
        {"x/a", "x", "a"},
        {"", ".", ""},
        {"/x/..", "/x", ".."},
        {"..", ".", ".."},
        {"/x/\xb2\xe2\xca\xd4", "/x", "\xb2\xe2\xca\xd4"}, // a GBK name stays bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BytePath::parent(c.path), c.parent) << c.path;
        EXPECT_EQ(BytePath::fileName(c.path), c.name) << c.path;
    }
}

// A slash is added only when the left side doesn't already end in one. An empty left side is taken
// as the root: "" and "a" give "/a".
TEST(BytePath, JoinsWithOneSlash) {
    EXPECT_EQ(BytePath::join("/", "a"), "/a");
    EXPECT_EQ(BytePath::join("/x", "a"), "/x/a");
    EXPECT_EQ(BytePath::join("/x/", "a"), "/x/a");
    EXPECT_EQ(BytePath::join("", "a"), "/a");
    EXPECT_EQ(BytePath::join("x", ".."), "x/..");
}

// Repeated slashes, "." parts and a trailing slash are removed, and an empty result becomes ".".
// ".." stays, since resolving it against symlinks is left to the kernel.
TEST(BytePath, CleansLexicallyAndComparesContainment) {
    struct Case {
        std::string path, clean;
    };
    const std::vector<Case> cases = {
        {"/", "/"}, {"//x//a/", "/x/a"}, {"/x/./a", "/x/a"},     {".", "."},
        {"", "."},  {"./a/", "a"},       {"/x/../a", "/x/../a"}, // ".." is the kernel's
    };
    for (const Case &c : cases)
        EXPECT_EQ(BytePath::clean(c.path), c.clean) << c.path;

    // Containment compares whole components: "/xa" is not inside "/x", a trailing slash doesn't
    // matter, and the relative "x" is never inside the absolute "/".
    EXPECT_TRUE(BytePath::isSameOrInside("/x/a", "/x"));
    EXPECT_TRUE(BytePath::isSameOrInside("/x/", "/x"));
    EXPECT_TRUE(BytePath::isSameOrInside("/x/a", "/"));
    EXPECT_FALSE(BytePath::isSameOrInside("/xa", "/x"));
    EXPECT_FALSE(BytePath::isSameOrInside("/x", "/x/a"));
    EXPECT_FALSE(BytePath::isSameOrInside("x", "/"));
}

} // namespace
