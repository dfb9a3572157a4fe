# The imaging tests check blob labelling against OpenCV's connected components.
# OpenCV is linked into this test program only, never into the program, and
# only the two modules used, so that the program starts quickly.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_link_libraries(${target} PRIVATE opencv_core opencv_imgproc)
