# Installs the build under ROOT with the prefix /usr and checks what landed there
# (installed.cmake).
#   cmake -DBUILD=<build dir> -DROOT=<folder> -DFILES=<a,b,...> [-DAPP_ID=<id>] -P stage.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed.cmake)
string(REPLACE "," ";" expected "${FILES}")

file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${ROOT}"
                        ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
check_installed("${ROOT}" "${expected}" "${APP_ID}")
