// SPDX-License-Identifier: MIT
// A sound server that has hung: it takes every connection on its socket and never says a word.
// The socket is a path, or an abstract name written "@name".
// usage: e2e_hungserver <socket path>; runs until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: e2e_hungserver <socket path>\n", stderr);
        return 2;
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (listener < 0 || std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::perror("socket");
        return 1;
    }
    std::strcpy(address.sun_path, argv[1]);
    socklen_t size = sizeof address;
    if (argv[1][0] == '@') {
        // An abstract name is as long as it is, with no end marker.
        address.sun_path[0] = '\0';
        size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + std::strlen(argv[1]));
    } else {
        ::unlink(argv[1]);
    }
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 64) != 0) {
        std::perror("bind");
        return 1;
    }
    std::vector<int> connections;  // held open, never read, never answered
    for (;;) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) {
            connections.push_back(connection);
        }
    }
}
