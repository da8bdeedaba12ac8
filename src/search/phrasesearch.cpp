// Phrase search inside files: single-byte, UTF-16 and UTF-8 text, chosen by the byte-order mark.
#include "search/phrasesearch.h"

#include "search/phrasescanner.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Room kept after a block for the bytes carried over from the previous one.
constexpr size_t kCarryRoom = 64;

// One buffer per thread, reused for every file the thread scans. It grows but never shrinks. Its
// size covers a read block, the phrase and the carry room: a 10-byte phrase asks for 61440 + 10 +
// 64 = 61514 bytes. RunScanners may resize it further, so pointers into it must be fetched again
// after any call.
std::vector<uint8_t> &ThreadBuffer(size_t phraseBytes) {
    thread_local std::vector<uint8_t> buffer;
    const size_t wanted = kPhraseReadBlock + phraseBytes + kCarryRoom;
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    return buffer;
}

// Runs the scanners over the stream; length bytes of text are already in the buffer, the first
// of them at absolute offset base.
bool RunScanners(TReadStream &stream, std::vector<uint8_t> &buffer, size_t length, long long base,
                 std::initializer_list<TPhraseScanner *> scanners) {
    // The first pass runs on whatever is already in the buffer, which is empty for the Scan*Stream
    // functions. The first scanner that reports a hit ends the scan.
    bool atEnd = false;
    for (;;) {
        for (TPhraseScanner *scanner : scanners)
            if (scanner->Process(buffer.data(), length, base, atEnd))
                return true;
        // Every scanner has now seen the final window with atEnd set, and none reported a hit.
        if (atEnd)
            return false;
        // Keeps from the lowest absolute offset any scanner still needs, capped at the end of the
        // window. Example: base 0, length 61440 and KeepFrom 61430 give drop = 61430. The last 10
        // bytes move to the front and base becomes 61430.
        long long keep = base + static_cast<long long>(length);
        for (TPhraseScanner *scanner : scanners)
            keep = std::min(keep, scanner->KeepFrom());
        // The clamp keeps drop within 0..length even when a scanner asks for an offset before base
        // or past the window.
        const size_t drop = static_cast<size_t>(std::clamp<long long>(keep - base, 0, length));
        std::memmove(buffer.data(), buffer.data() + drop, length - drop);
        length -= drop;
        base += static_cast<long long>(drop);
        // Carried bytes plus a full block can exceed the buffer when a scanner holds on to more
        // than the phrase and the carry room.
        if (buffer.size() < length + kPhraseReadBlock)
            buffer.resize(length + kPhraseReadBlock);
        const size_t count = stream.Read(buffer.data() + length, kPhraseReadBlock);
        // An empty read marks the end. The loop then runs the scanners once more with atEnd set
        // before giving up.
        atEnd = count == 0;
        length += count;
    }
}

// Writes each UTF-16 unit as two bytes in the chosen order. 'A' (0x0041) becomes 41 00
// little-endian and 00 41 big-endian. Surrogate pairs are already two units, so they need no
// special case.
std::string Utf16Bytes(std::u16string_view phrase, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : phrase) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

// Stores 1 in 16 bits; the first byte in memory is 0 only on a big-endian host.
bool HostIsBigEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

// Inverts the outcome under csoNegate: a found phrase with negate set gives false.
bool Result(bool found, TContentSearchOptions options) {
    return found != options.Contains(csoNegate);
}

} // namespace

bool ScanAnsiStream(TReadStream &stream, std::string_view phrase, TContentSearchOptions options) {
    TPhraseScanner scanner(TTextEncoding::Ansi, std::string(phrase), options);
    auto &buffer = ThreadBuffer(phrase.size());
    return Result(RunScanners(stream, buffer, 0, 0, {&scanner}), options);
}

bool ScanUtf16Stream(TReadStream &stream, std::u16string_view phrase, TContentSearchOptions options,
                     bool swapBytes) {
    // swapBytes flips the host order. On a little-endian host, false selects UTF-16LE and true
    // selects UTF-16BE.
    const bool bigEndian = HostIsBigEndian() != swapBytes;
    TPhraseScanner scanner(bigEndian ? TTextEncoding::Utf16BE : TTextEncoding::Utf16LE,
                           Utf16Bytes(phrase, bigEndian), options);
    auto &buffer = ThreadBuffer(phrase.size() * 2);
    return Result(RunScanners(stream, buffer, 0, 0, {&scanner}), options);
}

bool ScanUtf8Stream(TReadStream &stream, std::string_view phrase, TContentSearchOptions options) {
    TPhraseScanner scanner(TTextEncoding::Utf8, std::string(phrase), options);
    auto &buffer = ThreadBuffer(phrase.size());
    return Result(RunScanners(stream, buffer, 0, 0, {&scanner}), options);
}

