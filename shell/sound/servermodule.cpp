// SPDX-License-Identifier: MIT
#include "shell/sound/servermodule.h"

#include <dlfcn.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <string>

#ifndef BRIKKA_SOUND_MODULE
#error "BRIKKA_SOUND_MODULE names the file of the sound server's module"
#endif

namespace sound {

std::unique_ptr<CueOutput> OpenServerOutput(const QString& folder, int sampleRate) {
    const QString path = folder + QStringLiteral("/" BRIKKA_SOUND_MODULE);
    // The module stays for the whole run: its thread may still be inside the sound library at
    // the end.
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto make = module != nullptr
                          ? reinterpret_cast<ServerOutputMaker>(::dlsym(module, kServerOutputMaker))
                          : nullptr;
    if (make == nullptr) {
        const char* error = ::dlerror();
        std::string why = error != nullptr ? error : "the sound module gives no output";
        // One line, whatever the folder's name holds.
        std::replace_if(
            why.begin(), why.end(), [](unsigned char c) { return c < ' '; }, '?');
        std::fprintf(stderr, "brikka: no sound: %s\n", why.c_str());
        return nullptr;
    }
    return std::unique_ptr<CueOutput>(make(sampleRate));
}

}  // namespace sound
