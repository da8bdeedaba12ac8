// TrashBin: trash folders per volume, .trashinfo reading and writing, restore and erase.
#include "fileops/trashbin.h"

namespace fileops {

TrashBin::TrashBin() : homeTrash_(defaultHomeTrash()) {}
TrashBin::TrashBin(std::string homeTrash, std::vector<std::string> topDirs)
    : homeTrash_(std::move(homeTrash)), topDirs_(std::move(topDirs)) {}
std::string TrashBin::defaultHomeTrash() {
    return {};
}
bool TrashBin::moveToTrash(const std::string &, std::string *, TrashError *) const {
    return false;
}
bool TrashBin::restore(const std::string &, TrashError *) const {
    return false;
}
bool TrashBin::erase(const std::string &, TrashError *) const {
    return false;
}
std::vector<TrashedItem> TrashBin::items() const {
    return {};
}
bool TrashBin::describe(const std::string &, TrashedItem *) const {
    return false;
}
std::vector<std::string> TrashBin::folders() const {
    return {};
}
bool TrashBin::contains(const std::string &) const {
    return false;
}
std::string TrashBin::encodePath(const std::string &path) {
    return path;
}
std::string TrashBin::decodePath(const std::string &encoded) {
    return encoded;
}

} // namespace fileops
