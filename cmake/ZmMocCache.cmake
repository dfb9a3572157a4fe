# Qt's moc through tools/moc_cache.py, which keeps each output in the folder
# ZM_MOC_CACHE (tools/setup.sh puts it beside the compiler cache): a new
# checkout or build folder then takes moc's output for unchanged headers from
# there instead of running moc on every header again.
set(ZM_MOC_CACHE "" CACHE PATH "Folder of kept moc outputs; empty runs moc as it is")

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
  # Written only when its text changes: automatic moc runs again for every
  # header when its moc is newer than the outputs.
  set(wrapper ${CMAKE_BINARY_DIR}/moc_cache.sh)
  file(WRITE ${wrapper}.new "#!/bin/sh\nZM_MOC_CACHE='${ZM_MOC_CACHE}' ZM_ROOT='${PROJECT_SOURCE_DIR}' exec '${ZM_PYTHON3}' '${PROJECT_SOURCE_DIR}/tools/moc_cache.py' '${moc}' \"$@\"\n")
  configure_file(${wrapper}.new ${wrapper} COPYONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  zm_targets_below(targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
