# Builds the Debian package of BUILD with cpack, checks its fields, unpacks it with dpkg -x,
# checks that it holds exactly FILES as an install does (installed.cmake), and runs the unpacked
# tavrel-battle with no library path set.
#   cmake -DBUILD=<build dir> -DWORK=<folder> -DFILES=<a,b,...> -DVERSION=<x.y> -DGUI=<bool>
#         [-DAPP_ID=<id>] -P package.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed.cmake)
string(REPLACE "," ";" expected "${FILES}")

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND cpack -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
                OUTPUT_VARIABLE cpack_output ERROR_VARIABLE cpack_output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${cpack_output}")
endif()
file(GLOB debs "${WORK}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages: ${debs}")
endif()
set(deb "${debs}")
get_filename_component(deb_name "${deb}" NAME)
if(NOT deb_name MATCHES "^tavrel_${VERSION}_[a-z0-9]+\\.deb$")
    message(FATAL_ERROR "the package is named ${deb_name}")
endif()

function(field name out)
    execute_process(COMMAND dpkg-deb --field "${deb}" ${name} OUTPUT_VARIABLE value
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

field(Package package)
field(Version version)
field(Section section)
field(Maintainer maintainer)
field(Depends depends)
field(Description description)
if(NOT package STREQUAL "tavrel" OR NOT version STREQUAL "${VERSION}" OR
   NOT section STREQUAL "games" OR NOT maintainer MATCHES "^[^<]+ <[^@>]+@[^>]+>$")
    message(FATAL_ERROR "fields: ${package} ${version} ${section} ${maintainer}")
endif()
if(NOT description MATCHES "^[^\n]+\n .+")
    message(FATAL_ERROR "the description has no summary line and body:\n${description}")
endif()
# Only dpkg-shlibdeps names these: the programs link them, nothing in the rules lists them.
set(needed libc6 libstdc\\+\\+6)
if(GUI)
    list(APPEND needed libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libqt6charts6)
endif()
foreach(library IN LISTS needed)
    if(NOT depends MATCHES "(^|, )${library} \\(>= [^)]+\\)")
        message(FATAL_ERROR "Depends lacks ${library}: ${depends}")
    endif()
endforeach()
# No library links Qt's translations: without them the window's dialogs say «Cancel».
if(GUI AND NOT depends MATCHES "(^|, )qt6-translations-l10n(,|$)")
    message(FATAL_ERROR "Depends lacks qt6-translations-l10n: ${depends}")
endif()

# Only the programs and their data: the tests and benchmarks of the same build stay out.
set(root "${WORK}/root")
execute_process(COMMAND dpkg -x "${deb}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
check_installed("${root}" "${expected}" "${APP_ID}")

# The unpacked program must start on its own: no build tree, no library path.
foreach(args IN ITEMS --help --version)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
                            "${root}/usr/bin/tavrel-battle" ${args}
                    OUTPUT_VARIABLE out_${args} ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "tavrel-battle ${args} exited with ${status}:\n${err}")
    endif()
endforeach()
if(NOT out_--help MATCHES "SYNOPSIS\n    tavrel-battle ")
    message(FATAL_ERROR "the unpacked tavrel-battle --help printed:\n${out_--help}")
endif()
if(NOT out_--version STREQUAL "tavrel-battle ${VERSION}\n")
    message(FATAL_ERROR "the unpacked tavrel-battle --version printed: ${out_--version}")
endif()
