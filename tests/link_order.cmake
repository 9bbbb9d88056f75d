# The libraries the program needs, in the order the dynamic linker searches them: Qt and the C
# and C++ run-time libraries first, so that the symbol lookups of Qt's own relocations at every
# start end at the first places searched. Of our own libraries only the component layer follows:
# the platform code is inside the program, and VLVer.ocx is loaded, never linked.
# Usage: cmake -DREADELF=<readelf> -DPROGRAM=<zndr> -P link_order.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(needed)
foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" name "${entry}")
    # A sanitizer build puts its run-time libraries in front of everything.
    if(NOT name MATCHES "^lib(a|ub|l|t)san\\.")
        list(APPEND needed ${name})
    endif()
endforeach()

set(first libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6 libstdc++.so.6 libgcc_s.so.1 libc.so.6)
list(LENGTH first count)
list(SUBLIST needed 0 ${count} head)
list(SUBLIST needed ${count} -1 rest)
list(FILTER rest INCLUDE REGEX "^libzndr|\\.ocx$")
if(NOT head STREQUAL first OR NOT rest STREQUAL "libzndrcomponent.so")
    list(JOIN needed " " shown)
    message(FATAL_ERROR "${PROGRAM} needs, in this order: ${shown}")
endif()
