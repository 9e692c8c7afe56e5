# Turns one guide page (Markdown) into a help page (HTML):
#   cmake -DCMARK=... -DMD=... -DOUT=... -DTEMPLATE=... -DPAGES=stem=Page.htm|... -P page.cmake
# Links to other guide pages become links to their help pages, and every
# heading gets the id that a "page.md#heading" link names.

cmake_minimum_required(VERSION 3.20)

# The lines that mark the guide's tested examples ("<!-- example: NAME -->") are
# for the tests, not the reader: they go before the page is built.
file(READ "${MD}" text)
string(REGEX REPLACE "(^|\n)<!-- example: [^\n]*-->\n" "\\1" text "${text}")
file(WRITE "${OUT}.md" "${text}")
execute_process(COMMAND "${CMARK}" --extension table --extension strikethrough
                        --extension autolink "${OUT}.md"
                OUTPUT_VARIABLE body ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REMOVE "${OUT}.md")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${MD}: cmark-gfm failed (${rc}): ${err}")
endif()

string(REPLACE "|" ";" pages "${PAGES}")
foreach(pair IN LISTS pages)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} stem)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 page)
  string(REPLACE " " "%20" url "${page}")
  string(REPLACE "href=\"${stem}.md\"" "href=\"${url}\"" body "${body}")
  string(REPLACE "href=\"${stem}.md#" "href=\"${url}#" body "${body}")
endforeach()
# Pages without a topic name keep their own name.
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md([\"#])" "href=\"\\1.htm\\2" body "${body}")

# Heading ids as the guide's links spell them: lower case, punctuation
# dropped, blanks as dashes; a repeated heading gets -1, -2 ...
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" heads "${body}")
set(ids "")
set(at 0)
set(title "")
foreach(head IN LISTS heads)
  string(REGEX REPLACE "^<h([1-6])>(.*)</h[1-6]>$" "\\1" level "${head}")
  string(REGEX REPLACE "^<h[1-6]>(.*)</h[1-6]>$" "\\1" inner "${head}")
  string(REGEX REPLACE "<[^>]*>" "" text "${inner}")
  if(level STREQUAL "1" AND title STREQUAL "")
    set(title "${text}")
  endif()
  string(REGEX REPLACE "&[#a-zA-Z0-9]+;" "" slug "${text}")
  string(TOLOWER "${slug}" slug)
  string(REGEX REPLACE "[^a-z0-9 _-]" "" slug "${slug}")
  string(REPLACE " " "-" slug "${slug}")
  set(id "${slug}")
  set(n 0)
  while(id IN_LIST ids)
    math(EXPR n "${n} + 1")
    set(id "${slug}-${n}")
  endwhile()
  list(APPEND ids "${id}")
  string(SUBSTRING "${body}" ${at} -1 rest)
  string(FIND "${rest}" "${head}" found)
  if(found LESS 0)
    continue()
  endif()
  math(EXPR cut "${at} + ${found}")
  string(SUBSTRING "${body}" 0 ${cut} before)
  string(LENGTH "${head}" headLength)
  math(EXPR after "${cut} + ${headLength}")
  string(SUBSTRING "${body}" ${after} -1 tail)
  set(tagged "<h${level} id=\"${id}\">${inner}</h${level}>")
  set(body "${before}${tagged}${tail}")
  string(LENGTH "${before}${tagged}" at)
endforeach()

file(READ "${TEMPLATE}" page)
string(REPLACE "@TITLE@" "${title}" page "${page}")
string(REPLACE "@BODY@" "${body}" page "${page}")
# Written beside the target first: a failed run leaves no half page.
file(WRITE "${OUT}.part" "${page}")
file(RENAME "${OUT}.part" "${OUT}")
