# Run first by a plain `cmake --install`: records in CARTLOG_DIRS_RECORD,
# deepest first, each directory that the install is about to create for
# CARTLOG_INSTALL_DIRS, so that an uninstall can take away what the install
# made and leave what was there before.  A directory that an earlier
# install from the same build recorded stays in the record while that
# install is still there, a file of its (CARTLOG_FILES_RECORD, the earlier
# install's manifest) still in the directory: installing again leaves it to
# the uninstall.  Once an uninstall took that install's files away, the
# directory is no longer its, even where it is there again: someone made
# it since, and it stays.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "")
set(installed "")
if(EXISTS "${CARTLOG_FILES_RECORD}")
  file(STRINGS "${CARTLOG_FILES_RECORD}" files)
  foreach(file IN LISTS files)
    if(EXISTS "${file}")
      list(APPEND installed "${file}")
    endif()
  endforeach()
endif()
if(EXISTS "${CARTLOG_DIRS_RECORD}")
  file(STRINGS "${CARTLOG_DIRS_RECORD}" earlier)
  foreach(dir IN LISTS earlier)
    foreach(file IN LISTS installed)
      string(FIND "${file}" "${dir}/" at)
      if(IS_DIRECTORY "${dir}" AND at EQUAL 0)
        list(APPEND made "${dir}")
        break()
      endif()
    endforeach()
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
