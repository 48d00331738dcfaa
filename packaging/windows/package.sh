#!/bin/bash
# make windows-package: from an installation of the Windows build, the
# installer dosber-<version>-setup.exe (NSIS) and the portable
# dosber-<version>-windows.zip (the same folder: unpack anywhere and run
# dosber.exe), both in the Windows build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
[ -n "$version" ] || { echo "no version in $win/CMakeCache.txt"; exit 1; }
stage=$win/stage/dosber-$version
rm -rf "$win/stage"
cmake --install "$win" --prefix "$stage" --strip > "$win/stage.log"
cp "$win/dosber.ico" "$win/stage/dosber.ico"
for f in dosber.exe dosber-cli.exe fonts/dejavusanscondensed.ttf translations/qtbase_hu.qm licences/dosber/LICENSE \
    licences/openssl/LICENSE.txt \
    guide/elso-lepesek.html; do
  [ -e "$stage/$f" ] || { echo "the installation lacks $f"; exit 1; }
done

setup=$win/dosber-$version-setup.exe
zip=$win/dosber-$version-windows.zip
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" "$here/dosber.nsi"
rm -f "$zip"
(cd "$win/stage" && zip -q -r -X "$zip" "dosber-$version")
ls -l "$setup" "$zip" | awk '{print $5, $9}'
