// SPDX-License-Identifier: MIT
#include "shell/standardstreams.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace shell {

namespace {

// At the end, what is still on its way to stderr is waited for this long at most, and not at all
// once the reader has taken nothing for the second figure.
constexpr auto kFlushPatience = std::chrono::milliseconds(2000);
constexpr auto kFlushStall = std::chrono::milliseconds(300);

// Plain values only: the forwarding thread runs on while the program's objects are destroyed.
int gPipeRead = -1;
std::atomic<bool> gPassing{false};      // read from the pipe, not yet all written on
std::atomic<unsigned long> gPassed{0};  // blocks written on so far

bool NeverBlocks(int fd) {
    struct stat info {};
    struct stat null {};
    if (::fstat(fd, &info) != 0)
        return true;
    if (S_ISREG(info.st_mode))
        return true;
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           info.st_rdev == null.st_rdev;
}

// Writes all of it, waiting as long as the reader takes; gives up only on an error.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            // The stderr given to the game was made non-blocking by somebody else.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void Pass(int from, int to) {
    // The signals the game handles are taken by its other threads.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    char buffer[16384];
    for (;;) {
        pollfd readable{from, POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0)
            continue;
        // Marked before the pipe is emptied, so that FlushStandardError never sees neither.
        gPassing = true;
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got > 0)
            WriteAll(to, buffer, static_cast<size_t>(got));
        gPassing = false;
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return;
        ++gPassed;
    }
}

bool Waiting() {
    int queued = 0;
    return gPassing || (::ioctl(gPipeRead, FIONREAD, &queued) == 0 && queued > 0);
}

}  // namespace

void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is fd itself, since every one below it is open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void ForwardStandardError() {
    if (gPipeRead >= 0 || NeverBlocks(STDERR_FILENO))
        return;
    // The stderr given to the game stays as it is (its reader, a terminal say, shares it); the
    // pipe's writing end is the game's own and never waits.
    const int given = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int ends[2] = {-1, -1};
    if (given < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        if (given >= 0)
            ::close(given);
        return;
    }
    const int flags = ::fcntl(ends[1], F_GETFL);
    if (flags < 0 || ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::dup2(ends[1], STDERR_FILENO) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        ::close(given);
        return;
    }
    ::close(ends[1]);
    gPipeRead = ends[0];
    std::thread(Pass, ends[0], given).detach();
    std::atexit(FlushStandardError);
}

void FlushStandardError() {
    if (gPipeRead < 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    auto lastMove = start;
    unsigned long passed = gPassed;
    while (Waiting()) {
        const auto now = std::chrono::steady_clock::now();
        if (gPassed != passed) {
            passed = gPassed;
            lastMove = now;
        }
        if (now - start > kFlushPatience || now - lastMove > kFlushStall)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace shell
