// SPDX-License-Identifier: MIT
#include "shell/abruptend.h"

#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace shell {

namespace {

// Plain values: read by an exit handler after Qt may be gone.
void (*gRemovers[4])() = {};
std::size_t gCount = 0;

}  // namespace

void RemoveAtAbruptEnd(void (*remove)()) {
    if (gCount == std::size(gRemovers))
        return;
    if (gCount == 0)
        std::atexit(RemoveNow);
    gRemovers[gCount++] = remove;
}

void RemoveNow() {
    while (gCount > 0) {
        gRemovers[--gCount]();
    }
}

}  // namespace shell
