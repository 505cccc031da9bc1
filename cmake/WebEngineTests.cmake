# Registers a Qt Test executable that starts the web engine: offscreen, with time for a loaded
# machine. Under the address sanitizer the engine itself trips two checks at page teardown and at
# exit (a sized delete of the wrong size and memory it never frees, both inside
# libQt6WebEngineCore); those are switched off or suppressed for these tests only.
function(tavrel_webengine_test name)
    add_test(NAME ${name} COMMAND ${name})
    set(environment QT_QPA_PLATFORM=offscreen)
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
        list(APPEND environment
             "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0"
             "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/webengine.supp")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
endfunction()
