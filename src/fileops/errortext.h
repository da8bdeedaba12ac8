// Chinese messages for system errors and the kind of error a question reports.
#pragma once

#include "fileops/jobquestions.h"

#include <string>
#include <string_view>

namespace fileops {

// The user's words for an errno ("目标磁盘空间不足", "没有权限", ...).
std::string errorText(int errorNumber);
// "<what>：<errorText>" with the item's name shown as far as it is text.
std::string errorMessage(std::string_view what, int errorNumber);
// The question kind of an errno met while writing (`writing`) or reading a source.
ErrorKind errorKindOf(int errorNumber, bool writing);

} // namespace fileops
