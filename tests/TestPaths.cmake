# The checkout's and the build's folders go into one file only
# (tests/support/TestPaths.cpp), so that a checkout in another folder
# compiles everything else the same (and the compiler cache serves it).
# Included by every folder that compiles that file.
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZM_TEST_DATA_DIR=\"${PROJECT_SOURCE_DIR}/tests/data\";ZM_TEST_SUPPORT_DIR=\"${PROJECT_SOURCE_DIR}/tests/support\";ZM_TEST_PROGRAM_DIR=\"${PROJECT_BINARY_DIR}/tests/support\";ZM_BINARY_DIR=\"${PROJECT_BINARY_DIR}\""
  SKIP_PRECOMPILE_HEADERS ON)
