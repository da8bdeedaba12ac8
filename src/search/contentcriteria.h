// The phrase that files must (or, negated, must not) contain.
#pragma once

#include "search/contentoptions.h"
#include "search/customcriteria.h"
#include "search/stringvariants.h"

#include <atomic>
#include <string>

// An empty phrase makes no content test. Setting a different phrase recomputes its three
// encodings. Not thread-safe: a search works on its own copy.
class TContentCriteria : public TCustomCriteria {
public:
    void Assign(const TCustomCriteria *source) override;
    void Clear() override;
    const char *ClassName() const override { return "TContentCriteria"; }

    const std::string &Phrase() const { return fPhrase; }
    void SetPhrase(const std::string &value);
    const TStringVariants &PhraseVariants() const { return fPhraseVariants; }
    TContentSearchOptions Options() const { return fOptions; }
    void SetOptions(TContentSearchOptions value) { fOptions = value; }

    // A flag that, once true, ends a running content test as a failed match within one block
    // of reading (a search sets its abort flag). Not copied by Assign.
    void SetCancelFlag(const std::atomic<bool> *cancel) { fCancel = cancel; }

    // Searches the file (full path); a file that cannot be opened or read, or is not a regular
    // file, never matches, with csoNegate as well. *readError (when given) receives the errno
    // value of a file that could not be opened or read, else 0; a file that is not regular is
    // no error, nor is a cancelled scan.
    bool Matches(const std::string &fileName, int *readError = nullptr) const;
    // The same for a name inside the folder open as dirFd; knownRegular when the folder's entry
    // showed a regular file.
    bool MatchesAt(int dirFd, std::string_view name, bool knownRegular = false,
                   int *readError = nullptr) const;

private:
    std::string fPhrase;
    TStringVariants fPhraseVariants;
    TContentSearchOptions fOptions;
    const std::atomic<bool> *fCancel = nullptr;
};
