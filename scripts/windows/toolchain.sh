#!/usr/bin/env bash
# Builds the Windows toolchain once into the cache folder (see common.sh) from
# the Debian archive's source packages: SQLite (the amalgamation, static),
# GoogleTest (static), cpp-httplib (header), nlohmann-json (header), libcurl
# (Schannel, DLL) and qtbase (Core, Gui, Widgets, Test; DLLs and plugins) for
# the MinGW-w64 cross compiler. Each part has a stamp, so a run that failed
# continues where it stopped; the stamp "complete" is written last, and a
# complete cache is not touched again. Needs root for apt (a deb-src entry is
# added for the archive the system already uses, when missing).
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
source "$REPO/scripts/windows/common.sh"
JOBS=${JOBS:-$(nproc)}

lt_win_locate_cache
if [ -z "$LT_WIN_CACHE" ]; then
  echo "The MinGW-w64 compiler, qt6-base-dev-tools or libcurl4-openssl-dev is missing (run scripts/windows.sh)." >&2
  exit 1
fi
if [ -f "$LT_WIN_CACHE/complete" ]; then
  echo "Windows toolchain: $LT_WIN_CACHE (complete)"
  exit 0
fi
echo "Windows toolchain: building into $LT_WIN_CACHE"
SRC="$LT_WIN_CACHE/src"
BLD="$LT_WIN_CACHE/build"
STAMPS="$LT_WIN_CACHE/stamps"
mkdir -p "$SRC" "$BLD" "$STAMPS" "$LT_WIN_PREFIX"
export LT_WIN_PREFIX
TOOLCHAIN="$LT_WIN_CACHE/mingw-w64.cmake"
cp "$REPO/cmake/mingw-w64.cmake" "$TOOLCHAIN"

# deb-src for the archive(s) of debian.sources (deb822), added once.
ensure_deb_src() {
  if apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -q '^Version:'; then return; fi
  local file=/etc/apt/sources.list.d/debian.sources
  if [ -f "$file" ] && ! grep -q 'deb-src' "$file"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$file"
  elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > /etc/apt/sources.list.d/lottery-plan-src.list
  fi
  apt-get update -qq
}

