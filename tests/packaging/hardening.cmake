# Reads the ELF headers of the unpacked programs, as checksec does, and fails unless each one is
# position independent, has its relocations resolved at start-up and then made read-only (full
# RELRO), calls the stack protector's failure handler, and calls at least one of the C library's
# checked (fortified) functions.
#   cmake -DREADELF=<readelf> -DROOT=<folder> -DPROGRAMS=<a,b,...> -P hardening.cmake

string(REPLACE "," ";" programs "${PROGRAMS}")
set(faults)
foreach(program IN LISTS programs)
    set(path "${ROOT}/${program}")
    execute_process(COMMAND "${READELF}" -W --file-header --program-headers --dynamic --dyn-syms
                            "${path}"
                    OUTPUT_VARIABLE elf RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "readelf ${path} failed: ${err}")
    endif()
    if(NOT elf MATCHES "Type: +DYN " OR NOT elf MATCHES "\\(FLAGS_1\\) +Flags:[A-Z ]* PIE")
        list(APPEND faults "${program}: not a position-independent executable")
    endif()
    if(NOT elf MATCHES "\n +GNU_RELRO ")
        list(APPEND faults "${program}: no GNU_RELRO segment")
    endif()
    if(NOT elf MATCHES "\\(FLAGS\\) +BIND_NOW" AND NOT elf MATCHES "\\(FLAGS_1\\) +Flags:[A-Z ]* NOW")
        list(APPEND faults "${program}: no BIND_NOW, so RELRO is only partial")
    endif()
    if(NOT elf MATCHES " __stack_chk_fail(@|\n)")
        list(APPEND faults "${program}: no stack protector")
    endif()
    if(NOT elf MATCHES " __[a-z0-9_]+_chk@")
        list(APPEND faults "${program}: calls no fortified function")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n  " faults_text)
    message(FATAL_ERROR "hardening missing:\n  ${faults_text}")
endif()
