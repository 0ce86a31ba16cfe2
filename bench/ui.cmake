# SPDX-License-Identifier: MIT
# Painting the window's real panels, and the period the fall timer really delivers.
add_executable(ui_bench ${CMAKE_CURRENT_SOURCE_DIR}/ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE ui Qt6::Test benchmark::benchmark)

add_executable(ui_timer_period ${CMAKE_CURRENT_SOURCE_DIR}/ui_timer_period.cpp)
target_link_libraries(ui_timer_period PRIVATE ui)
