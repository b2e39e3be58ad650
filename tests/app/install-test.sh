#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the desktop would find the program:
# both programs, the menu entry and its icon.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/seansor bin/seansor-cli share/applications/seansor.desktop \
         share/icons/hicolor/scalable/apps/seansor.svg share/icons/hicolor/48x48/apps/seansor.png; do
    [[ -e $prefix/$f ]] || { echo "missing: $f"; fail=1; }
done
[[ -x $prefix/bin/seansor ]] || { echo "bin/seansor is not executable"; fail=1; }
entry=$prefix/share/applications/seansor.desktop
expect() { grep -qx -- "$1" "$entry" || { echo "seansor.desktop lacks: $1"; fail=1; }; }
expect 'Type=Application'
expect 'Name=Сеансор'
expect 'Exec=seansor %f'
expect 'Icon=seansor'
grep -q '^Categories=.*AudioVideo;.*Video;.*Player;' "$entry" || { echo "not among the video players"; fail=1; }
# The installed program starts and knows its version.
"$prefix/bin/seansor" --version | grep -q '^seansor ' || { echo "installed seansor does not run"; fail=1; }
exit $fail
