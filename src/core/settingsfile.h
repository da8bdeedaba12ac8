// SettingsFile: reader and writer of the program's INI settings file ("tabfile.kez").
#pragma once

#include "core/atomicfile.h"

#include <stdexcept>
#include <string>
#include <vector>

// Raised when a write cannot reach the disk; what() is "Unable to write to <path>".
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const std::string &path)
        : std::runtime_error("Unable to write to " + path), path_(path) {}
    const std::string &path() const { return path_; }

private:
    std::string path_;
    AtomicFile::ReadFunction readFunction_ = nullptr;
    bool refused_ = false;
    mutable bool readFailed_ = false;
};

// One INI file opened by path. It keeps no copy of the file: every read parses the file
// afresh and every write replaces it at once, atomically (temporary file beside it, then
// rename), so a crash never leaves a truncated file. Section and key names match without
// regard to ASCII letter case. Texts are UTF-8; the file keeps the encoding it was found in
// (UTF-8 with or without BOM, UTF-16LE with BOM, GB18030), new files are UTF-8. Lines that the
// file's encoding cannot decode are kept byte for byte and ignored by reads.
// A file that cannot be read completely (read error, not a regular file, larger than 8 MB) reads
// as missing and is never rewritten: a write based on part of a file would lose the rest.
// Not thread-safe: used from one thread (the user-interface thread).
class SettingsFile {
public:
    // `readFunction` replaces read(2) for the file's content (tests inject read errors with it).
    explicit SettingsFile(std::string path, AtomicFile::ReadFunction readFunction = nullptr);

    const std::string &path() const { return path_; }

    // What reading the file finds now: Read or Missing when it can be used.
    AtomicFile::Status check() const;
    // From now on the file is left exactly as it is: reads give their defaults, writes raise
    // SettingsWriteError and deleteKey() fails. For a file found unusable at start, so that
    // nothing read from a transient success is ever mixed with the defaults shown.
    void refuse() { refused_ = true; }
    bool isRefused() const { return refused_; }
    // Whether a read since the object was made found the file unreadable (and gave defaults).
    bool hadReadFailure() const { return readFailed_; }
    // Deletes temporary files a write killed part-way left beside the file.
    void removeStaleTemporaries() const;

    // Reads never fail: a missing or unreadable file, section, key or an unparsable value
    // gives `def`.
    bool readBool(const std::string &section, const std::string &key, bool def) const;
    int readInteger(const std::string &section, const std::string &key, int def) const;
    std::string readString(const std::string &section, const std::string &key,
                           const std::string &def) const;

    // Writes replace the value in its line, append a new key at the end of its section, or
    // append a missing section at the end of the file; the first write creates the file.
    // Throw SettingsWriteError when the file cannot be written (read-only file or folder,
    // disk full), could not be read completely, or when the key or value cannot be stored in
    // one line.
    void writeBool(const std::string &section, const std::string &key, bool value);
    void writeInteger(const std::string &section, const std::string &key, int value);
    void writeString(const std::string &section, const std::string &key, const std::string &value);

    // Removes the key's line; returns false when the file could not be read or written.
    bool deleteKey(const std::string &section, const std::string &key);

    // The section's entries as "key=value" lines in line order. A key that occurs twice
    // yields its first value both times (keys are looked up by name).
    std::vector<std::string> readSection(const std::string &section) const;
    // The section's key names in line order.
    std::vector<std::string> sectionKeys(const std::string &section) const;

    // Parses an integer value as the file format defines it ("0x"/"$" hexadecimal, decimal
    // otherwise); false when the text is not a number.
    static bool parseInteger(const std::string &text, int &out);

private:
    std::string path_;
    AtomicFile::ReadFunction readFunction_ = nullptr;
    bool refused_ = false;
    mutable bool readFailed_ = false;
};
