# Writes the manual page OUT (section 6) from `PROGRAM --help`: its usage lines are the synopsis,
# the rest the description, kept as the program prints it.
#   cmake -DPROGRAM=nursery -DVERSION=1.0.0 -DOUT=nursery.6 -P ManPage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc}): ${err}")
endif()
set(help "${out}${err}")
# roff: a backslash is \e, a minus sign \-, and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "\n+$" "" help "${help}")
# The usage lines (the first and those indented under it) are the synopsis; the rest describes.
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(rest "")
set(in_usage TRUE)
foreach(line IN LISTS lines)
  if(in_usage AND (line MATCHES "^usage:" OR line MATCHES "^ "))
    string(REGEX REPLACE "^usage: *" "" line "${line}")
    string(REGEX REPLACE "^ +" "" line "${line}")
    string(APPEND synopsis "${line}\n")
  else()
    set(in_usage FALSE)
    string(APPEND rest "${line}\n")
  endif()
endforeach()
file(WRITE ${OUT} ".TH NURSERY 6 \"\" \"nursery ${VERSION}\" \"Games\"
.SH NAME
nursery \\- a touch game for toddlers: dress, bathe, feed and put a baby to bed
.SH SYNOPSIS
.nf
${synopsis}.fi
.SH OPTIONS
.nf
${rest}.fi
.SH DESCRIPTION
Without \\fB\\-\\-headless\\fR the game plays in a window with sound. With
\\fB\\-\\-headless\\fR it runs from a script without a window and writes every observable event
to the trace, so that a session can be replayed exactly.
.SH FILES
.TP
.I /usr/share/nursery/assets
the asset pack, found relative to the program (\\fB\\-\\-assets\\fR chooses another)
.TP
.I ~/.local/share/nursery
the stored settings and saved pictures (\\fB$XDG_DATA_HOME/nursery\\fR when that is set)
")
