# The program finds its English resource module beside itself; the whole
# program runs inside this test program, so the module goes beside it.
add_custom_command(TARGET ${target} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_BINARY_DIR}/ResourceEng.dat
          $<TARGET_FILE_DIR:${target}>/ResourceEng.dat)
