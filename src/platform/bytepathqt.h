// BytePathQt: core's BytePath rules on paths held as QByteArray.
#pragma once

#include "core/bytepath.h"

#include <QByteArray>

#include <string_view>

// Thin overloads for the layers that keep native paths in QByteArray, so they split paths by
// the same rules as the engines instead of their own lastIndexOf('/'). Pure; any thread.
class BytePathQt {
public:
    static QByteArray join(const QByteArray &folder, const QByteArray &name) {
        return QByteArray::fromStdString(BytePath::join(view(folder), view(name)));
    }
    static QByteArray fileName(const QByteArray &path) {
        return QByteArray::fromStdString(BytePath::fileName(view(path)));
    }
    static QByteArray parent(const QByteArray &path) {
        return QByteArray::fromStdString(BytePath::parent(view(path)));
    }

private:
    static std::string_view view(const QByteArray &bytes) {
        return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
    }
};
