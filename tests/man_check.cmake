# Fails when a note or error text that the tool can print is missing from
# the manual page.  The texts are the string literals of the tool's sources
# (the folders below SOURCES) that look like a note ("[...]") or one of the
# error messages.
file(GLOB code ${SOURCES}/cli/*.cpp ${SOURCES}/image/*.cpp ${SOURCES}/export/*.cpp
  ${SOURCES}/common/*.cpp ${SOURCES}/fileio/*.cpp)
set(texts "")
foreach(f IN LISTS code)
  file(READ ${f} source)
  string(REGEX MATCHALL "\"\\[[A-Za-z ]+\\]\"|\"Couldn't [a-z ]+\"|\"Invalid header\"" found "${source}")
  list(APPEND texts ${found})
endforeach()
file(READ ${PAGE} page)
# Six notes with fixed text and three error messages exist today: finding
# fewer means the pattern above no longer sees them, not that they went.
list(LENGTH texts count)
if(count LESS 9)
  message(FATAL_ERROR "found only ${count} texts in ${SOURCES}")
endif()
foreach(text IN LISTS texts)
  string(FIND "${page}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} does not mention ${text}")
  endif()
endforeach()
string(FIND "${page}" " percent doubled]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} does not mention the percent note")
endif()
