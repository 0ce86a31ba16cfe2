# SPDX-License-Identifier: MIT
# Start-up beside a bare Qt window: the reference program and the watcher that times both
# (bench/measure.sh runs them).
add_executable(bare_window ${CMAKE_CURRENT_SOURCE_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)
target_include_directories(bare_window PRIVATE ${PROJECT_SOURCE_DIR})

find_package(X11 REQUIRED)
add_executable(startwatch ${CMAKE_CURRENT_SOURCE_DIR}/startwatch.cpp)
set_target_properties(startwatch PROPERTIES AUTOMOC OFF)
target_link_libraries(startwatch PRIVATE X11::X11)
