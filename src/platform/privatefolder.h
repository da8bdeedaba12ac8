// PrivateFolder: folders and local sockets that only the current user can reach.
#pragma once

#include <QString>

// Where per-user rendezvous files (sockets, locks) may live without another local user being
// able to plant or block them: a folder owned by this user that no one else may enter. The
// runtime folder ($XDG_RUNTIME_DIR) is used when it is such a folder; otherwise a folder of
// ours in the temporary folder, created 0700 and checked (a link, a foreign owner or loose
// permission bits disqualify it). Stateless; any thread.
class PrivateFolder {
public:
    // `parent`/`name`, created 0700 when missing; empty when it is not a directory of this user
    // closed to group and others.
    static QString ensure(const QString &parent, const QString &name);
    // A private folder named `name` for this program: in the runtime folder when that is
    // private, else "<temp>/<name>-<uid>" (or a numbered variant when another user holds that
    // name). Empty when none can be had.
    static QString forProgram(const QString &name);
    // True when the process at the other end of the connected local socket `fd` runs as this
    // user.
    static bool peerIsThisUser(qintptr fd);
};
