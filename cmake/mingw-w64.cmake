# CMake toolchain file for 64-bit Windows programs built with Debian's
# MinGW-w64 cross compiler (the POSIX-threads variant, which has std::thread).
# The Windows libraries (Qt, libcurl, GoogleTest, SQLite, ...) are searched in
# the toolchain cache's prefix, given as LT_WIN_PREFIX in the environment (so
# try_compile projects see it too) or on the command line.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT LT_WIN_PREFIX AND DEFINED ENV{LT_WIN_PREFIX})
  set(LT_WIN_PREFIX "$ENV{LT_WIN_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${LT_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config (cpp-httplib) reads only the prefix's files, never the host's.
if(LT_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${LT_WIN_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
