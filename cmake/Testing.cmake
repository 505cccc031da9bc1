# How every test program of ours is registered.
#
#   tavrel_add_test(<name> CORE|GUI|WEBENGINE SOURCES <file>... [LIBRARIES <target>...]
#                   [THREADS [<case filter>]] [TIMEOUT <seconds>])
#
# Builds the program <name> from SOURCES, linked to LIBRARIES, with tavrel_settings(), and labels
# its tests by what they need, so that a developer can run a part (ctest -L core):
#   CORE       GoogleTest over the pure C++ core; each case becomes a test of its own.
#   GUI        Qt Test without the web engine, offscreen, in a home folder of this build's own.
#   WEBENGINE  Qt Test that starts the web engine, the same way, with time for a loaded machine.
# THREADS adds the label "threads": the thread-sanitizer preset runs exactly those. For a CORE
# program, a GoogleTest filter after THREADS picks the cases that run on several threads; the
# other cases stay out of that label.
#
# Under the address sanitizer the web engine itself trips two checks at page teardown and at
# exit (a sized delete of the wrong size and memory it never frees, both inside
# libQt6WebEngineCore); those are switched off or suppressed for WEBENGINE tests only.
function(tavrel_add_test name kind)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "SOURCES;LIBRARIES;THREADS")
    # THREADS with no filter after it still counts.
    if("THREADS" IN_LIST arg_KEYWORDS_MISSING_VALUES)
        set(threads ON)
    elseif(DEFINED arg_THREADS)
        set(threads ON)
        list(JOIN arg_THREADS ":" thread_cases)
    else()
        set(threads OFF)
    endif()
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES OR NOT kind MATCHES "^(CORE|GUI|WEBENGINE)$")
        message(FATAL_ERROR "tavrel_add_test(${name} ${kind} ...): see cmake/Testing.cmake")
    endif()
    string(TOLOWER ${kind} label)

    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    tavrel_settings(${name})

    if(kind STREQUAL "CORE")
        if(NOT threads)
            gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS core)
            return()
        endif()
        set(filter "*")
        if(thread_cases)
            set(filter "${thread_cases}")
            gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${thread_cases}"
                                 PROPERTIES LABELS core)
        endif()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
                             TEST_LIST ${name}_thread_cases)
        # Two labels cannot go through gtest_discover_tests(PROPERTIES), which reads the list
        # separator as the start of the next property: a script of our own, read by CTest after
        # the discovered cases, gives them both.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_thread_labels.cmake)
        file(WRITE ${script} "if(${name}_thread_cases)\n"
                             "    set_tests_properties(\${${name}_thread_cases} PROPERTIES\n"
                             "                         LABELS \"core;threads\")\n"
                             "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
        return()
    endif()

    if(thread_cases)
        message(FATAL_ERROR "tavrel_add_test(${name}): a case filter after THREADS is for CORE")
    endif()
    add_test(NAME ${name} COMMAND ${name})
    # A home of this build's own: Qt's test mode keeps the settings and the web engine's data
    # under ~/.qttest, named after the program, so without it every build on the machine (the
    # dev, asan and tsan builds of one checkout, and those of other checkouts) would read and
    # clear one settings file of each test program while the others run.
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-home)
    set(environment QT_QPA_PLATFORM=offscreen HOME=${PROJECT_BINARY_DIR}/test-home)
    if(kind STREQUAL "WEBENGINE")
        set(timeout 300)
        if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
            list(APPEND environment
                 "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0"
                 "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/webengine.supp")
        endif()
    else()
        set(timeout 60)
    endif()
    if(arg_TIMEOUT)
        set(timeout ${arg_TIMEOUT})
    endif()
    set(labels ${label})
    if(threads)
        list(APPEND labels threads)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}"
                                            LABELS "${labels}")
endfunction()
