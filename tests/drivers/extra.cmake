# The ROIC link library as other programs see it: a C program loads it by
# path and calls the eight functions; its exported names, and the program's
# own platform code and run path, are checked on the built files.
add_executable(roic_dlopen ${CMAKE_CURRENT_LIST_DIR}/roic/roic_dlopen.c)
set_target_properties(roic_dlopen PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/support)
target_include_directories(roic_dlopen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(roic_dlopen PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(roic_dlopen zm_roic)
add_dependencies(${target} roic_dlopen)
add_test(NAME RoicLink.CProgramDrivesTheLibrary COMMAND roic_dlopen $<TARGET_FILE:zm_roic>)
add_test(NAME RoicLink.ExportsOnlyItsOwnNames
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/roic/check_roic_exports.sh $<TARGET_FILE:zm_roic> $<TARGET_FILE:ZorMeasure>
                 $<TARGET_FILE:zm_platform>)
