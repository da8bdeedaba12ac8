// One target folder of a search with its masks, recursion switch and level limits.
#include "search/targetpath.h"

#include "search/utf8text.h"

void TTargetPath::AddMask(const std::string &mask) {
    if (fMaskKeys.insert(FoldedKey(mask)).second)
        fFileMasks.push_back(mask);
}