namespace {

// Scanners prepared for the phrases this thread searched last: a search tests the same phrase
// in many files, and preparing a scanner (folding classes, folded phrase) costs more than
// scanning a small file.
TPhraseScanner &PreparedScanner(TTextEncoding encoding, const std::string &phrase,
                                TContentSearchOptions options) {
    // Enough for the two scanners of one search plus those of a second search in between.
    constexpr size_t kCachedScanners = 8;
    // Kept in use order, least recently used at the front. unique_ptr keeps each scanner at a
    // fixed address, so the returned references stay valid when the vector reallocates.
    thread_local std::vector<std::unique_ptr<TPhraseScanner>> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if ((*it)->PreparedFor(encoding, phrase, options)) {
            // Most recently used last, so the eviction below never drops a scanner that the
            // current file is using.
            std::rotate(it, it + 1, cache.end());
            // A reused scanner may still hold state from the previous file.
            cache.back()->Restart();
            return *cache.back();
        }
    // Drops the least recently used scanner. In the two-scanner branch the first scanner has just
    // moved to the back, so fetching the second cannot evict it.
    if (cache.size() >= kCachedScanners)
        cache.erase(cache.begin());
    cache.push_back(std::make_unique<TPhraseScanner>(encoding, phrase, options));
    return *cache.back();
}

bool SearchStream(TFileReadStream &stream, const TStringVariants &variants,
                  TContentSearchOptions options) {
    // The largest byte length among the variants; UTF-16 takes two bytes per unit.
    const size_t phraseBytes = std::max(variants.Utf8.size(), variants.Unicode.size() * 2);
    auto &buffer = ThreadBuffer(phraseBytes);
    // The first block serves both to detect a byte-order mark and as the scanners' initial window,
    // so nothing is read twice.
    const size_t length = stream.Read(buffer.data(), kPhraseReadBlock);
    const uint8_t *head = buffer.data();
    bool found = false;
    if (length >= 2 &&
        ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        // FF FE is little-endian and FE FF is big-endian.
        const bool bigEndian = head[0] == 0xFE;
        const std::string phrase = Utf16Bytes(variants.Unicode, bigEndian);
        TPhraseScanner &scanner = PreparedScanner(
            bigEndian ? TTextEncoding::Utf16BE : TTextEncoding::Utf16LE, phrase, options);
        // A base of -2 puts the mark at offsets -2 and -1, so text offsets count from the first
        // character after it. The same applies to the 3-byte UTF-8 mark below.
        found = RunScanners(stream, buffer, length, -2, {&scanner});
    } else if (length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        TPhraseScanner &scanner = PreparedScanner(TTextEncoding::Utf8, variants.Utf8, options);
        found = RunScanners(stream, buffer, length, -3, {&scanner});
    } else if (!variants.AnsiComplete) {
        TPhraseScanner &utf8 = PreparedScanner(TTextEncoding::Utf8, variants.Utf8, options);
        found = RunScanners(stream, buffer, length, 0, {&utf8});
    } else if (variants.Utf8 != variants.Ansi) {
        TPhraseScanner &ansi = PreparedScanner(TTextEncoding::Ansi, variants.Ansi, options);
        TPhraseScanner &utf8 = PreparedScanner(TTextEncoding::Utf8, variants.Utf8, options);
        found = RunScanners(stream, buffer, length, 0, {&ansi, &utf8});
    } else {
        TPhraseScanner &ansi = PreparedScanner(TTextEncoding::Ansi, variants.Ansi, options);
        found = RunScanners(stream, buffer, length, 0, {&ansi});
    }
    return Result(found, options);
}

} // namespace

// Opening the stream throws for missing or non-regular files. The cancel flag is checked at every
// Read, which throws TReadCancelled.
bool FindPhraseInFile(const std::string &fileName, const TStringVariants &variants,
                      TContentSearchOptions options, const std::atomic<bool> *cancel) {
    TFileReadStream stream(fileName);
    stream.SetCancelFlag(cancel);
    return SearchStream(stream, variants, options);
}

// Opens name relative to dirFd. With knownRegular set, the stream skips its check before opening
// but still checks the opened handle.
bool FindPhraseInFile(int dirFd, const char *name, const TStringVariants &variants,
                      TContentSearchOptions options, bool knownRegular,
                      const std::atomic<bool> *cancel) {
    TFileReadStream stream(dirFd, name, knownRegular);
    stream.SetCancelFlag(cancel);
    return SearchStream(stream, variants, options);
}
