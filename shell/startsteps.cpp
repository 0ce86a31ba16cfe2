// SPDX-License-Identifier: MIT
#include "shell/startsteps.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace shell {

namespace {

double Ms(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    // Seconds and nanoseconds become milliseconds: for example, 2 s and 500000 ns give 2000 + 0.5
    // = 2000.5.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

void StepDone(const char* name) {
    // Static, so the variable is read only on the first call; later changes to the environment are
    // not seen.
    static const char* const file = std::getenv("BRIKKA_START_STEPS");
    if (file == nullptr || *file == '\0')
        return;
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%s %.3f %.3f\n", name, Ms(CLOCK_MONOTONIC),
                                     Ms(CLOCK_PROCESS_CPUTIME_ID));
    // The file is opened for each step and closed after it. O_APPEND puts each line at the end.
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    if (length > 0 && ::write(fd, line, static_cast<size_t>(length)) < 0) {
        // Nothing to do: the benchmark goes without this step.
    }
    ::close(fd);
}

}  // namespace shell
