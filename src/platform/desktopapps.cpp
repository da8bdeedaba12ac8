// DesktopApps: application look-up and launching through the desktop's GIO library.
#include "platform/desktopapps.h"

// GIO's headers use "signals" as a field name, which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>
// Puts back Qt's meaning of signals for the rest of this file once the GIO header has been read.
#define signals Q_SIGNALS

namespace {

DesktopApps::App appOf(GAppInfo *info) {
    DesktopApps::App app;
    app.id = QString::fromUtf8(g_app_info_get_id(info));
    app.name = QString::fromUtf8(g_app_info_get_display_name(info));
    // Only a themed icon's first name is kept; any other kind of icon leaves iconName empty.
    if (GIcon *icon = g_app_info_get_icon(info); icon && G_IS_THEMED_ICON(icon)) {
        const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        if (names && names[0])
            app.iconName = QString::fromUtf8(names[0]);
    }
    return app;
}

} // namespace

QList<DesktopApps::App> DesktopApps::forType(const QString &mimeType) {
    QList<App> apps;
    // The default comes first, and the full list skips any entry with the default's id, so it
    // appears once. Each list element is unreffed when the list is freed.
    const App preferred = defaultFor(mimeType);
    if (!preferred.id.isEmpty())
        apps.append(preferred);
    GList *all = g_app_info_get_all_for_type(mimeType.toUtf8().constData());
    for (GList *node = all; node; node = node->next) {
        const App app = appOf(G_APP_INFO(node->data));
        if (app.id != preferred.id)
            apps.append(app);
    }
    g_list_free_full(all, g_object_unref);
    return apps;
}

DesktopApps::App DesktopApps::defaultFor(const QString &mimeType) {
    // FALSE means the application need not support URIs. The returned reference is owned here and
    // released once its fields are copied.
    GAppInfo *info = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!info)
        return {};
    const App app = appOf(info);
    g_object_unref(info);
    return app;
}

bool DesktopApps::launch(const QString &appId, const QList<QByteArray> &paths) {
    GList *all = g_app_info_get_all();
    GAppInfo *chosen = nullptr;
    for (GList *node = all; node && !chosen; node = node->next)
        if (QString::fromUtf8(g_app_info_get_id(G_APP_INFO(node->data))) == appId)
            chosen = G_APP_INFO(g_object_ref(node->data));
    g_list_free_full(all, g_object_unref);
    if (!chosen)
        return false;
    GList *files = nullptr;
    for (const QByteArray &path : paths)
        files = g_list_append(files, g_file_new_for_path(path.constData()));
    GError *error = nullptr;
    // A null launch context is passed. The GError is discarded, and only the returned flag reaches
    // the caller.
    const bool started = g_app_info_launch(chosen, files, nullptr, &error);
    if (error)
        g_error_free(error);
    g_list_free_full(files, g_object_unref);
    g_object_unref(chosen);
    return started;
}
