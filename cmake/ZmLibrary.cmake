include(${CMAKE_CURRENT_LIST_DIR}/ZmUnity.cmake)

# Headers that nearly every file reads, compiled once per library: the
# standard library, and for the libraries of windows (WIDGETS) the Qt classes
# they draw with. The Qt set is large, so libraries whose files mostly do
# without it leave it out.
set(ZM_STANDARD_HEADERS
  <algorithm> <atomic> <cstdint> <cstring> <functional> <memory> <mutex>
  <string> <thread> <vector>)
set(ZM_PRECOMPILED_HEADERS ${ZM_STANDARD_HEADERS} <QImage> <QPainter> <QString> <QWidget>)

# zm_add_library(<target> [WIDGETS] [SEPARATE] [DEPS <targets>...])
# Builds the folder's *.cpp files into one static library. Vector kernels are
# compiled for their instruction set by file name: *Sse2.cpp, *Ssse3.cpp,
# *Sse41.cpp, *Avx2.cpp. SEPARATE compiles each file on its own, for a
# library whose objects a shared library takes one by one.
function(zm_add_library target)
  cmake_parse_arguments(ARG "WIDGETS;SEPARATE" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB qrc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT sources)
    # A folder whose classes are still to come.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${sources} "// This library has no sources yet.\n")
  endif()
  # The folder's headers are listed for Qt's meta-object compiler, which
  # otherwise finds them beside the sources it compiles.
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  foreach(src IN LISTS sources)
    # A kernel's instruction set differs from the precompiled headers'.
    if(src MATCHES "Avx2\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma" SKIP_PRECOMPILE_HEADERS ON)
    elseif(src MATCHES "Sse41\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-msse4.1" SKIP_PRECOMPILE_HEADERS ON)
    elseif(src MATCHES "Ssse3\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mssse3" SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(ARG_SEPARATE)
    set(compiled ${sources})
  else()
    zm_unity_sources(compiled ${target} ${sources})
  endif()
  add_library(${target} STATIC ${compiled} ${headers} ${qrc})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_WIDGETS)
    target_precompile_headers(${target} PRIVATE ${ZM_PRECOMPILED_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${ZM_STANDARD_HEADERS})
  endif()
endfunction()
