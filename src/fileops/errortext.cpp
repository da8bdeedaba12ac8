// Chinese texts of the system errors a file operation meets.
#include "fileops/errortext.h"

#include <cerrno>
#include <cstring>

namespace fileops {

std::string errorText(int errorNumber) {
    switch (errorNumber) {
    // Both quota and full-disk errors read as lack of space on the target.
    case ENOSPC:
    case EDQUOT:
        return "目标磁盘空间不足";
    case EACCES:
    case EPERM:
        return "没有权限";
    case ENOENT:
        return "找不到该项目";
    case EEXIST:
        return "已存在同名项目";
    case ENAMETOOLONG:
        return "名称太长";
    case EROFS:
        return "磁盘是只读的";
    case EIO:
        return "读写磁盘时出错";
    case ENOTEMPTY:
        return "文件夹不是空的";
    case EBUSY:
    case ETXTBSY:
        return "该项目正在使用中";
    case EXDEV:
        return "不能跨磁盘执行此操作";
    case EINVAL:
        return "名称或参数无效";
    case EISDIR:
        return "这是一个文件夹";
    case ENOTDIR:
        return "不是文件夹";
    case ELOOP:
        return "符号链接层数过多";
    case EMFILE:
    case ENFILE:
        return "打开的文件过多";
    case EFBIG:
        return "文件太大，目标文件系统不支持";
    case ENOTSUP:
        return "目标文件系统不支持此操作";
    case ENODEV:
    case ENXIO:
        return "设备不可用";
    case ESTALE:
        return "网络文件句柄已失效";
    default:
        // Unlisted numbers show the raw errno and the C library's text, as in 系统错误 N（strerror
        // text）.
        return std::string("系统错误 ") + std::to_string(errorNumber) + "（" +
               std::strerror(errorNumber) + "）";
    }
}

std::string errorMessage(std::string_view what, int errorNumber) {
    // For example, ("a.txt", EACCES) gives "a.txt：没有权限".
    return std::string(what) + "：" + errorText(errorNumber);
}

ErrorKind errorKindOf(int errorNumber, bool writing) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return ErrorKind::NoSpace;
    case EACCES:
    case EPERM:
    // A read-only disk is reported as a permission problem, although its text differs.
    case EROFS:
        return ErrorKind::Permission;
    case ENOENT:
        // A missing item means the target while writing and the source while reading.
        return writing ? ErrorKind::TargetMissing : ErrorKind::SourceMissing;
    case ENAMETOOLONG:
        return ErrorKind::NameTooLong;
    // Every other errno, EEXIST and EXDEV included, is an I/O error.
    default:
        return ErrorKind::Io;
    }
}

} // namespace fileops
