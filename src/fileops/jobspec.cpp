// Texts of the operations.
#include "fileops/jobspec.h"

namespace fileops {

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
