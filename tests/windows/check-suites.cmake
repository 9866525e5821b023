# Fails when a source of the Linux headless suites (SOURCES, paths under tests/) is named nowhere in the
# Windows suites' list (WINDOWS): built there, or left out with its reason.
# Usage: cmake -DSOURCES=<list> -DWINDOWS=<tests/windows/CMakeLists.txt> -P check-suites.cmake
file(READ ${WINDOWS} windows)
set(missing)
foreach(source ${SOURCES})
    string(FIND "${windows}" "${source}" at)
    if(at EQUAL -1)
        list(APPEND missing ${source})
    endif()
endforeach()
list(REMOVE_DUPLICATES missing)
if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "headless suites' sources neither built for Windows nor left out in ${WINDOWS}: ${missing}")
endif()
list(LENGTH SOURCES count)
message(STATUS "${count} sources of the headless suites, each built for Windows or left out with its reason")
