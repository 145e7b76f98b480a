# Checked edits of the framework's own text, for the mended copies of its units generated in
# the build tree at configure time (KelvoJuce.cmake, KelvoPluginWrapper.cmake). Each edit names
# the exact text it changes or relies on, and configuring stops when that text is not there
# exactly once: a framework that has changed is looked at again rather than built with a mend
# that no longer fits it.
include_guard(GLOBAL)

# kelvo_require_once(<file> <variable> <text>): stops unless <text> occurs exactly once in the
# text of the framework's <file> held by <variable>. The message names the CMake file that
# asked, which is the one to check the framework against.
#
# The parameters bear a prefix: a function sees its own parameter, not the caller's variable
# of the same name, through ${${variable}}.
function(kelvo_require_once _kelvo_file _kelvo_variable _kelvo_text)
    string(FIND "${${_kelvo_variable}}" "${_kelvo_text}" first)
    string(FIND "${${_kelvo_variable}}" "${_kelvo_text}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "The framework's ${_kelvo_file} does not hold exactly one \"${_kelvo_text}\": its "
                            "code there has changed; check it against ${CMAKE_CURRENT_LIST_FILE} before "
                            "building with it.")
    endif()
endfunction()

# kelvo_replace_once(<file> <variable> <old> <new>): <old>, which must occur exactly once in
# the text of <file> held by <variable>, replaced by <new>.
function(kelvo_replace_once _kelvo_file _kelvo_variable _kelvo_old _kelvo_new)
    kelvo_require_once("${_kelvo_file}" ${_kelvo_variable} "${_kelvo_old}")
    string(REPLACE "${_kelvo_old}" "${_kelvo_new}" replaced "${${_kelvo_variable}}")
    set(${_kelvo_variable} "${replaced}" PARENT_SCOPE)
endfunction()

# kelvo_write_generated(<path> <text>): writes <text> (one argument, quoted: the framework's
# code holds semicolons) to <path> through a scratch file, so that an unchanged copy keeps its
# time stamp and nothing is compiled again for it.
function(kelvo_write_generated path text)
    file(WRITE "${path}.new" "${text}")
    file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
    file(REMOVE "${path}.new")
endfunction()
