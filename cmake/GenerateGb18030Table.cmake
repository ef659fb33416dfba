# cmake -DICONV=<iconv program> -DOUTPUT=<file.cpp> -P GenerateGb18030Table.cmake
#
# Writes the two-byte table of the GB18030 codec in src/base: the Unicode code
# point of every two-byte code 81..FE x 40..7E,80..FE, in that order, as the
# build host's iconv program (glibc's libc-bin) decodes them. Runs on the build
# host only, so it serves a cross build as well. Fails when iconv refuses a
# code: the codec needs all 23940 of them.
if(NOT ICONV OR NOT OUTPUT)
  message(FATAL_ERROR "GenerateGb18030Table.cmake: ICONV and OUTPUT must be given")
endif()

set(codes "")
foreach(lead RANGE 129 254)
  foreach(trail RANGE 64 254)
    if(NOT trail EQUAL 127)
      string(ASCII ${lead} ${trail} pair)
      string(APPEND codes "${pair}")
    endif()
  endforeach()
endforeach()

set(work "${OUTPUT}.work")
file(WRITE "${work}.gb" "${codes}")
execute_process(
  COMMAND "${ICONV}" -f GB18030 -t UCS-4BE "${work}.gb"
  OUTPUT_FILE "${work}.ucs4"
  ERROR_VARIABLE iconv_error
  RESULT_VARIABLE iconv_result)
if(NOT iconv_result EQUAL 0)
  message(FATAL_ERROR "${ICONV} could not decode every two-byte GB18030 code: ${iconv_error}")
endif()
file(READ "${work}.ucs4" hex HEX)
file(REMOVE "${work}.gb" "${work}.ucs4")
string(LENGTH "${hex}" hex_length)
if(NOT hex_length EQUAL 191520)  # 23940 code points of 4 bytes, 2 hex digits each
  message(FATAL_ERROR "${ICONV} gave ${hex_length} hex digits for 23940 two-byte codes")
endif()

# 00 00 HH HH per code point: eight entries a line, leading zeros dropped.
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "0x\\1," entries "${hex}")
string(REGEX REPLACE "0x0+([0-9a-f])" "0x\\1" entries "${entries}")
string(REPEAT "0x[0-9a-f]+," 8 eight_entries)
string(REGEX REPLACE "(${eight_entries})" "\\1\n" entries "${entries}")

file(WRITE "${OUTPUT}.tmp" "// Generated at build time by cmake/GenerateGb18030Table.cmake from the
// build host's iconv. Do not edit.
#include \"base/gb18030_tables.h\"

namespace lt::gb18030 {

const char32_t kTwoByteCodePoints[kTwoByteCount] = {
${entries}};

}  // namespace lt::gb18030
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
