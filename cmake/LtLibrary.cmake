# lt_library(<name> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>]):
# one of the program's static libraries. Its headers are included as
# "<library>/<file>.h" from src/, it builds with the project's warnings, and
# it links exactly the libraries given: PUBLIC for those whose headers its
# own headers include, PRIVATE for those only its sources include.
function(lt_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} lt_warnings)
endfunction()
