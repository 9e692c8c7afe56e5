# Turns one manual page source (Markdown) into a man page:
#   cmake -DCMARK=... -DMD=... -DOUT=... -DNAME=... -DVERSION=... -P man.cmake
# A paragraph whose second line starts with ":   " is a tagged paragraph:
# its first line is the tag (an option, an exit code), the rest its text.

cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${CMARK}" -t man "${MD}"
                OUTPUT_VARIABLE body ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${MD}: cmark-gfm failed (${rc}): ${err}")
endif()
string(REGEX REPLACE "\\.PP\n([^\n]*)\n:   " ".TP\n\\1\n" body "${body}")

string(TOUPPER "${NAME}" title)
set(page ".TH \"${title}\" \"1\" \"\" \"Vexo ${VERSION}\" \"Vexo Manual\"\n${body}")
# Written beside the target first: a failed run leaves no half page.
file(WRITE "${OUT}.part" "${page}")
file(RENAME "${OUT}.part" "${OUT}")
