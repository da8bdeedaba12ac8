// Name masks, folders, recursion, levels and path filters of a search.
#include "search/filecriteria.h"

#include "search/masklist.h"
#include "search/utf8text.h"
#include "search/wildcard.h"

void TFileCriteria::Assign(const TCustomCriteria *source) {
    const TFileCriteria &other = AssignSource(source, *this);
    // Assigning an object to itself returns here. The setters below compare values, so only the
    // fields that differ drop the cached target paths.
    if (&other == this)
        return;
    SetFileName(other.fFileName);
    SetLocation(other.fLocation);
    SetPaths(other.fPaths);
    SetFilters(other.fFilters);
    SetSubfolders(other.fSubfolders);
    SetMinLevel(other.fMinLevel);
    SetMaxLevel(other.fMaxLevel);
}

void TFileCriteria::Clear() {
    SetFileName("");
    SetLocation("");
    SetPaths({});
    // The cleared state searches subfolders, with no level limits and no filters.
    SetSubfolders(true);
    SetMinLevel(0);
    SetMaxLevel(0);
    SetFilters({});
}

void TFileCriteria::SetFileName(const std::string &value) {
    if (value != fFileName) {
        fFileName = value;
        InvalidateTargetPaths();
    }
}

void TFileCriteria::SetLocation(const std::string &value) {
    if (value != fLocation) {
        fLocation = value;
        InvalidateTargetPaths();
    }
}

void TFileCriteria::SetPaths(const std::vector<std::string> &lines) {
    if (lines != fPaths) {
        fPaths = lines;
        InvalidateTargetPaths();
    }
}

void TFileCriteria::SetSubfolders(bool value) {
    if (value != fSubfolders) {
        fSubfolders = value;
        InvalidateTargetPaths();
    }
}

void TFileCriteria::SetMinLevel(uint16_t value) {
    if (value != fMinLevel) {
        fMinLevel = value;
        InvalidateTargetPaths();
    }
}

void TFileCriteria::SetMaxLevel(uint16_t value) {
    if (value != fMaxLevel) {
        fMaxLevel = value;
        InvalidateTargetPaths();
    }
}

void TFileCriteria::SetFilters(const std::vector<std::string> &lines) {
    // Filters take no part in BuildTargetPaths, so changing them leaves the cached targets in
    // place.
    fFilters = lines;
}

bool TFileCriteria::Matches(std::string_view folder, std::string_view fileName) const {
    if (fFilters.empty())
        return true;
    // testPath_ is a member buffer reused between calls to avoid allocating for each file, so
    // calls on one object must not overlap.
    testPath_.assign(folder);
    testPath_.append(fileName);
    // A name without a dot gets one appended: "Makefile" is tested as "Makefile.", so a rule such
    // as "*." picks names without an extension.
    if (fileName.find('.') == std::string_view::npos)
        testPath_.push_back('.');
    // The first rule that matches decides. A rule starting with '>' keeps the file; any other
    // rule, with a leading '<' dropped, excludes it. Empty rules are skipped, and a file that no
    // rule matches is kept.
    for (const std::string &line : fFilters) {
        std::string_view rule = line;
        if (rule.starts_with('>')) {
            rule.remove_prefix(1);
            if (!rule.empty() && WildcardMatch(testPath_, rule))
                return true;
        } else {
            if (rule.starts_with('<'))
                rule.remove_prefix(1);
            if (!rule.empty() && WildcardMatch(testPath_, rule))
                return false;
        }
    }
    return true;
}

TTargetPaths &TFileCriteria::BuildTargetPaths() {
    if (fTargetPaths)
        return *fTargetPaths;
    // Built aside and kept only when complete: a folder that cannot be resolved throws.
    auto targets = std::make_unique<TTargetPaths>();
    std::vector<std::string> masks = SplitMaskList(fFileName, ';');
    // No name masks means every name.
    if (masks.empty())
        masks.push_back(kAllFilesMask);
    for (const std::string &folder : SplitMaskList(fLocation, ';', false))
        targets->AddFolderAndMasks(folder, &masks, fSubfolders, fMinLevel, fMaxLevel);
    // Path lines are trimmed of blanks and empty ones are skipped. Each gets the same subfolder
    // and level settings as the locations.
    for (const std::string &line : fPaths) {
        const std::string_view trimmed = TrimBlanks(line);
        if (!trimmed.empty())
            targets->AddPath(trimmed, fSubfolders, fMinLevel, fMaxLevel);
    }
    fTargetPaths = std::move(targets);
    return *fTargetPaths;
}
