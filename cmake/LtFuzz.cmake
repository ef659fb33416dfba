# lt_fuzz_target(<name> <source> <libs...>): a libFuzzer program (LT_FUZZ=ON,
# clang) built from one source with the fuzzer, address and undefined-behaviour
# sanitizers, linked with the libraries it exercises.
function(lt_fuzz_target name source)
  set(flags -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${flags})
  target_link_options(${name} PRIVATE ${flags})
  target_link_libraries(${name} PRIVATE ${ARGN} lt_warnings)
endfunction()
