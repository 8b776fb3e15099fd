# The lower layers as static libraries of their own: the core infrastructure
# (vandrel_base), the DSP engine (vandrel_dsp) and the cabinets
# (vandrel_cabinets). Each is compiled against a folder that holds only the
# JUCE modules its layer may use, so that an include of a module with windows,
# components, the desktop or the plug-in wrapper fails to compile there, and a
# check before them refuses an include of a higher layer's header.
#
# The JUCE modules themselves are compiled once, into the product
# (VandrelOrbalune), as are the process-wide objects in their load order
# (core/ProcessWideObjects.cpp): these libraries take the product's
# definitions and reach back to it only on the link line. Included by the
# top-level CMakeLists.txt after the product's target and its source list.

set(VANDREL_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The core infrastructure that dsp/ and cabinets/ build on. Its headers are the
# only core/ and platform/ headers those layers may include.
set(VANDREL_BASE_SOURCES
    core/AsyncTaskQueue.cpp
    core/EventLoopCaller.cpp
    core/HtmlEntities.cpp
    core/Logging.cpp
    core/ParameterTables.cpp
    core/SafeXml.cpp
    core/SharedHelpers.cpp
    core/UserMessages.cpp
    platform/FileReplacement.cpp
    platform/StackTrace.cpp)
set(VANDREL_BASE_HEADERS
    core/AsyncTaskQueue.h
    core/BoundedRecordQueue.h
    core/EventLoopCaller.h
    core/HtmlEntities.h
    core/ListenerList.h
    core/LockedString.h
    core/Logging.h
    core/ParameterTables.h
    core/ProcessFolders.h
    core/RelaxedFloat.h
    core/SafeXml.h
    core/SharedHelpers.h
    core/StoredPaths.h
    core/UserMessages.h
    platform/FileReplacement.h
    platform/StackTrace.h)
list(TRANSFORM VANDREL_BASE_SOURCES PREPEND ${VANDREL_SRC}/)
file(GLOB VANDREL_DSP_SOURCES CONFIGURE_DEPENDS ${VANDREL_SRC}/dsp/*.cpp)
file(GLOB VANDREL_CABINETS_SOURCES CONFIGURE_DEPENDS ${VANDREL_SRC}/cabinets/*.cpp)
file(GLOB VANDREL_LAYER_HEADERS CONFIGURE_DEPENDS ${VANDREL_SRC}/dsp/*.h ${VANDREL_SRC}/cabinets/*.h)
list(REMOVE_ITEM VANDREL_SOURCES ${VANDREL_BASE_SOURCES} ${VANDREL_DSP_SOURCES} ${VANDREL_CABINETS_SOURCES})

# The modules each layer may see, as links in a folder of the build tree.
# juce_graphics stays visible to dsp/ and cabinets/ for the cabinet record's
# pictures (juce::Image): images only, no windows.
set(VANDREL_BASE_MODULES juce_core juce_events)
set(VANDREL_ENGINE_MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_cryptography juce_graphics)
foreach(kind BASE ENGINE)
    string(TOLOWER ${kind} folder)
    set(dir ${CMAKE_BINARY_DIR}/layer-modules/${folder})
    set(VANDREL_${kind}_MODULES_DIR ${dir})
    file(MAKE_DIRECTORY ${dir})
    file(GLOB present RELATIVE ${dir} LIST_DIRECTORIES true ${dir}/*)
    foreach(module IN LISTS present)
        if(NOT module IN_LIST VANDREL_${kind}_MODULES)
            file(REMOVE ${dir}/${module})
        endif()
    endforeach()
    foreach(module IN LISTS VANDREL_${kind}_MODULES)
        if(NOT IS_SYMLINK ${dir}/${module})
            file(CREATE_LINK ${JUCE_MODULES_DIR}/${module} ${dir}/${module} SYMBOLIC)
        endif()
    endforeach()
endforeach()

# The include check: every quoted include of a layer's file names a header of
# its own layer or of one below it, and every JUCE module it includes is one
# of its layer's. The rules go to a file the check reads.
set(base_headers ${VANDREL_BASE_HEADERS})
list(TRANSFORM base_headers REPLACE "\\." "\\\\.")
list(JOIN base_headers "|" base_headers)
set(VANDREL_LAYER_RULES ${CMAKE_BINARY_DIR}/layer-rules.cmake)
set(rules "")
set(VANDREL_LAYER_CHECKED_FILES)
foreach(layer base dsp cabinets)
    if(layer STREQUAL "base")
        set(files ${VANDREL_BASE_HEADERS})
        list(TRANSFORM files PREPEND ${VANDREL_SRC}/)
        list(APPEND files ${VANDREL_BASE_SOURCES})
        set(allowed "^(${base_headers})$")
        set(modules ${VANDREL_BASE_MODULES})
    else()
        string(TOUPPER ${layer} name)
        set(files ${VANDREL_LAYER_HEADERS})
        list(FILTER files INCLUDE REGEX "/src/${layer}/[^/]+$")
        list(APPEND files ${VANDREL_${name}_SOURCES})
        # dsp/ and cabinets/ lean on each other: the channel engine owns its
        # impulse thread, which computes with the engine's transforms.
        set(allowed "^(dsp/[^/]+|cabinets/[^/]+|${base_headers})$")
        set(modules ${VANDREL_ENGINE_MODULES})
    endif()
    if(layer STREQUAL "cabinets")
        string(APPEND allowed "|^BuiltInCabinetData\\.h$") # the embedded banks, generated
    endif()
    string(APPEND rules "set(LAYER_${layer}_FILES [==[${files}]==])\n"
        "set(LAYER_${layer}_ALLOWED [==[${allowed}]==])\n"
        "set(LAYER_${layer}_MODULES [==[${modules}]==])\n")
    list(APPEND VANDREL_LAYER_CHECKED_FILES ${files})
endforeach()
file(CONFIGURE OUTPUT ${VANDREL_LAYER_RULES} CONTENT "${rules}" @ONLY)

set(VANDREL_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
set(stamp ${CMAKE_BINARY_DIR}/layer-includes.checked)
add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${VANDREL_LAYER_RULES} -DSTAMP=${stamp} -P ${VANDREL_LAYER_CHECK_SCRIPT}
    DEPENDS ${VANDREL_LAYER_CHECKED_FILES} ${VANDREL_LAYER_RULES} ${VANDREL_LAYER_CHECK_SCRIPT}
    COMMENT "Checking the includes of the lower layers"
    VERBATIM)
add_custom_target(vandrel_layer_check DEPENDS ${stamp})

# One layer library: our code only, with the product's definitions and flags,
# the layer's modules and a precompiled header of them.
function(vandrel_add_layer_library target modules_dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;PRECOMPILE")
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PRIVATE ${VANDREL_SRC} ${RESAMPLE_INCLUDE_DIR})
    target_include_directories(${target} SYSTEM PRIVATE ${modules_dir})
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:VandrelOrbalune,COMPILE_DEFINITIONS>)
    target_link_libraries(${target}
        PRIVATE
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags
        PUBLIC
            PkgConfig::FFTW3F
            OpenSSL::Crypto
            ZLIB::ZLIB
            Threads::Threads)
    target_precompile_headers(${target} PRIVATE ${arg_PRECOMPILE})
    if(VANDREL_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Linked into the plug-in's shared object, with the product's visibility.
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINK_INTERFACE_MULTIPLICITY 3)
    add_dependencies(${target} vandrel_layer_check)
endfunction()

vandrel_add_layer_library(vandrel_base ${VANDREL_BASE_MODULES_DIR}
    SOURCES ${VANDREL_BASE_SOURCES}
    PRECOMPILE <juce_core/juce_core.h> <juce_events/juce_events.h>)
vandrel_add_layer_library(vandrel_dsp ${VANDREL_ENGINE_MODULES_DIR}
    SOURCES ${VANDREL_DSP_SOURCES}
    PRECOMPILE <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_audio_basics/juce_audio_basics.h>
        <juce_graphics/juce_graphics.h>)
vandrel_add_layer_library(vandrel_cabinets ${VANDREL_ENGINE_MODULES_DIR}
    SOURCES ${VANDREL_CABINETS_SOURCES}
    PRECOMPILE <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_graphics/juce_graphics.h>)

# The links: each library names what it calls. Those below the product call
# JUCE and the process-wide objects, which the product holds, so the product
# and the three form one cycle on the link line (repeated, as CMake does for
# static libraries that need each other).
target_link_libraries(vandrel_base INTERFACE $<LINK_ONLY:VandrelOrbalune>)
target_link_libraries(vandrel_dsp PRIVATE vandrel_base vandrel_cabinets)
target_link_libraries(vandrel_cabinets PRIVATE vandrel_base vandrel_dsp VandrelBuiltInData)
target_link_libraries(VandrelOrbalune PRIVATE vandrel_cabinets vandrel_dsp vandrel_base)

# Tests that prove the fences: a GUI module does not compile in dsp/ or
# cabinets/ while their own headers do, and the include check refuses the
# processor's header. Called where the tests are enabled.
function(vandrel_add_layer_tests)
    set(probes ${CMAKE_CURRENT_SOURCE_DIR}/tests/dsp/layer-probes)
    foreach(layer dsp cabinets)
        set(flags ${CMAKE_BINARY_DIR}/layer-probe-${layer}.cmake)
        file(GENERATE OUTPUT ${flags} CONTENT
            "set(PROBE_INCLUDES [==[$<TARGET_PROPERTY:vandrel_${layer},INCLUDE_DIRECTORIES>]==])
set(PROBE_DEFINITIONS [==[$<TARGET_PROPERTY:vandrel_${layer},COMPILE_DEFINITIONS>]==])
" TARGET vandrel_${layer})
        set(probe ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DFLAGS=${flags})
        add_test(NAME layers_${layer}_refuses_gui_modules
            COMMAND ${probe} -DSOURCE=${probes}/IncludesGuiModule.cpp -DEXPECT=refused
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CompileProbe.cmake)
        set_tests_properties(layers_${layer}_refuses_gui_modules PROPERTIES
            PASS_REGULAR_EXPRESSION "juce_gui_basics/juce_gui_basics\\.h: No such file or directory")
        add_test(NAME layers_${layer}_compiles_its_own_headers
            COMMAND ${probe} -DSOURCE=${probes}/IncludesLayerHeaders.cpp -DEXPECT=compiled
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CompileProbe.cmake)
    endforeach()
    add_test(NAME layers_check_refuses_processor_include
        COMMAND ${CMAKE_COMMAND} -DRULES=${VANDREL_LAYER_RULES} -DONLY_LAYER=dsp
            -DONLY_FILE=${probes}/IncludesProcessor.cpp -P ${VANDREL_LAYER_CHECK_SCRIPT})
    set_tests_properties(layers_check_refuses_processor_include PROPERTIES
        PASS_REGULAR_EXPRESSION "IncludesProcessor\\.cpp:[0-9]+ includes \"core/VandrelProcess\\.h\"")
endfunction()
