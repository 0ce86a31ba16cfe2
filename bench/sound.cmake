# SPDX-License-Identifier: MIT
# The cue player heard at a sound server's null sink (bench/hearing.sh runs it on PulseAudio and
# on PipeWire).
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PULSE REQUIRED IMPORTED_TARGET libpulse)
add_executable(cue_hearing ${CMAKE_CURRENT_SOURCE_DIR}/cue_hearing.cpp)
target_link_libraries(cue_hearing PRIVATE shell PkgConfig::BENCH_PULSE)
