# Run by `cmake --install` before it copies anything: stops, with nothing installed, when a file
# the install copies out of the build is missing, and says how to build it.
#   built_files: the files; build_dir: the build they come from.

set(missing)
foreach(file IN LISTS built_files)
    if(NOT EXISTS "${file}")
        list(APPEND missing "${file}")
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "Nothing was installed: the build lacks\n  ${missing_text}\n"
                        "Build it first: cmake --build ${build_dir}")
endif()
