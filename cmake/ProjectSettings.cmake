# The settings every target of ours gets: the warning set, Qt's checks on strings and connections,
# and in a hardened build the protections distributions build their packages with. Third-party
# headers (Qt, GoogleTest, Benchmark) come in through imported targets, so as system headers, and
# their warnings do not count.

# Users install the release and package builds, so those presets turn this on.
option(TAVREL_HARDEN "Build with stack protection, source fortification, full RELRO and PIE" OFF)

if(TAVREL_HARDEN)
    # Position-independent programs, as the distribution's compiler builds them by default.
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    # Level 3 also checks buffers whose size is known only at run time; it needs a compiler and C
    # library that have it, and, like level 2, optimisation.
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
    check_cxx_source_compiles([[
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error "no level 3"
#endif
int main() { return 0; }
]] TAVREL_HAS_FORTIFY_3)
    unset(CMAKE_REQUIRED_FLAGS)
    if(TAVREL_HAS_FORTIFY_3)
        set(TAVREL_FORTIFY_LEVEL 3)
    else()
        set(TAVREL_FORTIFY_LEVEL 2)
    endif()
endif()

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
    if(TAVREL_HARDEN)
        target_compile_options(${target} PRIVATE -fstack-protector-strong)
        # The C library warns that fortification does nothing without optimisation.
        target_compile_options(${target} PRIVATE
            "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
            "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=${TAVREL_FORTIFY_LEVEL}>")
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
            # Relocations resolved at start-up, then their table made read-only.
            target_link_options(${target} PRIVATE "LINKER:-z,relro,-z,now")
        endif()
    endif()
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
