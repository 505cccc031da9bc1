# Installs the build under ROOT with the prefix /usr and checks what landed there: exactly FILES,
# every icon at the size its folder names, and a desktop entry and metainfo that point at files
# that were installed.
#   cmake -DBUILD=<build dir> -DROOT=<folder> -DFILES=<a,b,...> [-DAPP_ID=<id>] -P stage.cmake

string(REPLACE "," ";" expected "${FILES}")

file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${ROOT}"
                        ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT found)
if(NOT found STREQUAL expected)
    list(JOIN found "\n  " found_text)
    list(JOIN expected "\n  " expected_text)
    message(FATAL_ERROR "installed:\n  ${found_text}\nexpected:\n  ${expected_text}")
endif()

foreach(program IN ITEMS tavrel tavrel-battle)
    set(path "${ROOT}/usr/bin/${program}")
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
        file(READ "${path}" magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            message(FATAL_ERROR "${program} is not an ELF program")
        endif()
    endif()
endforeach()

# A PNG's width and height are the big-endian words at bytes 16 and 20.
foreach(file IN LISTS found)
    if(file MATCHES "/hicolor/([0-9]+)x([0-9]+)/apps/[^/]+\\.png$")
        set(want_width ${CMAKE_MATCH_1})
        set(want_height ${CMAKE_MATCH_2})
        file(READ "${ROOT}/${file}" header LIMIT 24 HEX)
        string(SUBSTRING "${header}" 0 16 signature)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            message(FATAL_ERROR "${file} is not a PNG image")
        endif()
        string(SUBSTRING "${header}" 32 8 width_hex)
        string(SUBSTRING "${header}" 40 8 height_hex)
        math(EXPR width "0x${width_hex}")
        math(EXPR height "0x${height_hex}")
        if(NOT width EQUAL want_width OR NOT height EQUAL want_height)
            message(FATAL_ERROR "${file} is ${width}x${height}")
        endif()
    endif()
endforeach()

if(APP_ID)
    # The menu finds the icon and the program by these names only.
    file(STRINGS "${ROOT}/usr/share/applications/${APP_ID}.desktop" icon_line REGEX "^Icon=")
    file(STRINGS "${ROOT}/usr/share/applications/${APP_ID}.desktop" exec_line REGEX "^Exec=")
    if(NOT icon_line STREQUAL "Icon=${APP_ID}")
        message(FATAL_ERROR "the desktop entry's icon is '${icon_line}', not ${APP_ID}")
    endif()
    string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec_program "${exec_line}")
    if(NOT EXISTS "${ROOT}/usr/bin/${exec_program}")
        message(FATAL_ERROR "the desktop entry starts '${exec_program}', which is not installed")
    endif()
    file(READ "${ROOT}/usr/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
    foreach(element IN ITEMS "<id>${APP_ID}</id>"
                             "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
        string(FIND "${metainfo}" "${element}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the metainfo lacks ${element}")
        endif()
    endforeach()
endif()
