# The thumbnail tests decode the cache file's JPEG streams with OpenCV, which
# is linked into this test program only.
find_package(OpenCV REQUIRED COMPONENTS core imgcodecs)
target_link_libraries(${target} PRIVATE opencv_core opencv_imgcodecs)
