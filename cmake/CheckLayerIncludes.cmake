# Fails when a file of a lower layer includes a header of a layer above it or
# a JUCE module its layer may not use. Run in script mode:
#   cmake -DRULES=<layer-rules.cmake> [-DSTAMP=<file>] -P CheckLayerIncludes.cmake
# RULES sets, for each layer, LAYER_<layer>_FILES, LAYER_<layer>_ALLOWED (a
# regular expression for the quoted includes) and LAYER_<layer>_MODULES (the
# JUCE modules). ONLY_LAYER and ONLY_FILE check one file as that layer's.
cmake_minimum_required(VERSION 3.25)
include(${RULES})

if(DEFINED ONLY_LAYER)
    set(layers ${ONLY_LAYER})
    set(LAYER_${ONLY_LAYER}_FILES ${ONLY_FILE})
else()
    set(layers base dsp cabinets)
endif()

set(faults "")
foreach(layer IN LISTS layers)
    foreach(file IN LISTS LAYER_${layer}_FILES)
        # One list element per line: the characters that would split or join
        # list elements are replaced first (no header name has them).
        file(READ ${file} content)
        string(REPLACE "\\" "/" content "${content}")
        string(REPLACE ";" "," content "${content}")
        string(REPLACE "[" "(" content "${content}")
        string(REPLACE "]" ")" content "${content}")
        string(REPLACE "\n" ";" lines "${content}")
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
                set(header ${CMAKE_MATCH_1})
                if(NOT header MATCHES "${LAYER_${layer}_ALLOWED}")
                    string(APPEND faults "  ${file}:${number} includes \"${header}\", a header neither of the ${layer} "
                        "layer nor of one below it\n")
                endif()
            elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(juce_[a-z_]+)/")
                if(NOT CMAKE_MATCH_1 IN_LIST LAYER_${layer}_MODULES)
                    list(JOIN LAYER_${layer}_MODULES ", " modules)
                    string(APPEND faults "  ${file}:${number} includes the JUCE module ${CMAKE_MATCH_1}, which the "
                        "${layer} layer may not use (only ${modules})\n")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

# Indented lines are printed as they are, one fault per line.
if(faults)
    message(FATAL_ERROR "A lower layer includes what it may not:\n${faults}")
endif()
if(DEFINED STAMP)
    file(TOUCH ${STAMP})
endif()
