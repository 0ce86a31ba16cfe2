// SPDX-License-Identifier: MIT
// A file descriptor that is closed on every way out of the scope that opened it.
#pragma once

#include <unistd.h>

namespace shell {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace shell
