# The ROIC link library, opened by name as another program would.
target_compile_definitions(${target} PRIVATE ZM_ROIC_LIBRARY="$<TARGET_FILE:zm_roic>")
target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
