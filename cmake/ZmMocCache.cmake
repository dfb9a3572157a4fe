# Qt's moc through tools/moc_cache.py, which keeps each output in the folder
# ZM_MOC_CACHE (tools/setup.sh puts it beside the compiler cache): a new
# checkout or build folder then takes moc's output for unchanged headers from
# there instead of running moc on every header again.
set(ZM_MOC_CACHE "" CACHE PATH "Folder of kept moc outputs; empty runs moc as it is")
set(ZM_MOC_UMASK "" CACHE STRING "Octal umask for what the moc cache makes (a cache shared by a group: 002); empty keeps the caller's")

# The targets defined in folder and the folders below it.
function(zm_targets_below out folder)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subfolders)
    zm_targets_below(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes text into file path unless it holds it already. Automatic moc runs
# again for every header when its moc is newer than the outputs, and once
# more whenever a file that configuring read changed: the file is neither
# touched nor made an input of configuring.
function(zm_write_if_changed path text)
  set(kept "")
  if(EXISTS ${path})
    file(READ ${path} kept)
  endif()
  if(NOT kept STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

# Points every target with automatic moc at the caching moc; called once all
# targets are defined.
function(zm_use_moc_cache)
  if(NOT ZM_MOC_CACHE OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION_NONE)
  if(NOT moc)
    get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  endif()
  # The system's Python starts fastest (no version manager's shim before it).
  find_program(ZM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(ZM_PYTHON3 python3)
  if(NOT moc OR NOT ZM_PYTHON3)
    return()
  endif()
  # Where the cache lies and the umask it is shared with are read from a file
  # beside the wrapper at each call, so that a build configured again under
  # another home (another default cache folder) has nothing to do again.
  set(wrapper ${CMAKE_BINARY_DIR}/moc_cache.sh)
  set(settings ${CMAKE_BINARY_DIR}/moc_cache.conf)
  zm_write_if_changed(${wrapper} "#!/bin/sh\nZM_MOC_SETTINGS='${settings}' ZM_ROOT='${PROJECT_SOURCE_DIR}' exec '${ZM_PYTHON3}' '${PROJECT_SOURCE_DIR}/tools/moc_cache.py' '${moc}' \"$@\"\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  zm_write_if_changed(${settings} "cache ${ZM_MOC_CACHE}\numask ${ZM_MOC_UMASK}\n")
  zm_targets_below(targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
