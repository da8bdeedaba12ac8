// renamecheck: a new name checked against the rules and the item's folder.
#include "filelist/renamecheck.h"

#include "core/kezstr.h"
#include "platform/displayname.h"

#include <sys/stat.h>

namespace renamecheck {

QString refusal(const ShellItem &item, const QByteArray &newName) {
    if (newName.isEmpty() || newName == "." || newName == ".." || newName.contains('/'))
        return QString::fromUtf8(kezstr(KezStr::NameInvalid));
    const QByteArray target = item.folderPath() + '/' + newName;
    struct stat status {};
    if (lstat(target.constData(), &status) == 0)
        return QString::fromUtf8(kezstr(KezStr::NameTaken))
            .replace(QLatin1String("%s"), DisplayName::plainText(newName));
    return {};
}

} // namespace renamecheck
