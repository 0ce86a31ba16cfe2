// SPDX-License-Identifier: MIT
// Where start-up spends its time, for the start-up benchmark (bench/startwatch): when
// BRIKKA_START_STEPS names a file, each step of the start adds one line to it, "NAME WALL_MS
// CPU_MS": the monotonic clock, and the CPU time of all the program's threads since it began.
// Without it a step costs one look at a flag.
#pragma once

namespace shell {

// name: one word.
void StepDone(const char* name);

}  // namespace shell
