# The ROIC link library, opened by name as another program would. Its path is
# given to that test's file only, so the other files compile alike in every
# checkout.
set_source_files_properties(${dir}/RoicLinkTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZM_ROIC_LIBRARY=\"$<TARGET_FILE:zm_roic>\"")
target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
