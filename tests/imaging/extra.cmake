# The imaging tests check blob labelling against OpenCV's connected components.
# OpenCV is linked into this test program only, never into the program.
pkg_check_modules(OPENCV REQUIRED IMPORTED_TARGET opencv4)
target_link_libraries(${target} PRIVATE PkgConfig::OPENCV)
