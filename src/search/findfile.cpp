// The search engine: walks the target folders of its criteria and reports folders and hits.
#include "search/findfile.h"

#include "search/fileattributes.h"
#include "search/namemask.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Attribute bits that keep a subfolder from being entered when the criteria require them clear:
// hidden, system, device, temporary, offline, encrypted and virtual.
constexpr uint32_t kSubfolderBlockingAttributes = 0x15146;

// Nice values for the worker's priorities below normal; raising above normal is tried and left
// alone when the system refuses it.
int NiceOf(TThreadPriority priority) {
    switch (priority) {
    case tpLowest:
        return 10;
    case tpLower:
        return 5;
    case tpHigher:
        return -5;
    case tpHighest:
        return -10;
    case tpTimeCritical:
        return -15;
    default:
        return 0;
    }
}

void ApplyPriority(TThreadPriority priority) {
    if (priority == tpIdle) {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
        return;
    }
    if (const int nice = NiceOf(priority))
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

// Most folder handles a walk holds at once. Holding the handles of the folders whose subfolders
// are still being walked makes opening the next subfolder a lookup of one name; beyond this
// many the shallowest are given up and reopened when the walk returns to them. A few dozen
// cover the depth of ordinary trees and leave the process's other work its handles.
constexpr size_t kMaxHeldFolders = 64;

// The share of the open-file limit a walk may hold: a quarter, and at least one handle.
size_t HeldFolderBudget() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxHeldFolders;
    return std::clamp<size_t>(static_cast<size_t>(limit.rlim_cur / 4), 1, kMaxHeldFolders);
}

} // namespace

TFindFile::TFindFile() = default;

TFindFile::~TFindFile() {
    fDestroying = true;
    if (SearchThread) {
        fAborted = true;
        SearchThread->join();
        SearchThread.reset();
    }
    fAlive.reset();
    if (fBusy)
        FinishRun();
}

void TFindFile::Execute() {
    if (fBusy)
        return;
    if (fThreaded && !fPostToOwner)
        throw std::logic_error("A threaded search needs a post function (SetPostToOwner)");
    StartRun();
    if (!fThreaded) {
        try {
            SearchTargets();
        } catch (...) {
            FinishRun();
            throw;
        }
        FinishRun();
        return;
    }
    try {
        std::weak_ptr<int> alive = fAlive;
        const TThreadPriority priority = fThreadPriority;
        SearchThread = std::make_unique<std::thread>([this, alive, priority] {
            ApplyPriority(priority);
            ThreadBody(alive);
        });
    } catch (...) {
        FinishRun();
        throw;
    }
}

void TFindFile::Abort() {
    if (fBusy)
        fAborted = true;
}

void TFindFile::StartRun() {
    fBusy = true;
    fAborted = false;
    ActiveCriteria = std::make_unique<TSearchCriteria>();
    ActiveCriteria->Assign(&fCriteria);
    SubfolderOffAttrs = ActiveCriteria->Attributes().OffAttributes() & kSubfolderBlockingAttributes;
    hitDetails_ = fHitDetails;
    // A content test of a huge file ends within one block after Abort.
    ActiveCriteria->Content().SetCancelFlag(&fAborted);
    heldFdBudget_ = HeldFolderBudget();
    NotifySearchBegin();
}

void TFindFile::FinishRun() {
    ActiveCriteria.reset();
    ActiveTarget = nullptr;
    activeMasks_.clear();
    levels_.clear();
    levels_.shrink_to_fit();
    fBusy = false;
    NotifySearchFinish();
}

void TFindFile::SearchTargets() {
    TTargetPaths &targets = ActiveCriteria->Files().BuildTargetPaths();
    for (size_t i = 0; i < targets.Count(); ++i) {
        if (fAborted)
            break;
        fCurrentLevel.store(0, std::memory_order_relaxed);
        ActiveTarget = &targets.GetItems(i);
        activeMasks_.clear();
        for (const std::string &mask : ActiveTarget->FileMasks())
            activeMasks_.emplace_back(mask);
        path_ = ActiveTarget->Folder();
        WalkTarget();
    }
}

void TFindFile::WalkTarget() {
    // Closes the held handles and leaves the level at 0 however the walk ends (abort, or an
    // error of a handler).
    struct WalkGuard {
        TFindFile &engine;
        ~WalkGuard() {
            engine.CloseAllHeldFds();
            engine.fCurrentLevel.store(0, std::memory_order_relaxed);
        }
    } guard{*this};
    depth_ = 0;
    EnterFolder(false);
    while (depth_ > 0 && !fAborted) {
        WalkLevel &top = levels_[depth_ - 1];
        if (top.next >= top.subfolders.size()) {
            CloseHeldFd(top);
            --depth_;
            continue;
        }
        const char *name = top.subfolders.data() + top.next;
        const size_t nameLength = __builtin_strlen(name);
        top.next += nameLength + 1;
        // Copied out: entering the subfolder may add a level and move the names.
        childName_.assign(name, nameLength);
        path_.resize(top.pathLength);
        path_.append(childName_);
        path_.push_back('/');
        EnterFolder(top.next >= top.subfolders.size());
    }
}

