// Texts of the operations, and the check that a job's paths all name items.
#include "fileops/jobspec.h"

#include "core/bytepath.h"

#include <string_view>

namespace fileops {

namespace {

// The root ("/", "//") has no last component and so names no item either.
bool namesAnItem(std::string_view path) {
    const std::string name = BytePath::fileName(path);
    return !name.empty() && name != "/" && name != "." && name != "..";
}

} // namespace

std::string refusedPaths(const JobSpec &job) {
    for (const auto *paths : {&job.sources, &job.targetPaths})
        for (const std::string &path : *paths)
            if (!namesAnItem(path))
                return "“" + path + "”不是一个文件或文件夹的路径：名称不能为空，也不能是“.”或“..”";
    return {};
}

const char *operationText(Operation operation) {
    switch (operation) {
    case Operation::Copy:
        return "复制";
    case Operation::Move:
        return "移动";
    case Operation::Link:
        return "创建快捷方式";
    case Operation::Delete:
        return "删除";
    case Operation::Trash:
        return "移到回收站";
    case Operation::Restore:
        return "还原";
    case Operation::Rename:
        return "重命名";
    case Operation::NewFolder:
        return "新建文件夹";
    case Operation::NewFile:
    case Operation::NewFromTemplate:
        return "新建文件";
    }
    return "";
}

} // namespace fileops
