# Starts the window as a user does, offscreen, in a home of its own, lets it finish start-up and
# quit (--quit-after-start), and checks what it printed to the terminal.
#   cmake -DPROGRAM=<tavrel> -DHOME=<folder> [-DARGS=<a,b,...>] [-DENV=<VAR=value,...>]
#         [-DEXPECT=<regex>] [-DFORBID=<regex>] -P start.cmake
# EXPECT must be found in what it wrote to stderr, FORBID must not. A QT_LOGGING_RULES or
# QTWEBENGINE_CHROMIUM_FLAGS of the caller's shell is left out; ENV sets those a case needs.

string(REPLACE "," ";" args "${ARGS}")
string(REPLACE "," ";" environment "${ENV}")
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_LOGGING_RULES
                        --unset=QTWEBENGINE_CHROMIUM_FLAGS "HOME=${HOME}" QT_QPA_PLATFORM=offscreen
                        ${environment} "${PROGRAM}" --quit-after-start ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 240)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tavrel ${args} ended with ${status}:\n${err}")
endif()
if(EXPECT AND NOT err MATCHES "${EXPECT}")
    message(FATAL_ERROR "tavrel ${args} did not print '${EXPECT}':\n${err}")
endif()
if(FORBID AND err MATCHES "${FORBID}")
    message(FATAL_ERROR "tavrel ${args} printed '${CMAKE_MATCH_0}':\n${err}")
endif()