void TFindFile::EnterFolder(bool parentDone) {
    const auto currentLevel = static_cast<uint16_t>(depth_ + 1);
    fCurrentLevel.store(currentLevel, std::memory_order_relaxed);
    const TFolderIgnore ignore = NotifyFolderChange(path_);
    const bool testEntries = (ignore == fiNone || ignore == fiJustSubfolders) &&
                             currentLevel >= ActiveTarget->MinLevel();
    const bool enterSubfolders =
        ActiveTarget->Recursive() && (ignore == fiNone || ignore == fiJustThis) &&
        (ActiveTarget->MaxLevel() == 0 || currentLevel < ActiveTarget->MaxLevel());
    int fd = -1;
    if (testEntries || enterSubfolders) {
        if (depth_ == 0) {
            fd = OpenTargetFolder(path_);
        } else {
            const int parentFd = ParentFd(depth_ - 1);
            fd = parentFd < 0 ? -1 : OpenSubfolder(parentFd, childName_.c_str());
        }
        if (fd < 0)
            ReportFolderError(errno);
    }
    // The parent's handle is needed only to open its subfolders: after the last one it goes.
    if (parentDone && depth_ > 0)
        CloseHeldFd(levels_[depth_ - 1]);
    if (fd < 0)
        return;
    struct FdGuard {
        int fd;
        ~FdGuard() {
            if (fd >= 0)
                ::close(fd);
        }
    } fdGuard{fd};
    if (!reader_.ReadFrom(fd)) {
        ReportFolderError(errno);
        return;
    }

    if (testEntries) {
        for (const TNameMask &mask : activeMasks_) {
            const bool complete = reader_.ForEach([&](const TDirEnumerator::Entry &entry) {
                if (fAborted)
                    return false;
                if (!mask.Matches(entry.Name))
                    return true;
                TFindData data(fd, entry.Name, entry.Type);
                if (AcceptFile(path_, data))
                    NotifyFileMatch(path_, data);
                return true;
            });
            if (!complete)
                return;
        }
    }
    if (!enterSubfolders)
        return;
    if (levels_.size() <= depth_)
        levels_.emplace_back();
    WalkLevel &level = levels_[depth_];
    level.subfolders.clear();
    level.next = 0;
    level.pathLength = path_.size();
    level.fd = -1;
    CollectSubfolders(fd, level.subfolders);
    if (level.subfolders.empty() || fAborted)
        return;
    ++depth_;
    HoldFd(level, fd);
    fdGuard.fd = -1;
}

// Names of the subfolders of the folder just read that the walk enters, in the read's order.
void TFindFile::CollectSubfolders(int fd, std::string &names) {
    const bool statSubfolders = (SubfolderOffAttrs & kAttributesNeedingStat) != 0;
    reader_.ForEach([&](const TDirEnumerator::Entry &entry) {
        if (fAborted)
            return false;
        if (entry.Type != DT_DIR && entry.Type != DT_UNKNOWN)
            return true;
        TFindData data(fd, entry.Name, entry.Type);
        if (!data.IsDirectory())
            return true;
        if (statSubfolders)
            data.LoadDetails();
        if (data.Attributes() & SubfolderOffAttrs)
            return true;
        names.append(entry.Name);
        names.push_back('\0');
        return true;
    });
}

int TFindFile::OpenTargetFolder(const std::string &folder) {
    // A target may be a symbolic link to a folder, so links are followed here.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(folder.c_str(), kFlags);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    // Longer than the system takes in one call: open it piece by piece from the root.
    fd = ::open("/", kFlags);
    size_t start = 1;
    while (fd >= 0 && start < folder.size()) {
        size_t end = start;
        while (end < folder.size()) {
            const size_t slash = folder.find('/', end);
            const size_t next = slash == std::string::npos ? folder.size() : slash + 1;
            if (next - start >= PATH_MAX && end > start)
                break;
            end = next;
        }
        const std::string piece = folder.substr(start, end - start);
        const int next = ::openat(fd, piece.c_str(), kFlags);
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
        start = end;
    }
    return fd;
}

int TFindFile::OpenSubfolder(int parentFd, const char *name) {
    // A subfolder is entered only as the real folder it was when read, never through a link.
    for (;;) {
        const int fd =
            ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE))
            return fd;
        // Out of handles (the process's other work holds many): give up held ones and retry.
        if (!ReleaseShallowestFd(parentFd)) {
            errno = EMFILE;
            return -1;
        }
    }
}

