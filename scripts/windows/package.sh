#!/usr/bin/env bash
# Makes the Windows installer and zip from the deployed build/windows/ (run
# deploy.sh first): build/windows/package/lottery-plan-<version>-win64-setup.exe
# (NSIS, packaging/windows/lottery-plan.nsi) and lottery-plan-<version>-win64.zip,
# which hold the same files.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$REPO/build/windows"
VERSION=$(sed -n 's/^set(LT_VERSION "\(.*\)")/\1/p' "$REPO/cmake/LtPackage.cmake")
NAME="lottery-plan-$VERSION-win64"
PKG="$OUT/package"
STAGE="$PKG/$NAME"

rm -rf "$PKG" && mkdir -p "$STAGE"
cp "$OUT"/lottery-plan.exe "$OUT"/plan-cli.exe "$OUT"/demo-service.exe "$OUT"/*.dll "$OUT"/qt.conf "$STAGE"/
cp -r "$OUT"/platforms "$OUT"/styles "$OUT"/translations "$OUT"/fonts "$STAGE"/
cp "$REPO/packaging/copyright" "$STAGE/copyright.txt"
"${LT_WIN_TRIPLE:-x86_64-w64-mingw32}-strip" "$STAGE"/*.exe "$STAGE"/*.dll "$STAGE"/*/*.dll 2>/dev/null || true

# The uninstaller removes exactly the installed files (never a whole folder
# the user may have chosen for something else as well).
(cd "$STAGE" && {
  find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
}) > "$STAGE.uninstall.nsh"

(cd "$PKG" && zip -qr "$NAME.zip" "$NAME")
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DICON="$OUT/windows/lottery-plan.ico" \
  -DOUTFILE="$PKG/$NAME-setup.exe" "$REPO/packaging/windows/lottery-plan.nsi"
ls -l "$PKG"/*.exe "$PKG"/*.zip
