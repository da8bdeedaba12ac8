#!/usr/bin/env bash
# Builds the Debian package from a Release build and checks it: the package's fields and
# dependencies, lintian (errors fail the check; lintian is installed when missing), a
# dependency resolution against the system's archive, its files unpacked into
# a clean root (the programs start from there, the desktop entry validates), and, with
# --install as root, a real dpkg -i / dpkg -r round trip, or with --chroot as root, an apt
# install into a freshly bootstrapped Debian 12 where the programs run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-release}
BUILD_DIR=$BUILD_DIR bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
# An absolute path: apt takes it as a file whatever BUILD_DIR was.
deb=$(realpath "$(ls -t "$BUILD_DIR"/xingzhou_*.deb | head -1)")
echo "package: $deb"
info=$(dpkg-deb -I "$deb")
for field in "Package: xingzhou" "Depends:.*libqt6widgets6" "Depends:.*qt6-qpa-plugins" \
    "Recommends:.*qt6-wayland"; do
    grep -q "$field" <<<"$info" || { echo "missing in control: $field" >&2; exit 1; }
done
# Every dependency can be had from the configured archive.
apt-get install --simulate --no-install-recommends "$deb" >/dev/null

command -v lintian >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq lintian >/dev/null
# Warnings and notes are shown; errors fail the check.
lintian --fail-on error --display-info "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for f in usr/bin/xingzhou usr/bin/xingzhou-find usr/share/applications/xingzhou.desktop \
    usr/share/icons/hicolor/scalable/apps/xingzhou.svg \
    usr/share/icons/hicolor/48x48/apps/xingzhou.png \
    usr/share/dbus-1/services/xingzhou-filemanager1.service \
    usr/share/man/man1/xingzhou.1.gz usr/share/man/man1/xingzhou-find.1.gz \
    usr/share/doc/xingzhou/copyright usr/share/doc/xingzhou/changelog.gz; do
    [ -e "$root/$f" ] || { echo "missing in package: $f" >&2; exit 1; }
done
ls "$root"/usr/share/xingzhou/skin/*.kezskin >/dev/null
"$root/usr/bin/xingzhou-find" --help >/dev/null
desktop-file-validate "$root/usr/share/applications/xingzhou.desktop"
grep -q "^Exec=/usr/bin/xingzhou$" "$root/usr/share/dbus-1/services/xingzhou-filemanager1.service"

if [ "${1:-}" = "--install" ]; then
    dpkg -i "$deb" >/dev/null
    xingzhou-find --help >/dev/null
    desktop-file-validate /usr/share/applications/xingzhou.desktop
    dpkg -r xingzhou >/dev/null
fi

# --chroot: a fresh Debian 12 (debootstrap, minimal variant) gets the package through apt with
# its dependencies from the archive; xingzhou-find finds a file there, and the program starts,
# is taken over by a second start and closes normally, leaving its tab list in the user's
# configuration folder and nothing in /usr/bin.
if [ "${1:-}" = "--chroot" ]; then
    command -v debootstrap >/dev/null ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
    fresh=$(mktemp -d /var/tmp/xingzhou-root.XXXXXX)
    trap 'umount "$fresh/proc" 2>/dev/null || true; rm -rf "$root" "$fresh"' EXIT
    debootstrap --variant=minbase bookworm "$fresh" "${MIRROR:-http://deb.debian.org/debian}" \
        >/dev/null
    cp "$deb" "$fresh/tmp/xingzhou.deb"
    cp /etc/resolv.conf "$fresh/etc/resolv.conf"
    mount -t proc proc "$fresh/proc"
    chroot "$fresh" bash -euc '
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            /tmp/xingzhou.deb >/dev/null
        mkdir -p /root/t && echo hello >/root/t/a.txt
        [ "$(xingzhou-find --name "*.txt" --location /root/t 2>/dev/null)" = /root/t/a.txt ]
        export HOME=/root XDG_RUNTIME_DIR=/tmp/rt QT_QPA_PLATFORM=offscreen
        mkdir -p -m 700 /tmp/rt
        xingzhou >/dev/null 2>&1 &
        first=$!
        sleep 3
        xingzhou >/dev/null 2>&1 &
        second=$!
        wait "$first"
        kill "$second"
        [ -f /root/.config/xingzhou/tabfile.kez ]
        ! ls /usr/bin/*.kez >/dev/null 2>&1'
    echo "installed and started in a fresh Debian 12 root"
fi
echo "package checks passed"
