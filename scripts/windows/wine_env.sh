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

lt_wine_start() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
  fi
  # A server left from an earlier run of this private prefix makes way for
  # a persistent one.
  wineserver -k 2>/dev/null || true
  wineserver -p
  # Wine reports Windows 7 by default; the programs are for Windows 10.
  wine winecfg -v win10 >/dev/null 2>&1 || true
  export LT_WINE_RUNNING=1
}
lt_wine_stop() { wineserver -k 2>/dev/null || true; }
