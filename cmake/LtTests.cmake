# Paths of the build tree that tests compile in: the Windows tests run under
# Wine on the build host, which sees the host's root as drive Z:.
set(LT_BUILD_PATH_PREFIX "")
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_HOST_UNIX)
  set(LT_BUILD_PATH_PREFIX "Z:")
endif()

# lt_gtest_dir(TESTS <names...> LIBS <libs...>): each named test (<name>.cpp
# in the current folder) becomes one GoogleTest program <folder>_<name>,
# linked with the given libraries and registered with CTest under the
# folder's label.
function(lt_gtest_dir)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "TESTS;LIBS")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(name IN LISTS ARG_TESTS)
    set(target ${folder}_${name})
    add_executable(${target} ${name}.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main lt_warnings)
    if(CMAKE_CROSSCOMPILING)
      # A Windows program cannot be run at build time to list its tests; the
      # Windows stage (scripts/windows/tests.sh) runs each program whole.
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS ${folder})
    else()
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${folder})
    endif()
  endforeach()
endfunction()

# lt_plan_cli_test(<test target> [<libs...>]): a test that runs the built
# plan-cli program. The program is built first, its path reaches the test as
# LT_PLAN_CLI_PATH (read by tests/support/plan_cli_run.h), and the test gets
# the JSON reader for the program's output and the runner (test_support_base)
# plus any further libraries given.
# Does nothing when the test or the program is not part of this build.
function(lt_plan_cli_test target)
  if(NOT TARGET plan-cli OR NOT TARGET ${target})
    return()
  endif()
  find_package(nlohmann_json 3 REQUIRED)
  add_dependencies(${target} plan-cli)
  target_compile_definitions(${target} PRIVATE LT_PLAN_CLI_PATH="${LT_BUILD_PATH_PREFIX}$<TARGET_FILE:plan-cli>")
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json test_support_base ${ARGN})
endfunction()
