#!/usr/bin/env bash
# Puts beside the Windows programs in build/windows/ what they need to run
# (there is no windeployqt for this cross build): every DLL they import,
# found by walking the import tables with objdump from the programs and the
# Qt plugins (Qt, libcurl and the MinGW runtime: libstdc++, libgcc_s,
# winpthread); the platform plugins (qwindows, qoffscreen) and the style
# plugin; qt.conf, so Qt finds its plugins and translations beside the
# program; Qt's Chinese translations (the same file the Linux program loads,
# from qt6-translations-l10n); and the two font files with their licences,
# which the program loads from fonts/ when Windows lacks those faces.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
source "$REPO/scripts/windows/common.sh"
lt_win_locate_cache
OUT="$REPO/build/windows"
OBJDUMP=${LT_WIN_TRIPLE}-objdump

DLL_DIRS=(
  "$LT_WIN_PREFIX/bin"
  "$(dirname "$("$LT_WIN_CXX" -print-file-name=libstdc++-6.dll)")"
  "/usr/$LT_WIN_TRIPLE/lib"
)
find_dll() {
  local dir
  for dir in "${DLL_DIRS[@]}"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  return 0
}

copy_if_newer() { mkdir -p "$2"; cp -u "$1" "$2/"; }

# The plugins, in the folders Qt looks for them in beside the program (a
# build without the windows, LT_GUI=OFF, has none).
PLUGINS=()
[ -f "$OUT/lottery-plan.exe" ] && PLUGINS=(platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)
for plugin in "${PLUGINS[@]}"; do
  copy_if_newer "$LT_WIN_PREFIX/plugins/$plugin" "$OUT/$(dirname "$plugin")"
done

# Imports, walked from the programs and plugins. DLLs found in none of the
# toolchain's folders are Windows' own.
declare -A seen=()
queue=()
for program in lottery-plan plan-cli demo-service; do
  [ -f "$OUT/$program.exe" ] && queue+=("$OUT/$program.exe")
done
for plugin in "${PLUGINS[@]}"; do queue+=("$OUT/$plugin"); done
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    path=$(find_dll "$dll")
    [ -n "$path" ] || continue
    copy_if_newer "$path" "$OUT"
    queue+=("$OUT/$dll")
  done < <("$OBJDUMP" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Qt's paths: plugins beside the program, translations in translations/.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' > "$OUT/qt.conf"
# The widget tests load the same DLLs, plugins and translations (their
# folder's qt.conf points at the programs' folder; the DLLs are found through
# WINEPATH, see tests.sh).
if [ -d "$OUT/tests/app/ui" ]; then
  printf '[Paths]\nPrefix = Z:%s\nPlugins = .\nTranslations = translations\n' "$OUT" > "$OUT/tests/app/ui/qt.conf"
fi
copy_if_newer /usr/share/qt6/translations/qtbase_zh_CN.qm "$OUT/translations"

# The fonts the windows ask for, from Debian's font packages, with their
# copyright files (each holds the font's licence).
copy_if_newer /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "$OUT/fonts"
copy_if_newer /usr/share/fonts/truetype/arphic/ukai.ttc "$OUT/fonts"
cp -u /usr/share/doc/fonts-noto-cjk/copyright "$OUT/fonts/NotoSansCJK-copyright.txt"
cp -u /usr/share/doc/fonts-arphic-ukai/copyright "$OUT/fonts/ukai-copyright.txt"
echo "Deployed into $OUT: $(ls "$OUT"/*.dll | wc -l) DLLs beside the programs"
