# SPDX-License-Identifier: MIT
# The cue player: heard at a sound server's null sink (bench/hearing.sh runs it on PulseAudio and
# on PipeWire), and its CPU time alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PULSE REQUIRED IMPORTED_TARGET libpulse)
add_executable(cue_hearing ${CMAKE_CURRENT_SOURCE_DIR}/cue_hearing.cpp)
target_link_libraries(cue_hearing PRIVATE sound sound_stream PkgConfig::BENCH_PULSE)

# The cue player alone: its CPU time at a given cue rate (bench/sound_costs.sh runs it).
add_executable(cue_rate ${CMAKE_CURRENT_SOURCE_DIR}/cue_rate.cpp)
target_link_libraries(cue_rate PRIVATE sound sound_stream)

