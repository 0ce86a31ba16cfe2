// SPDX-License-Identifier: MIT
#include "shell/sound/soundsettings.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace sound {

namespace {

// A settings file of the library holds a handful of lines; anything this large is no such file,
// and reading it would hold the sound thread for a while.
constexpr off_t kLargestSettings = 1 << 20;
constexpr char kEmptySettings[] = "/dev/null";

enum class Settings {
    Missing,     // the library goes on to the next place
    Unreadable,  // the library gives up, reading nothing
    Good,        // read
    Bad,         // read for ever, or for far too long
};

bool IsEmptySettings(const struct stat& info) {
    struct stat empty {};
    return S_ISCHR(info.st_mode) && ::stat(kEmptySettings, &empty) == 0 && S_ISCHR(empty.st_mode) &&
           info.st_rdev == empty.st_rdev;
}

// What the library would make of a file: the verdict follows the link, as its fopen does. Nothing
// but a regular file is opened here: opening some devices does something.
Settings Look(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? Settings::Missing : Settings::Unreadable;
    if (IsEmptySettings(info))
        return Settings::Good;
    if (!S_ISREG(info.st_mode) || info.st_size > kLargestSettings)
        return Settings::Bad;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT ? Settings::Missing : Settings::Unreadable;
    ::close(descriptor);
    return Settings::Good;
}

std::string Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// The file the library reads its settings from, in its order; empty when it reads none. *bad is
// set when the file it stops at is one that must not be read.
std::string SettingsFile(std::string* bad) {
    auto stopAt = [bad](const std::string& path, Settings settings) {
        if (settings == Settings::Bad)
            *bad = path;
        return settings == Settings::Good ? path : std::string{};
    };
    if (const char* chosen = std::getenv("PULSE_CLIENTCONFIG"))
        return stopAt(chosen, Look(chosen));

    std::vector<std::string> own;
    if (const char* folder = std::getenv("PULSE_CONFIG_PATH")) {
        own.push_back(std::string(folder) + "/client.conf");
    } else if (const std::string home = Home(); !home.empty()) {
        own.push_back(home + "/.pulse/client.conf");
        own.push_back(home + "/.config/pulse/client.conf");
    }
    for (size_t i = 0; i < own.size(); ++i) {
        const Settings settings = Look(own[i]);
        // Only the last of the user's places stops the search when it cannot be read.
        const bool last = i + 1 == own.size();
        if (settings == Settings::Good || settings == Settings::Bad ||
            (settings == Settings::Unreadable && last)) {
            return stopAt(own[i], settings);
        }
    }
    return stopAt("/etc/pulse/client.conf", Look("/etc/pulse/client.conf"));
}

bool EndsInConf(const dirent* entry) {
    const std::string_view name(entry->d_name);
    return name.size() >= 5 && name.substr(name.size() - 5) == ".conf";
}

// The first file in file's ".d" folder that the library reads and must not; empty when none.
std::string BadAddition(const std::string& file) {
    const std::string folder = file + ".d";
    dirent** entries = nullptr;
    const int count = ::scandir(
        folder.c_str(), &entries, [](const dirent* entry) -> int { return EndsInConf(entry); },
        alphasort);
    std::string bad;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + entries[i]->d_name;
        if (bad.empty() && Look(path) == Settings::Bad)
            bad = path;
        std::free(entries[i]);
    }
    std::free(entries);
    return bad;
}

}  // namespace

std::string SetAsideBadSoundSettings() {
    std::string bad;
    const std::string file = SettingsFile(&bad);
    if (bad.empty() && !file.empty())
        bad = BadAddition(file);
    if (!bad.empty())
        ::setenv("PULSE_CLIENTCONFIG", kEmptySettings, 1);
    return bad;
}

}  // namespace sound
