# Shared by the Windows scripts (sourced): the toolchain cache's location and
# the names of the cross tools. The cache lives outside the checkout, keyed by
# the versions it is built from: Qt (the host Qt 6 tools must be the same
# version), the MinGW-w64 GCC and curl, e.g.
#   /var/cache/lottery-plan-windows/qt-6.4.2_gcc-12_curl-7.88.1
# LT_WIN_CACHE_ROOT moves the folder holding the caches.
LT_WIN_TRIPLE=x86_64-w64-mingw32
LT_WIN_CC=${LT_WIN_TRIPLE}-gcc-posix
LT_WIN_CXX=${LT_WIN_TRIPLE}-g++-posix
LT_WIN_CACHE_ROOT=${LT_WIN_CACHE_ROOT:-/var/cache/lottery-plan-windows}

# Upstream version of the source package an installed binary package was built
# from ("" when the package is missing).
lt_win_upstream_of() {
  dpkg-query -W -f='${source:Upstream-Version}' "$1" 2>/dev/null | sed 's/+dfsg.*//; s/+ds.*//' || true
}

# Sets LT_WIN_CACHE (empty when the cross compiler is not installed).
lt_win_locate_cache() {
  LT_WIN_CACHE=""
  command -v "$LT_WIN_CXX" >/dev/null 2>&1 || return 0
  local qt gcc curl
  qt=$(lt_win_upstream_of qt6-base-dev-tools)
  curl=$(lt_win_upstream_of libcurl4-openssl-dev)
  gcc=$("$LT_WIN_CXX" -dumpversion | sed 's/[^0-9.].*//')
  [ -n "$qt" ] && [ -n "$curl" ] && [ -n "$gcc" ] || return 0
  LT_WIN_CACHE="$LT_WIN_CACHE_ROOT/qt-${qt}_gcc-${gcc}_curl-${curl}"
  LT_WIN_PREFIX="$LT_WIN_CACHE/prefix"
}

# True when the toolchain in the cache is complete (its stamp is written last).
lt_win_cache_complete() {
  lt_win_locate_cache
  [ -n "$LT_WIN_CACHE" ] && [ -f "$LT_WIN_CACHE/complete" ]
}
