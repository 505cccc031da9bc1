# Starts the window twice in one home, as a player does on two days, offscreen, each time until
# start-up has finished (--quit-after-start), and checks that the stand-in site kept its port:
# the battle links copied at the first start lead to the site of the second.
#   cmake -DPROGRAM=<tavrel> -DHOME=<folder> -P keptport.cmake

file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
set(conf "${HOME}/.config/Tavrel/Tavrel.conf")
set(ports)
foreach(run IN ITEMS first second)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TAVREL_SITE_HOST
                            --unset=TAVREL_NEWS_HOST --unset=TAVREL_GAME_HOST "HOME=${HOME}"
                            "XDG_CONFIG_HOME=${HOME}/.config" "XDG_DATA_HOME=${HOME}/.local/share"
                            QT_QPA_PLATFORM=offscreen "${PROGRAM}" --quit-after-start
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 240)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${run} start ended with ${status}:\n${err}")
    endif()
    if(NOT EXISTS "${conf}")
        message(FATAL_ERROR "the ${run} start left no settings in ${conf}")
    endif()
    file(READ "${conf}" settings)
    if(NOT settings MATCHES "\\[site\\]\n([^[]*\n)?port=([0-9]+)\n")
        message(FATAL_ERROR "the ${run} start kept no site port:\n${settings}")
    endif()
    list(APPEND ports "${CMAKE_MATCH_2}")
endforeach()
list(GET ports 0 first)
list(GET ports 1 second)
if(NOT first EQUAL second)
    message(FATAL_ERROR "the site listened on ${first}, then on ${second}")
endif()
message(STATUS "the site listened on ${first} both times")
