// FileLauncher: the default application of a file's type, started through GIO.
// GIO comes first: one of its headers names a struct member "signals", which Qt defines as
// a macro.
#include <gio/gio.h>

#include "platform/filelauncher.h"

#include <memory>

namespace {

struct GFreeDeleter {
    void operator()(void *p) const { g_free(p); }
};
struct GErrorDeleter {
    void operator()(GError *e) const { g_error_free(e); }
};

} // namespace

QByteArray FileLauncher::uriOf(const QByteArray &nativePath) {
    if (!nativePath.startsWith('/'))
        return {};
    std::unique_ptr<char, GFreeDeleter> uri(
        g_filename_to_uri(nativePath.constData(), nullptr, nullptr));
    return uri ? QByteArray(uri.get()) : QByteArray();
}

FileLauncher::Result FileLauncher::open(const QByteArray &nativePath) {
    const QByteArray uri = uriOf(nativePath);
    if (uri.isEmpty())
        return {Status::Failed, QString::fromUtf8(nativePath)};
    GError *rawError = nullptr;
    if (g_app_info_launch_default_for_uri(uri.constData(), nullptr, &rawError))
        return {Status::Started, {}};
    std::unique_ptr<GError, GErrorDeleter> error(rawError);
    // GIO answers "not supported" when no application is registered for the type.
    if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_SUPPORTED)
        return {Status::NoApplication, QString::fromUtf8(error->message)};
    return {Status::Failed, error ? QString::fromUtf8(error->message) : QString()};
}

void FileLauncher::preload() {
    if (GAppInfo *info = g_app_info_get_default_for_type("text/plain", FALSE))
        g_object_unref(info);
}