// The open handle of levels_[index], reopened from the nearest ancestor that still holds one
// (or from the target's path) when it was given up.
int TFindFile::ParentFd(size_t index) {
    if (levels_[index].fd >= 0)
        return levels_[index].fd;
    size_t from = index;
    while (from > 0 && levels_[from].fd < 0)
        --from;
    int fd = levels_[from].fd;
    bool owned = false; // fd is a temporary handle of ours, not a held one
    if (fd < 0) {
        fd = OpenTargetFolder(path_.substr(0, levels_[0].pathLength));
        owned = true;
    }
    // The ancestors just above index are held on the way down too: the walk returns to them
    // next, and would otherwise reopen each of them from far above.
    const size_t holdFrom = index - std::min(index, heldFdBudget_ / 2);
    for (size_t k = from + 1; fd >= 0 && k <= index; ++k) {
        const size_t start = levels_[k - 1].pathLength;
        const std::string name = path_.substr(start, levels_[k].pathLength - start - 1);
        const int next = OpenSubfolder(fd, name.c_str());
        const int error = errno;
        if (owned)
            ::close(fd);
        fd = next;
        owned = fd >= 0 && k < holdFrom;
        if (fd >= 0 && !owned)
            HoldFd(levels_[k], fd);
        errno = error;
    }
    if (owned && fd >= 0) // index == 0: the target reopened by its path
        HoldFd(levels_[index], fd);
    return fd;
}

void TFindFile::HoldFd(WalkLevel &level, int fd) {
    if (heldFds_ >= heldFdBudget_)
        ReleaseShallowestFd(fd);
    level.fd = fd;
    ++heldFds_;
}

void TFindFile::CloseHeldFd(WalkLevel &level) {
    if (level.fd < 0)
        return;
    ::close(level.fd);
    level.fd = -1;
    --heldFds_;
}

// Gives up the held handle nearest the target other than keep; the deep ones are the ones the
// walk needs next.
bool TFindFile::ReleaseShallowestFd(int keep) {
    for (size_t i = 0; i < depth_; ++i)
        if (levels_[i].fd >= 0 && levels_[i].fd != keep) {
            CloseHeldFd(levels_[i]);
            return true;
        }
    return false;
}

void TFindFile::CloseAllHeldFds() {
    for (size_t i = 0; i < depth_; ++i)
        CloseHeldFd(levels_[i]);
    depth_ = 0;
}

void TFindFile::ReportFolderError(int error) {
    if (fOnFolderError && !fAborted)
        fOnFolderError(*this, path_, error);
}

void TFindFile::ReportFileError(std::string_view folder, std::string_view name, int error) {
    if (fOnFileError && !fAborted)
        fOnFileError(*this, folder, name, error);
}

void TFindFile::NotifySearchBegin() {
    if (fOnSearchBegin)
        fOnSearchBegin(*this);
}

void TFindFile::NotifySearchFinish() {
    if (fOnSearchFinish && !fDestroying)
        fOnSearchFinish(*this);
}

TFolderIgnore TFindFile::NotifyFolderChange(const std::string &Folder) {
    TFolderIgnore ignore = fiNone;
    if (!fAborted && fOnFolderChange)
        fOnFolderChange(*this, Folder, ignore);
    return ignore;
}

void TFindFile::NotifyFileMatch(std::string_view Folder, TFindData &FindData) {
    if (fAborted || !fOnFileMatch)
        return;
    TFileDetails details;
    details.Location = Folder;
    details.Name = FindData.Name();
    if (hitDetails_)
        FindData.LoadDetails();
    details.Attributes = FindData.Attributes();
    if (FindData.DetailsLoaded()) {
        details.Size = FindData.Size();
        details.CreatedTime = FileTimeToLocalDateTime(FindData.CreationTime());
        details.ModifiedTime = FileTimeToLocalDateTime(FindData.LastWriteTime());
        details.AccessedTime = FileTimeToLocalDateTime(FindData.LastAccessTime());
    }
    fOnFileMatch(*this, details);
}

bool TFindFile::AcceptFile(std::string_view Folder, TFindData &FindData) {
    if (fAborted)
        return false;
    int readError = 0;
    const bool accepted = ActiveCriteria->Matches(Folder, FindData, &readError);
    if (readError != 0)
        ReportFileError(Folder, FindData.Name(), readError);
    return accepted;
}

void TFindFile::ThreadBody(std::weak_ptr<int> alive) {
    std::string error;
    try {
        SearchTargets();
    } catch (const std::exception &e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error in the search thread";
    }
    // The last action of the worker: nothing of the engine is touched after this post.
    fPostToOwner([this, alive, error] {
        if (alive.expired())
            return;
        if (!error.empty())
            ShowError(error);
        HandleThreadMessage();
    });
}

void TFindFile::HandleThreadMessage() {
    if (SearchThread) {
        SearchThread->join();
        SearchThread.reset();
    }
    FinishRun();
}

void TFindFile::ShowError(const std::string &message) {
    if (fErrorDisplay)
        fErrorDisplay(message);
    else
        std::cerr << message << '\n';
}
