# Run first by a plain `cmake --install`: records in CARTLOG_DIRS_RECORD,
# deepest first, each directory that the install is about to create for
# CARTLOG_INSTALL_DIRS, so that an uninstall can take away what the install
# made and leave what was there before.  The directories that an earlier
# install from the same build recorded stay in the record while they are
# there, so that installing again leaves them to the uninstall; those that
# an uninstall took away go, so that it does not look for them again.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "")
if(EXISTS "${CARTLOG_DIRS_RECORD}")
  file(STRINGS "${CARTLOG_DIRS_RECORD}" earlier)
  foreach(dir IN LISTS earlier)
    if(IS_DIRECTORY "${dir}")
      list(APPEND made "${dir}")
    endif()
  endforeach()
endif()
foreach(dir IN LISTS CARTLOG_INSTALL_DIRS)
  if(IS_ABSOLUTE "${dir}")
    set(path "$ENV{DESTDIR}${dir}")
  else()
    set(path "${prefix}/${dir}")
  endif()
  while(NOT EXISTS "${path}")
    list(APPEND made "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
# A folder's own folders sort after it: in descending order, before it.
list(SORT made ORDER DESCENDING)
list(JOIN made "\n" text)
if(made)
  string(APPEND text "\n")
endif()
file(WRITE "${CARTLOG_DIRS_RECORD}" "${text}")
