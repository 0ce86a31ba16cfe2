# SPDX-License-Identifier: MIT
# Painting through the window's real picture boxes, and the period the fall timer really delivers.
add_executable(ui_bench ${CMAKE_CURRENT_SOURCE_DIR}/ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE ui benchmark::benchmark)

add_executable(ui_timer_period ${CMAKE_CURRENT_SOURCE_DIR}/ui_timer_period.cpp)
target_link_libraries(ui_timer_period PRIVATE ui)

# The cue player alone: its CPU time at a given cue rate (bench/sound_costs.sh runs it).
add_executable(cue_rate ${CMAKE_CURRENT_SOURCE_DIR}/cue_rate.cpp)
target_link_libraries(cue_rate PRIVATE shell)
