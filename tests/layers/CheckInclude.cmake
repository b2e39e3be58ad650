# cmake -DCOMPILER=... -DFLAGS=<response file> -DHEADER=<path from src> -DEXPECT=finds|misses
#       -DSOURCE_DIR=<src> -DWORK_DIR=<dir> -P CheckInclude.cmake
# Preprocesses `#include "HEADER"` with a library's flags. A header that is missed must exist
# in the source tree, so that only the include path can be why it is not found.
if(NOT EXISTS ${SOURCE_DIR}/${HEADER})
    message(FATAL_ERROR "${HEADER} is not in ${SOURCE_DIR}: the case names a header that is gone")
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
set(probe ${WORK_DIR}/probe.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(
    COMMAND ${COMPILER} @${FLAGS} -E ${probe} -o ${WORK_DIR}/probe.i
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
string(REPLACE "." "\\." pattern "${HEADER}")
if(EXPECT STREQUAL "finds")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should be found:\n${errors}")
    endif()
elseif(EXPECT STREQUAL "misses")
    if(result EQUAL 0)
        message(FATAL_ERROR "${HEADER} was found, from a layer that must not see it")
    endif()
    # GCC: "probe.cpp:1:10: fatal error: x/y.h: No such file or directory";
    # clang: "fatal error: 'x/y.h' file not found". Found in turn by another header is no miss.
    if(NOT errors MATCHES "probe\\.cpp:1:[0-9]+: fatal error: '?${pattern}'?:? (No such file or directory|file not found)")
        message(FATAL_ERROR "${HEADER} failed for another reason than not being found:\n${errors}")
    endif()
else()
    message(FATAL_ERROR "EXPECT is finds or misses, not ${EXPECT}")
endif()
