# The simulated devices of the tests (tests/support) that the benchmarks
# drive, one list for each kind of benchmark. The tests' build links each
# list on its own as well, without GoogleTest (tests/CMakeLists.txt): a
# simulator that comes to need a test helper fails that build too, not only
# the benchmarks'.
set(zm_sims_dir ${PROJECT_SOURCE_DIR}/tests/support)
# The ROIC board alone.
set(zm_bench_sims_roic ${zm_sims_dir}/SimRoicBoard.cpp)
# A simulated camera's disk image.
set(zm_bench_sims_disk ${zm_sims_dir}/SimDiskCamera.cpp)
# The simulated cameras and driver objects a camera or window drives.
set(zm_bench_sims_camera ${zm_sims_dir}/RecordingDrivers.cpp ${zm_sims_dir}/SimCameras.cpp ${zm_sims_dir}/SimFrameSource.cpp
  ${zm_sims_dir}/SimMemory.cpp ${zm_sims_dir}/SimRoicBoard.cpp)
# The simulated USB2 and USB3-J5 devices on a simulated bus.
set(zm_bench_sims_usb ${zm_sims_dir}/FakeClock.cpp ${zm_sims_dir}/SimFrameSource.cpp ${zm_sims_dir}/SimFx3Device.cpp
  ${zm_sims_dir}/SimUsb2Device.cpp ${zm_sims_dir}/SimUsbBackend.cpp)
# The USB devices with the KEZ cameras, the kind-83 board and their camera data.
set(zm_bench_sims_kez ${zm_bench_sims_usb} ${zm_sims_dir}/CameraDataFiles.cpp ${zm_sims_dir}/ScopedEnv.cpp
  ${zm_sims_dir}/SimKezCcdProfiles.cpp ${zm_sims_dir}/SimKezProfiles.cpp ${zm_sims_dir}/SimQN93Board.cpp ${zm_sims_dir}/TempFolder.cpp
  ${zm_sims_dir}/TestPaths.cpp)
set(zm_bench_sim_kinds roic disk camera usb kez)
include(${PROJECT_SOURCE_DIR}/tests/TestPaths.cmake)
