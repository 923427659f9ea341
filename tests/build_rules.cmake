# What the build rules promise, checked on the real build:
# - a fresh configure with the defaults builds no benchmark program;
# - `cmake --install BUILD --prefix DIR` puts a program that runs in DIR/bin.
# Run with -DSOURCE=<source dir> -DBUILD=<build dir> -DSCRATCH=<scratch dir>.

file(REMOVE_RECURSE "${SCRATCH}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}/defaults"
          -DBUILD_TESTING=OFF
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring with the defaults failed")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${SCRATCH}/defaults" --target help
  OUTPUT_VARIABLE targets RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT targets MATCHES "Vyn-dialogs")
  message(FATAL_ERROR "the default build lists no Vyn-dialogs target")
endif()
foreach(bench bench_floor bench_chooser_floor bench_no_theme bench_dark_only
        mapwatch)
  if(targets MATCHES "${bench}")
    message(FATAL_ERROR "the default build builds the benchmark ${bench}")
  endif()
endforeach()

execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${SCRATCH}/prefix"
  RESULT_VARIABLE status OUTPUT_QUIET)
set(program "${SCRATCH}/prefix/bin/Vyn-dialogs")
if(NOT status EQUAL 0 OR NOT EXISTS "${program}")
  message(FATAL_ERROR "cmake --install put no program at ${program}")
endif()
execute_process(COMMAND "${program}" --version OUTPUT_VARIABLE version
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "Vyn-dialogs\n")
  message(FATAL_ERROR
          "the installed program answered --version with ${status}, '${version}'")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
