# Group compilation: the files of a library or test program are compiled in
# groups of ZM_UNITY_BATCH, each group one generated file that includes its
# members, so the headers they share (Qt, GoogleTest, the program's own) are
# read once a group instead of once a file. The generated files name their
# members by their path from the checkout's root, which is on every include
# path: a checkout in another folder writes the same files, and the compiler
# cache serves them. Names a file keeps to itself (its anonymous namespace)
# must therefore differ from those of the other files of its folder.
option(ZM_UNITY "Compile the files of each library and test program in groups" ON)
set(ZM_UNITY_BATCH 8 CACHE STRING "Files compiled together in one group")
# Test files are compiled without optimisation, and most of a test group's
# time goes to reading the headers its files share and to making the same
# GoogleTest and Qt templates again: their groups are larger (32 files
# compile the AddressSanitizer build's dialog tests in two thirds of the time
# groups of 16 take; a changed test file recompiles its group).
set(ZM_UNITY_TEST_BATCH 32 CACHE STRING "Test files compiled together in one group")

# Whether a source compiles on its own: one with definitions or options of
# its own (set before the group files are made: the vector kernels'
# instruction sets, say); a file that reads OpenCV's headers, which meets
# OpenCV's C names, some of which the program uses for its own constants.
function(zm_compiles_alone src out)
  set(alone FALSE)
  get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
  get_source_file_property(options ${src} COMPILE_OPTIONS)
  if(defs OR options)
    set(alone TRUE)
  else()
    file(STRINGS ${src} opencv LIMIT_COUNT 1 REGEX "#include <opencv2/")
    if(opencv)
      set(alone TRUE)
    endif()
  endif()
  set(${out} ${alone} PARENT_SCOPE)
endfunction()

# zm_unity_sources(<out-var> <name> <sources...>)
# Sets <out-var> to what the target compiles: the group files written for
# <name> under the build folder, and the sources that compile alone. Without
# ZM_UNITY, the sources as they are. A group holds ZM_UNITY_BATCH files, or
# ZM_UNITY_TEST_BATCH for a test program (tests_*).
function(zm_unity_sources out name)
  set(batch ${ZM_UNITY_BATCH})
  if(name MATCHES "^tests_")
    set(batch ${ZM_UNITY_TEST_BATCH})
  endif()
  if(NOT ZM_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(separate)
  set(made)
  set(members)
  set(index 0)
  set(count 0)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  foreach(src IN LISTS ARGN)
    zm_compiles_alone(${src} alone)
    if(alone OR NOT src MATCHES "\\.cpp$")
      list(APPEND separate ${src})
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(APPEND members "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL batch)
      file(CONFIGURE OUTPUT ${dir}/${name}_${index}.cpp CONTENT "${members}" @ONLY)
      list(APPEND made ${dir}/${name}_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(members)
      set(count 0)
    endif()
  endforeach()
  if(members)
    file(CONFIGURE OUTPUT ${dir}/${name}_${index}.cpp CONTENT "${members}" @ONLY)
    list(APPEND made ${dir}/${name}_${index}.cpp)
  endif()
  # A file included by a group file counts as a header: GCC would warn of
  # every test fixture of an anonymous namespace that a test derives from.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${made} PROPERTIES COMPILE_OPTIONS "-Wno-subobject-linkage")
  endif()
  set(${out} ${made} ${separate} PARENT_SCOPE)
endfunction()