# Newest version of a source package in the archive, then its unpacked tree
# (Debian's patches applied) under $SRC; prints the tree's path.
fetch_source() {
  local pkg=$1 version dir
  version=$(apt-cache showsrc --only-source "$pkg" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  [ -n "$version" ] || { echo "No source package $pkg in the archive." >&2; exit 1; }
  dir="$SRC/$pkg-$version"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --only-source "$pkg=$version" >&2)
    local tree
    tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    ln -sfn "$(basename "$tree")" "$dir/tree"
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

step_done() { [ -f "$STAMPS/$1" ]; }
mark_done() { touch "$STAMPS/$1"; echo "-- $1 done ($(date -u +%H:%M:%S))"; }

cmake_cross() { # source-dir build-dir extra-args...
  local src=$1 bld=$2; shift 2
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$LT_WIN_PREFIX" "$@" >/dev/null
  cmake --build "$bld" -j "$JOBS"
  cmake --install "$bld" >/dev/null
}

ensure_deb_src

if ! step_done sqlite; then
  tree=$(fetch_source sqlite3)
  rm -rf "$BLD/sqlite" && mkdir -p "$BLD/sqlite"
  (cd "$BLD/sqlite" && "$tree/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  "$LT_WIN_CC" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c "$BLD/sqlite/sqlite3.c" -o "$BLD/sqlite/sqlite3.o"
  mkdir -p "$LT_WIN_PREFIX/lib" "$LT_WIN_PREFIX/include"
  rm -f "$LT_WIN_PREFIX/lib/libsqlite3.a"
  ${LT_WIN_TRIPLE}-ar rcs "$LT_WIN_PREFIX/lib/libsqlite3.a" "$BLD/sqlite/sqlite3.o"
  cp "$BLD/sqlite/sqlite3.h" "$tree/src/sqlite3ext.h" "$LT_WIN_PREFIX/include/" 2>/dev/null ||
    cp "$BLD/sqlite/sqlite3.h" "$LT_WIN_PREFIX/include/"
  mark_done sqlite
fi

if ! step_done googletest; then
  tree=$(fetch_source googletest)
  cmake_cross "$tree" "$BLD/googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
  mark_done googletest
fi

if ! step_done cpp-httplib; then
  tree=$(fetch_source cpp-httplib)
  version=$(sed -n 's/^#define CPPHTTPLIB_VERSION "\(.*\)"/\1/p' "$tree/httplib.h")
  mkdir -p "$LT_WIN_PREFIX/include" "$LT_WIN_PREFIX/lib/pkgconfig"
  cp "$tree/httplib.h" "$LT_WIN_PREFIX/include/"
  # Header only here; the same pkg-config name as Debian's compiled library.
  cat > "$LT_WIN_PREFIX/lib/pkgconfig/cpp-httplib.pc" <<PC
prefix=$LT_WIN_PREFIX
includedir=\${prefix}/include
Name: cpp-httplib
Description: C++ HTTP library (header only)
Version: $version
Cflags: -I\${includedir}
Libs: -lws2_32
PC
  mark_done cpp-httplib
fi

if ! step_done nlohmann-json; then
  tree=$(fetch_source nlohmann-json3)
  cmake_cross "$tree" "$BLD/nlohmann-json" -DJSON_BuildTests=OFF -DJSON_Install=ON
  mark_done nlohmann-json
fi

if ! step_done curl; then
  tree=$(fetch_source curl)
  # Schannel (the Windows certificate store); no CA file or folder baked in.
  cmake_cross "$tree" "$BLD/curl" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF
  mark_done curl
fi

if ! step_done qtbase; then
  tree=$(fetch_source qt6-base)
  qt_src_version=$(sed -n 's/^set(QT_REPO_MODULE_VERSION "\(.*\)")/\1/p' "$tree/.cmake.conf")
  host_version=$(lt_win_upstream_of qt6-base-dev-tools)
  if [ "$qt_src_version" != "$host_version" ]; then
    echo "qtbase source $qt_src_version differs from the host Qt tools $host_version." >&2
    exit 1
  fi
  mkdir -p "$BLD/qtbase"
  # Qt 6.4's DirectWrite font database and engine are built into Qt Gui only
  # together with Direct2D, yet the Windows plugin asks for the database
  # whenever DirectWrite 3 is on: without Direct2D it does not link. The
  # plugin then keeps to the GDI font database, the default anyway.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$tree/src/plugins/platforms/windows/qwindowsintegration.cpp"
  # What a Widgets program and its Qt Test programs need, nothing more: no
  # SQL, network, printing, XML, D-Bus, OpenGL, Vulkan, Direct2D or JPEG/GIF.
  # Tablet events are off because Debian's tarball lacks the wintab header.
  if [ ! -f "$BLD/qtbase/build.ninja" ]; then
    (cd "$BLD/qtbase" && "$tree/configure" -prefix "$LT_WIN_PREFIX" -xplatform win32-g++ -qt-host-path /usr \
      -release -shared -nomake examples -nomake tests \
      -no-fontconfig -no-icu -no-dbus -no-opengl -no-vulkan -no-feature-direct2d -no-feature-tabletevent \
      -qt-zlib -qt-pcre -qt-harfbuzz -qt-libpng -qt-freetype -no-libjpeg -no-gif \
      -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-xml -no-feature-concurrent \
      -- -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  fi
  cmake --build "$BLD/qtbase" -j "$JOBS"
  cmake --install "$BLD/qtbase" >/dev/null
  mark_done qtbase
fi

date -u > "$LT_WIN_CACHE/complete"
echo "Windows toolchain complete: $LT_WIN_CACHE"
