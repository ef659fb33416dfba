# The Windows programs (cross-built with MinGW-w64, see scripts/windows.sh):
# the three programs land at the top of the build folder, where the
# deployment puts the DLLs, plugins, translations and fonts beside them; the
# window program is a GUI program with the icon; every program has a version
# resource made from the project version. The icon is drawn from the SVG the
# Linux menu entry uses, at build time (rsvg-convert and ImageMagick).
string(REPLACE "." ";" LT_VERSION_PARTS "${LT_VERSION}.0.0.0")
list(GET LT_VERSION_PARTS 0 LT_VERSION_MAJOR)
list(GET LT_VERSION_PARTS 1 LT_VERSION_MINOR)
list(GET LT_VERSION_PARTS 2 LT_VERSION_PATCH)

find_program(LT_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(LT_IMAGEMAGICK convert REQUIRED)
set(LT_ICON ${CMAKE_BINARY_DIR}/windows/lottery-plan.ico)
set(LT_ICON_SIZES 16 32 48 256)
set(LT_ICON_PNGS "")
set(LT_ICON_COMMANDS "")
foreach(size IN LISTS LT_ICON_SIZES)
  set(png ${CMAKE_BINARY_DIR}/windows/icon-${size}.png)
  list(APPEND LT_ICON_PNGS ${png})
  list(APPEND LT_ICON_COMMANDS COMMAND ${LT_RSVG_CONVERT} -w ${size} -h ${size}
       ${CMAKE_SOURCE_DIR}/packaging/lottery-plan.svg -o ${png})
endforeach()
add_custom_command(OUTPUT ${LT_ICON}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
                   ${LT_ICON_COMMANDS}
                   COMMAND ${LT_IMAGEMAGICK} ${LT_ICON_PNGS} ${LT_ICON}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/lottery-plan.svg VERBATIM)
add_custom_target(lottery-plan_icon DEPENDS ${LT_ICON})

set(LT_WINDOWS_PROGRAMS
  "lottery-plan:Lottery plan tool:1"
  "plan-cli:Lottery plan tool, command-line companion:0"
  "demo-service:Lottery plan tool, local demo draw service:0")
foreach(entry IN LISTS LT_WINDOWS_PROGRAMS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 LT_RC_PROGRAM)
  list(GET entry 1 LT_RC_DESCRIPTION)
  list(GET entry 2 with_icon)
  if(NOT TARGET ${LT_RC_PROGRAM})
    continue()
  endif()
  set(LT_RC_ICON "")
  if(with_icon)
    set(LT_RC_ICON "1 ICON \"${LT_ICON}\"")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/windows/${LT_RC_PROGRAM}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${LT_RC_PROGRAM} PRIVATE ${rc})
  if(with_icon)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${LT_ICON})
    add_dependencies(${LT_RC_PROGRAM} lottery-plan_icon)
  endif()
  set_target_properties(${LT_RC_PROGRAM} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()
if(TARGET lottery-plan)
  set_target_properties(lottery-plan PROPERTIES WIN32_EXECUTABLE ON)
endif()
