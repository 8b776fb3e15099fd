# Compiles one probe source with a library's include folders and definitions
# (syntax only) and checks the outcome. Run in script mode:
#   cmake -DCOMPILER=<c++> -DFLAGS=<file setting PROBE_INCLUDES and
#         PROBE_DEFINITIONS> -DSOURCE=<probe.cpp> -DEXPECT=compiled|refused
#         -P CompileProbe.cmake
# The compiler's messages are printed, so that a test can match them.
cmake_minimum_required(VERSION 3.25)
include(${FLAGS})

set(arguments -std=gnu++17 -fsyntax-only)
foreach(dir IN LISTS PROBE_INCLUDES)
    list(APPEND arguments -I${dir})
endforeach()
foreach(definition IN LISTS PROBE_DEFINITIONS)
    list(APPEND arguments -D${definition})
endforeach()

execute_process(COMMAND ${COMPILER} ${arguments} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")

if(EXPECT STREQUAL "compiled" AND NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} must compile with these settings, and did not")
elseif(EXPECT STREQUAL "refused" AND result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} must not compile with these settings, and did")
endif()
message("${SOURCE}: ${EXPECT} as expected")
