# Sourced by the Wine scripts: a private Wine prefix under build/windows/,
# quiet Wine, and one wineserver kept running for the caller's whole run
# (a program then starts in a fraction of a second instead of 8-13 s); the
# caller's EXIT trap runs lt_wine_stop.
LT_WIN_OUT="$REPO/build/windows"
export WINEPREFIX="$LT_WIN_OUT/wine"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installers: no program here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Windows view of a Linux path (Wine maps / to drive Z:).
lt_wine_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# Creates the prefix when it has none yet. wineboot complains even on a good
# first start (no 32-bit Wine here), so neither its words nor its exit code
# decide but the prefix's own folders; a failed start is shown and tried
# again, and where none can be made there a temporary one is tried.
lt_wine_prefix_ok() { [ -d "$WINEPREFIX/drive_c/windows/system32" ]; }
lt_wine_boot() { # log: one try at making $WINEPREFIX; 0 when it is there
  wineboot -i >"$1" 2>&1 || true
  # wineboot returns before its server has written the registry.
  wineserver -w 2>/dev/null || true
  lt_wine_prefix_ok
}
lt_wine_create_prefix() {
  local log="$LT_WIN_OUT/wineboot.log" try
  mkdir -p "$LT_WIN_OUT"
  echo "Creating the Wine prefix $WINEPREFIX"
  for try in 1 2 3; do
    lt_wine_boot "$log" && return 0
    echo "wineboot did not make the prefix (try $try of 3); it said:"
    sed 's/^/  /' "$log" | tail -n 20
    wineserver -k 2>/dev/null || true
    sleep $((try * 5))
  done
  echo "Could not make the Wine prefix $WINEPREFIX as $(id -un) (uid $(id -u)):"
  ls -ld "$LT_WIN_OUT" 2>&1 | sed 's/^/  /' || true
  df -h "$LT_WIN_OUT" 2>&1 | sed 's/^/  /' || true
  # Wine refuses a folder another user owns, among others; a private
  # temporary prefix, removed again at the end, lets the tests still run.
  LT_WINE_TEMP=$(mktemp -d "${TMPDIR:-/tmp}/lottery-plan-wine.XXXXXX")
  export WINEPREFIX="$LT_WINE_TEMP/wine"
  log="$LT_WINE_TEMP/wineboot.log"  # the build folder may not take it
  echo "Trying a temporary prefix instead: $WINEPREFIX"
  lt_wine_boot "$log" && return 0
  sed 's/^/  /' "$log" | tail -n 20
  return 1
}

lt_wine_start() {
  if [ ! -f "$WINEPREFIX/system.reg" ] || ! lt_wine_prefix_ok; then
    lt_wine_create_prefix
  fi
  # A server left from an earlier run of this private prefix makes way for
  # a persistent one.
  wineserver -k 2>/dev/null || true
  wineserver -p
  # Wine reports Windows 7 by default; the programs are for Windows 10.
  wine winecfg -v win10 >/dev/null 2>&1 || true
  export LT_WINE_RUNNING=1
}
lt_wine_stop() {
  wineserver -k 2>/dev/null || true
  if [ -n "${LT_WINE_TEMP:-}" ]; then rm -rf "$LT_WINE_TEMP"; fi
}
