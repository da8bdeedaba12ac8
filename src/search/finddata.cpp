// One directory entry as the search tests it, with its details read only when needed.
#include "search/finddata.h"

#include "search/fileattributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

// Maps the d_type of a directory read to the attribute bits known without a stat; an unknown type
// gives 0.
uint32_t AttributesOfType(unsigned char dType) {
    switch (dType) {
    case DT_DIR:
        return faDirectory;
    case DT_REG:
        return faArchive;
    case DT_LNK:
        return faReparsePoint;
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK:
        return faDevice | faSystem;
    default:
        return 0;
    }
}

// Turns a stat mode back into a d_type value, DT_UNKNOWN when no file-type test matches.
unsigned char TypeOfMode(mode_t mode) {
    if (S_ISDIR(mode))
        return DT_DIR;
    if (S_ISREG(mode))
        return DT_REG;
    if (S_ISLNK(mode))
        return DT_LNK;
    if (S_ISCHR(mode))
        return DT_CHR;
    if (S_ISBLK(mode))
        return DT_BLK;
    if (S_ISFIFO(mode))
        return DT_FIFO;
    if (S_ISSOCK(mode))
        return DT_SOCK;
    return DT_UNKNOWN;
}

// A file counts as sparse when at least one page of its length has no storage; smaller gaps are
// the block rounding and inline data of ordinary files.
constexpr uint64_t kSparseSlack = 4096;

TFileTime ToFileTime(const struct statx_timestamp &t) {
    return UnixTimeToFileTime(t.tv_sec, t.tv_nsec);
}

} // namespace

TFindData::TFindData(int dirFd, std::string_view name, unsigned char dType)
    : dirFd_(dirFd), name_(name) {
    // When the read gave no type, an fstatat that does not follow links learns it; if that call
    // fails the type stays DT_UNKNOWN and the attributes 0, apart from the hidden bit.
    if (dType == DT_UNKNOWN) {
        struct stat info {};
        const std::string path(name);
        if (::fstatat(dirFd, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            dType = TypeOfMode(info.st_mode);
    }
    type_ = dType;
    attributes_ = AttributesOfType(dType);
    // A leading dot makes the entry hidden, e.g. ".git", and also "." and "..".
    if (!name.empty() && name.front() == '.')
        attributes_ |= faHidden;
}

TFindData TFindData::FromValues(std::string_view name, uint32_t attributes, int64_t size,
                                TFileTime created, TFileTime accessed, TFileTime written) {
    TFindData data;
    data.name_ = name;
    data.attributes_ = attributes;
    // Marked loaded so that LoadDetails and the getters return these values without a statx;
    // dirFd_ stays -1.
    data.loaded_ = true;
    data.size_ = size;
    data.created_ = created;
    data.accessed_ = accessed;
    data.written_ = written;
    return data;
}

bool TFindData::LoadDetails() {
    // Both outcomes are kept: a failed load is not tried again and the values stay 0.
    if (loaded_ || loadFailed_)
        return loaded_;
    // The name is not zero-terminated inside the caller's view; names are short, so a small
    // local copy is cheaper than a heap string.
    char path[256 + 1];
    // A name of 257 bytes or more does not fit with its zero byte and counts as a failed load.
    if (name_.size() >= sizeof(path)) {
        loadFailed_ = true;
        return false;
    }
    name_.copy(path, name_.size());
    path[name_.size()] = '\0';
    struct statx info {};
    constexpr unsigned kMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME |
                               STATX_MTIME | STATX_CTIME | STATX_BTIME;
    // AT_STATX_DONT_SYNC lets a network filesystem answer from its cache instead of asking the
    // server.
    if (::statx(dirFd_, path, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, kMask, &info) != 0) {
        loadFailed_ = true;
        return false;
    }
    const bool directory = S_ISDIR(info.stx_mode);
    // Read-only when the owner's write bit is clear; a symbolic link is never marked read-only.
    if (!(info.stx_mode & S_IWUSR) && !S_ISLNK(info.stx_mode))
        attributes_ |= faReadOnly;
    if (info.stx_attributes & STATX_ATTR_COMPRESSED)
        attributes_ |= faCompressed;
    if (info.stx_attributes & STATX_ATTR_ENCRYPTED)
        attributes_ |= faEncrypted;
    // stx_blocks counts 512-byte units. A 1,000,000-byte file with 100 blocks: 51,200 + 4096 <=
    // 1,000,000, so sparse; a 10,000-byte file with 16 blocks: 8192 + 4096 > 10,000, so not
    // sparse.
    if (S_ISREG(info.stx_mode) && info.stx_blocks * 512 + kSparseSlack <= info.stx_size)
        attributes_ |= faSparseFile;
    size_ = directory ? 0 : static_cast<int64_t>(info.stx_size);
    written_ = ToFileTime(info.stx_mtime);
    accessed_ = ToFileTime(info.stx_atime);
    // Birth time when the filesystem reports it, else the status-change time.
    created_ =
        (info.stx_mask & STATX_BTIME) ? ToFileTime(info.stx_btime) : ToFileTime(info.stx_ctime);
    loaded_ = true;
    return true;
}

int64_t TFindData::Size() {
    // Loads on first use; after a failed load the getters return 0.
    LoadDetails();
    return size_;
}

TFileTime TFindData::CreationTime() {
    LoadDetails();
    return created_;
}

TFileTime TFindData::LastAccessTime() {
    LoadDetails();
    return accessed_;
}

TFileTime TFindData::LastWriteTime() {
    LoadDetails();
    return written_;
}
