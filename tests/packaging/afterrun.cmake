# The way a user installs without a package: configure the release preset as ./scripts/run does,
# build what it builds (the window alone), then `cmake --install <build> --prefix <folder>`. Here
# in a build of its own under WORK, with an install asked for once before anything is built: that
# one must fail, say what is missing and install nothing. The tree the second one installs is
# checked as the install test checks its own (installed.cmake).
#   cmake -DSOURCE=<source dir> -DWORK=<folder> -DFILES=<a,b,...> -DAPP_ID=<id> -DJOBS=<n>
#         -P afterrun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/installed.cmake)
string(REPLACE "," ";" expected "${FILES}")
set(build "${WORK}/build")
# The prefix's own folders are those FILES names below usr/.
set(root "${WORK}/root")

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} --preset release -B "${build}"
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${root}/usr"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(status EQUAL 0)
    message(FATAL_ERROR "an install before the build succeeded:\n${output}")
endif()
if(NOT output MATCHES "Nothing was installed: the build lacks.*/cli/tavrel-battle\n")
    message(FATAL_ERROR "an install before the build said:\n${output}")
endif()
if(EXISTS "${root}")
    file(GLOB_RECURSE partial RELATIVE "${root}" "${root}/*")
    message(FATAL_ERROR "an install before the build left behind: ${partial}")
endif()

# As ./scripts/run builds: `cmake --build --preset release --target tavrel`, which names the
# preset's own build folder.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" --target tavrel -j "${JOBS}"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the window failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${root}/usr"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install after building the window failed:\n${output}")
endif()
check_installed("${root}" "${expected}" "${APP_ID}")
