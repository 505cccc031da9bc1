# The settings every target of ours gets: the warning set and Qt's checks on strings and
# connections. Third-party
# headers (Qt, GoogleTest, Benchmark) come in through imported targets, so as system headers, and
# their warnings do not count.

function(tavrel_settings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast
                                             -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual)
    # GCC 12 at -O3 reports overlapping copies inside std::string's own concatenation of a literal
    # and a string (a false positive GCC 13 no longer makes); with -Werror it stops release builds.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(TAVREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Text from bytes says which encoding it is in, strings are concatenated in one allocation, and
    # a connection that would narrow a signal's argument does not compile. Without Qt these
    # definitions change nothing.
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
                                                 QT_USE_QSTRINGBUILDER)
    set_property(TARGET ${target} PROPERTY TAVREL_SETTINGS ON)
endfunction()

# Called once every folder is added: a target that missed tavrel_settings() stops the configure
# step. Targets that compile nothing, and the resource objects Qt generates, are left out.
function(tavrel_check_settings)
    set(missed)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            get_target_property(resource ${target} _qt_resource_name)
            get_target_property(settled ${target} TAVREL_SETTINGS)
            if(NOT type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$" AND NOT resource AND NOT settled)
                list(APPEND missed ${target})
            endif()
        endforeach()
    endwhile()
    if(missed)
        list(JOIN missed ", " missed_text)
        message(FATAL_ERROR "Without tavrel_settings(): ${missed_text}")
    endif()
endfunction()
