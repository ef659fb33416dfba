# lt_warnings: the warning set every target of the project compiles with.
# Each library, program, test, benchmark and fuzz target links it PRIVATE, so
# the flags apply to the project's own sources only; Qt, GoogleTest and the
# other imported packages come in as system headers and do not count.
# LT_WERROR=ON turns every warning into an error (the checked builds do).
option(LT_WERROR "Treat the project's compiler warnings as errors" OFF)

add_library(lt_warnings INTERFACE)
target_compile_options(lt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
  # gcc 12 reports -Wrestrict on std::string copies and appends inlined from
  # libstdc++'s char_traits (a false positive of its restrict analysis after
  # inlining, GCC bug 105651; the overlap it reports cannot happen). Off for
  # gcc only.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(LT_WERROR)
  target_compile_options(lt_warnings INTERFACE -Werror)
endif()
