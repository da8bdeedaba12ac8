// Splitting of ";"-separated mask and folder lists.
#include "search/masklist.h"

#include "search/utf8text.h"

#include <unordered_set>

std::vector<std::string> SplitMaskList(std::string_view text, char delimiter, bool ignoreCase) {
    std::vector<std::string> pieces;
    // Keys of the pieces kept so far, so that long lists are de-duplicated in linear time.
    std::unordered_set<std::u32string> foldedKeys;
    std::unordered_set<std::string_view> exactKeys;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty())
            continue;
        const bool added = ignoreCase ? foldedKeys.insert(FoldedKey(piece)).second
                                      : exactKeys.insert(piece).second;
        if (added)
            pieces.emplace_back(piece);
    }
    return pieces;
}
