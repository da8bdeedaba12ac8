// The phrase that files must (or, negated, must not) contain.
#include "search/contentcriteria.h"

#include "search/phrasesearch.h"

#include <exception>
#include <system_error>

namespace {

// Runs a scan; a file that could not be scanned does not match, and why goes to *readError.
template <typename Scan> bool ScanFile(Scan scan, int *readError) {
    // The order of the handlers matters. A file that is not regular is no match and no error code;
    // a system error passes its errno value; any other exception is a silent non-match.
    try {
        return scan();
    } catch (const TNotRegularFile &) {
        return false;
    } catch (const std::system_error &error) {
        if (readError)
            *readError = error.code().value();
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// Only the phrase and the options are copied. fCancel stays as set on this object, so a search's
// copy keeps its own abort flag.
void TContentCriteria::Assign(const TCustomCriteria *source) {
    const TContentCriteria &other = AssignSource(source, *this);
    SetPhrase(other.fPhrase);
    fOptions = other.fOptions;
}

void TContentCriteria::Clear() {
    SetPhrase("");
    fOptions = {};
}

void TContentCriteria::SetPhrase(const std::string &value) {
    if (value == fPhrase)
        return;
    fPhrase = value;
    // Variants are recomputed only when the phrase changes, so setting the same text again costs
    // nothing.
    fPhraseVariants = MakeStringVariants(fPhrase);
}

bool TContentCriteria::MatchesAt(int dirFd, std::string_view name, bool knownRegular,
                                 int *readError) const {
    if (readError)
        *readError = 0;
    // An empty phrase matches without opening the file, even with csoNegate.
    if (fPhrase.empty())
        return true;
    char zeroTerminated[256 + 1];
    // A name of 257 bytes or more does not fit the local copy and counts as no match, with
    // *readError left at 0.
    if (name.size() >= sizeof zeroTerminated)
        return false;
    name.copy(zeroTerminated, name.size());
    zeroTerminated[name.size()] = '\0';
    return ScanFile(
        [&] {
            return FindPhraseInFile(dirFd, zeroTerminated, fPhraseVariants, fOptions, knownRegular,
                                    fCancel);
        },
        readError);
}

bool TContentCriteria::Matches(const std::string &fileName, int *readError) const {
    if (readError)
        *readError = 0;
    if (fPhrase.empty())
        return true;
    return ScanFile([&] { return FindPhraseInFile(fileName, fPhraseVariants, fOptions, fCancel); },
                    readError);
}
