// SPDX-License-Identifier: MIT
// Starts a program and watches the X server for its window: prints the milliseconds from the
// exec to the moment the window with the given title is mapped, the CPU milliseconds the
// program used until then, and its resident memory then and a while later. Ends the program.
// A program that notes its steps of start-up in the file BRIKKA_START_STEPS names (the game does)
// has them printed too, timed from the same exec.
//
// usage: startwatch TITLE SETTLE_MS PROGRAM [ARGS...]
// output: one line "mapped_ms=.. cpu_ms=.. rss_mapped_kb=.. rss_kb=..", then one line
// "steps NAME:MS:CPU_MS ..." when the program noted any (milliseconds since the exec, CPU
// milliseconds of the program until then); exit status 1 when the window did not appear within
// 20 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time of every thread of the process, from the scheduler's statistics.
double CpuMs(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double total_ns = 0;
    if (DIR* tasks = opendir(dir.c_str())) {
        while (dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') {
                continue;
            }
            std::ifstream stat(dir + "/" + task->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns) {
                total_ns += ns;
            }
        }
        closedir(tasks);
    }
    return total_ns / 1e6;
}

long RssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

std::string Title(Display* display, Window window) {
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        Atom property = XInternAtom(display, name, False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 256, False, AnyPropertyType, &type,
                               &format, &items, &after, &data) == Success &&
            data != nullptr) {
            std::string title(reinterpret_cast<char*>(data), items);
            XFree(data);
            if (format == 8 && !title.empty()) {
                return title;
            }
        }
    }
    return {};
}

// Errors about windows that went away while we looked at them are expected.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The steps the program noted, "NAME WALL_MS CPU_MS" a line on the monotonic clock, as one line
// timed from started; empty when it noted none.
std::string Steps(const std::string& file, double started) {
    std::ifstream lines(file);
    std::ostringstream out;
    std::string name;
    double wall = 0, cpu = 0;
    while (lines >> name >> wall >> cpu) {
        char step[160];
        std::snprintf(step, sizeof step, " %s:%.1f:%.1f", name.c_str(), wall - started, cpu);
        out << step;
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE SETTLE_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int settle_ms = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startwatch: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    char steps_file[] = "/tmp/startwatch-steps.XXXXXX";
    const int steps_fd = mkstemp(steps_file);
    if (steps_fd < 0) {
        std::perror("startwatch: steps file");
        return 2;
    }
    close(steps_fd);
    setenv("BRIKKA_START_STEPS", steps_file, 1);

    const double started = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        std::perror("startwatch: exec");
        _exit(127);
    }

    // Every new top-level window is watched for its own map; the program's window is the one
    // that carries the title when it is mapped.
    double mapped_ms = -1, cpu_ms = 0;
    long rss_mapped = 0;
    while (mapped_ms < 0 && NowMs() - started < 20000) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        Window candidate = None;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            XWindowAttributes attributes;
            // Mapped before we started to listen: it counts from now.
            if (XGetWindowAttributes(display, window, &attributes) &&
                attributes.map_state != IsUnmapped) {
                candidate = window;
            }
        } else if (event.type == MapNotify) {
            candidate = event.xmap.window;
        }
        if (candidate != None && Title(display, candidate) == title) {
            mapped_ms = NowMs() - started;
            cpu_ms = CpuMs(pid);
            rss_mapped = RssKb(pid);
        }
    }

    long rss = 0;
    if (mapped_ms >= 0) {
        usleep(static_cast<useconds_t>(settle_ms) * 1000);
        rss = RssKb(pid);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    const std::string steps = Steps(steps_file, started);
    unlink(steps_file);
    if (mapped_ms < 0) {
        std::fprintf(stderr, "startwatch: no window titled '%s' within 20 s\n", title.c_str());
        return 1;
    }
    std::printf("mapped_ms=%.1f cpu_ms=%.1f rss_mapped_kb=%ld rss_kb=%ld\n", mapped_ms, cpu_ms,
                rss_mapped, rss);
    if (!steps.empty()) {
        std::printf("steps%s\n", steps.c_str());
    }
    return 0;
}
