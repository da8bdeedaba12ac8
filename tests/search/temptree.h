// A temporary folder tree for the search tests, removed with the object.
#pragma once

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class TempTree {
public:
    TempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xzsearch-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        root_ += '/';
    }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        // Relative to open folders, so trees deeper than PATH_MAX go as well.
        RemoveAt(AT_FDCWD, root_.c_str());
    }
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    // The root folder, ending with "/".
    const std::string &Root() const { return root_; }
    std::string Path(std::string_view relative) const { return root_ + std::string(relative); }

    // Writes a file (creating its folders) and returns its full path.
    std::string File(std::string_view relative, std::string_view content = "") const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(content.data(), std::streamsize(content.size()));
        return path;
    }
    // Creates a folder (and its parents) and returns its full path ending with "/".
    std::string Folder(std::string_view relative) const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(path);
        return path.back() == '/' ? path : path + '/';
    }

    // Removes name inside the folder open as dirFd, with everything below it.
    static void RemoveAt(int dirFd, const char *name) {
        if (::unlinkat(dirFd, name, 0) == 0)
            return;
        // A folder closed to us is opened up first; if that fails, the open below says so.
        (void)!::fchmodat(dirFd, name, 0700, 0);
        const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (DIR *dir = ::fdopendir(fd)) {
                std::vector<std::string> names;
                while (const dirent *entry = ::readdir(dir))
                    if (std::string_view(entry->d_name) != "." &&
                        std::string_view(entry->d_name) != "..")
                        names.emplace_back(entry->d_name);
                for (const std::string &child : names)
                    RemoveAt(::dirfd(dir), child.c_str());
                ::closedir(dir);
            } else {
                ::close(fd);
            }
        }
        ::unlinkat(dirFd, name, AT_REMOVEDIR);
    }

private:
    std::string root_;
};
