#!/usr/bin/env bash
# Builds the Debian package from a Release build and checks it: the package's fields and
# dependencies, a dependency resolution against the system's archive, its files unpacked into
# a clean root (the programs start from there, the desktop entry validates), and, with
# --install as root, a real dpkg -i / dpkg -r round trip.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-release}
BUILD_DIR=$BUILD_DIR bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls -t "$BUILD_DIR"/xingzhou_*.deb | head -1)
echo "package: $deb"
info=$(dpkg-deb -I "$deb")
for field in "Package: xingzhou" "Depends:.*libqt6widgets6" "Depends:.*qt6-qpa-plugins"; do
    grep -q "$field" <<<"$info" || { echo "missing in control: $field" >&2; exit 1; }
done
# Every dependency can be had from the configured archive.
apt-get install --simulate --no-install-recommends "./$deb" >/dev/null

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for f in usr/bin/xingzhou usr/bin/xingzhou-find usr/share/applications/xingzhou.desktop \
    usr/share/icons/hicolor/scalable/apps/xingzhou.svg \
    usr/share/icons/hicolor/48x48/apps/xingzhou.png \
    usr/share/dbus-1/services/xingzhou-filemanager1.service; do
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
echo "package checks passed"
