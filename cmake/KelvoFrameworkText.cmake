# Checked edits of the framework's own text, for the mended copies of its units generated in
# the build tree at configure time (KelvoJuce.cmake, KelvoPluginWrapper.cmake). Each edit names
# the exact text it changes or relies on, and configuring stops when that text is not there
# exactly once: a framework that has changed is looked at again rather than built with a mend
# that no longer fits it.
include_guard(GLOBAL)

# kelvo_require_once(<file> <variable> <text>): stops unless <text> occurs exactly once in the
# text of the framework's <file> held by <variable>. The message names the CMake file that
# asked, which is the one to check the framework against.
function(kelvo_require_once file variable text)
    string(FIND "${${variable}}" "${text}" first)
    string(FIND "${${variable}}" "${text}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "The framework's ${file} does not hold exactly one \"${text}\": its code "
                            "there has changed; check it against ${CMAKE_CURRENT_LIST_FILE} before "
                            "building with it.")
    endif()
endfunction()

# kelvo_replace_once(<file> <variable> <old> <new>): <old>, which must occur exactly once in
# the text of <file> held by <variable>, replaced by <new>.
function(kelvo_replace_once file variable old new)
    kelvo_require_once("${file}" ${variable} "${old}")
    string(REPLACE "${old}" "${new}" replaced "${${variable}}")
    set(${variable} "${replaced}" PARENT_SCOPE)
endfunction()

# kelvo_write_generated(<path> <text>): writes <text> (one argument, quoted: the framework's
# code holds semicolons) to <path> through a scratch file, so that an unchanged copy keeps its
# time stamp and nothing is compiled again for it.
function(kelvo_write_generated path text)
    file(WRITE "${path}.new" "${text}")
    file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
    file(REMOVE "${path}.new")
endfunction()
