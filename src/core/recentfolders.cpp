// RecentFolders: recording rules and the "kezmru.kez" file format.
#include "core/recentfolders.h"
#include "core/visitedlist.h"

#include <sstream>

void RecentFolders::record(const std::string &key) {
    // The skip applies only to the record right after choose(): a matching key is dropped once,
    // and any other key clears the pending skip.
    if (m_skipNext && *m_skipNext == key) {
        m_skipNext.reset();
        return;
    }
    m_skipNext.reset();
    append(key);
}

void RecentFolders::append(const std::string &key) {
    // Empty keys are never stored; loadFromFile() also appends through here, so blank lines in the
    // file are dropped.
    if (key.empty()) {
        return;
    }
    appendVisited(m_entries, key, kKeptBeforeAppend);
}

std::optional<std::string> RecentFolders::choose(std::size_t index) {
    if (index >= m_entries.size()) {
        return std::nullopt;
    }
    // Remembered so the visit this choice causes does not move the entry.
    m_skipNext = m_entries[index];
    return m_entries[index];
}

void RecentFolders::clear() {
    m_entries.clear();
    m_skipNext.reset();
}

std::vector<std::size_t> RecentFolders::menuIndexes() const {
    std::vector<std::size_t> result;
    // Counts down from the size and emits i - 2, which leaves out the newest index. With 4
    // entries: 2, 1, 0; with 0 or 1 entries: none.
    for (std::size_t i = m_entries.size(); i > 1; --i) {
        result.push_back(i - 2);
    }
    return result;
}

std::string RecentFolders::escapeLine(const std::string &key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string RecentFolders::unescapeLine(const std::string &line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash as the last byte is kept as it is; any other escaped byte gives itself, so
        // "\\\\" gives one backslash and "\\x" gives "x".
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

bool RecentFolders::saveToFile(const std::string &path) const {
    std::string text;
    for (const std::string &key : m_entries) {
        text += escapeLine(key);
        text += '\n';
    }
    return AtomicFile::replace(path, text);
}

AtomicFile::Status RecentFolders::loadFromFile(const std::string &path,
                                               AtomicFile::ReadFunction readFunction) {
    // Cleared first, so any failed read leaves an empty list and no pending skip.
    clear();
    const AtomicFile::ReadResult read = AtomicFile::read(path, kMaxFileBytes, readFunction);
    if (read.status != AtomicFile::Status::Read) {
        return read.status;
    }
    std::istringstream in(read.bytes);
    std::string line;
    while (std::getline(in, line)) {
        // Removes the CR of a CRLF ending; a CR inside a key was written as "\\r", so a trailing
        // CR here is always a line ending.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        append(unescapeLine(line));
    }
    return read.status;
}
