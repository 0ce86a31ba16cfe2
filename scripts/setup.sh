#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs every Debian package that building, playing and testing Brikka needs.
# Safe to run again: it installs only what is missing. Works as root or through sudo.
set -euo pipefail

packages=(
    # build
    cmake g++ make pkg-config
    # the game: Qt 6 widgets (and Qt Network for the one-copy tests); the sound server's client
    # library
    qt6-base-dev qt6-qpa-plugins libgl-dev libpulse-dev
    # X11: the event that tells the game its window was destroyed, server times, activation
    libxcb1-dev
    # activation on Wayland: the client library and the protocol, generated at build time
    libwayland-dev libwayland-bin wayland-protocols
    # fonts: Liberation Serif stands in for Times New Roman, Liberation Sans for MS Sans Serif
    fonts-liberation2 fontconfig
    # tests and benchmarks; keys sent to the game's window at known moments
    libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
    # the real program under test: display, window manager, input, screenshots, sound
    xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick pulseaudio pulseaudio-utils sox procps
    # the sound tests' second server: PipeWire with its PulseAudio service, in a D-Bus session
    pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
    desktop-file-utils
    # the desktops players run: GNOME's window manager with XWayland, Qt's Wayland support, KWin,
    # weston, their D-Bus sessions; flock and unshare for the tests of locks and folders
    mutter xwayland qt6-wayland kwin-x11 weston dbus-daemon util-linux
    # the Debian package: icons rendered from SVG, cpack's dependency list, checks of the package
    librsvg2-bin dpkg-dev file lintian appstream
    # the debug symbols read back from the package
    gdb
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
