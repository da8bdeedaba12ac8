// All criteria of a search bundled, and the per-entry test in its cheap-to-costly order.
#include "search/searchcriteria.h"

#include "search/fileattributes.h"

#include <dirent.h>

void TSearchCriteria::Assign(const TCustomCriteria *source) {
    const TSearchCriteria &other = AssignSource(source, *this);
    fFiles.Assign(&other.fFiles);
    fAttributes.Assign(&other.fAttributes);
    fTimeStamp.Assign(&other.fTimeStamp);
    fSize.Assign(&other.fSize);
    fContent.Assign(&other.fContent);
}

void TSearchCriteria::Clear() {
    fFiles.Clear();
    fAttributes.Clear();
    fTimeStamp.Clear();
    fSize.Clear();
    fContent.Clear();
}

bool TSearchCriteria::NeedsDetails() const {
    return (fAttributes.UsedAttributes() & kAttributesNeedingStat) != 0 || fSize.Active() ||
           fTimeStamp.Active();
}

bool TSearchCriteria::Matches(std::string_view folder, TFindData &findData, int *readError) const {
    if (readError)
        *readError = 0;
    if ((fAttributes.UsedAttributes() & kAttributesNeedingStat) && !findData.LoadDetails())
        return false;
    if (!fAttributes.Matches(findData.Attributes()))
        return false;
    if (fSize.Active() && (!findData.LoadDetails() || !fSize.Matches(findData.Size())))
        return false;
    if (fTimeStamp.Active() &&
        (!findData.LoadDetails() ||
         !fTimeStamp.Matches(findData.CreationTime(), findData.LastWriteTime(),
                             findData.LastAccessTime())))
        return false;
    if (!fFiles.Matches(folder, findData.Name()))
        return false;
    if (fContent.Phrase().empty())
        return true;
    if (findData.DirFd() >= 0) {
        // Only regular files are searched. Folders, devices, pipes and sockets are never
        // opened: opening some devices has side effects and a pipe may block. A link (or an
        // entry of unknown type) is checked by the stream before it is opened.
        const unsigned char type = findData.Type();
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            return false;
        return fContent.MatchesAt(findData.DirFd(), findData.Name(), type == DT_REG, readError);
    }
    contentPath_.assign(folder);
    contentPath_.append(findData.Name());
    return fContent.Matches(contentPath_, readError);
}
