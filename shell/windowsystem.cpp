// SPDX-License-Identifier: MIT
#include "shell/windowsystem.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace shell {

namespace {

// Scale factors outside this range make a window too small to use or too large to allocate.
constexpr double kSmallestScale = 0.25;
constexpr double kLargestScale = 5.0;
// Font resolutions stand for a scale of dpi / 96.
constexpr double kBaseDpi = 96.0;
// The X resources are read up to this many 32-bit words (64 KiB).
constexpr uint32_t kResourceWords = 1U << 14;

std::optional<double> Factor(const QString& text) {
    bool ok = false;
    const double factor = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor < kSmallestScale || factor > kLargestScale)
        return std::nullopt;
    return factor;
}

bool IsWayland(const QString& name) {
    return name.startsWith(QStringLiteral("wayland"));
}

bool ShowsAWindow(const QString& name) {
    return name == QStringLiteral("xcb") || IsWayland(name);
}

bool IsHeadless(const QString& name) {
    return name == QStringLiteral("offscreen") || name == QStringLiteral("minimal") ||
           name == QStringLiteral("minimalegl");
}

// Whether Qt's Wayland platform plugin (Debian's qt6-wayland) is installed where Qt looks.
bool HasWaylandPlugin() {
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platforms")};
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':')))
        folders << folder + QStringLiteral("/platforms");
    folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    for (const QString& folder : folders) {
        if (!folder.isEmpty() &&
            !QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// On Wayland the title bar is Qt's own unless the desktop draws one. Qt 6.4's offers to maximize
// the fixed-size window, and a compositor that holds a window to its maximized size ends the
// program for it (weston), or moves it into a corner (mutter). The desktop's own title bar
// (KDE Plasma) knows the window keeps its size; elsewhere the window has none, and is moved
// with the desktop's keys (Super and drag) and ended with Exit.
void KeepTitleBarToTheDesktop() {
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

// What an X server tells its programs about resolution: the desktop's font resolution (the
// resource Xft.dpi, which Qt takes as the screen's logical resolution, read as Qt reads it) and
// the screen's own, from its size in millimetres. 0 where there is none.
struct X11Resolution {
    int fontDpi = 0;
    double screenDpi = 0;
};

X11Resolution ReadX11Resolution() {
    X11Resolution found;
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return found;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0)
        return found;
    const xcb_screen_t* screen = screens.data;
    if (screen->width_in_millimeters > 0)
        found.screenDpi = screen->width_in_pixels * 25.4 / screen->width_in_millimeters;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection.get(), 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                         XCB_ATOM_STRING, 0, kResourceWords);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection.get(), cookie, nullptr), &std::free);
    if (!reply)
        return found;
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    for (const QByteArray& line : resources.split('\n')) {
        bool ok = false;
        const int dpi = line.startsWith("Xft.dpi:\t") ? line.mid(9).toInt(&ok) : 0;
        if (ok)
            found.fontDpi = dpi;
    }
    return found;
}

bool OnX11() {
    return qEnvironmentVariable("QT_QPA_PLATFORM")
               .section(QLatin1Char(';'), 0, 0)
               .section(QLatin1Char(':'), 0, 0)
               .trimmed() == QStringLiteral("xcb");
}

bool IsOn(const char* variable) {
    return !qEnvironmentVariableIsEmpty(variable) &&
           qEnvironmentVariable(variable) != QStringLiteral("0");
}

std::string NoWaylandPlugin() {
    return "brikka: the Wayland support of Qt 6 (package qt6-wayland) is missing, and there is no "
           "X server (DISPLAY) to show the window instead\n";
}

}  // namespace

std::string OneLine(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text.toLocal8Bit().toStdString();
}

WindowSystem RunningWindowSystem() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") ? WindowSystem::X11
                                                                    : WindowSystem::Wayland;
}

std::string ChooseWindowSystem() {
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            return {};
        }
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return "brikka: a graphical display is needed (neither DISPLAY nor WAYLAND_DISPLAY is "
                   "set)\n";
        if (!HasWaylandPlugin())
            return NoWaylandPlugin();
        qputenv("QT_QPA_PLATFORM", "wayland");
        KeepTitleBarToTheDesktop();
        return {};
    }
    // A list ("wayland;xcb") is tried in its order; every entry must be able to show the window.
    bool onlyWayland = true;
    for (const QString& entry : chosen.split(QLatin1Char(';'))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        const bool allowed =
            ShowsAWindow(name) ||
            (IsHeadless(name) && qEnvironmentVariable(kAllowHeadless) == QStringLiteral("1"));
        if (!allowed) {
            return "brikka: the window system \"" + OneLine(chosen) +
                   "\" (QT_QPA_PLATFORM) cannot show the game's window on a screen\n";
        }
        onlyWayland = onlyWayland && IsWayland(name);
    }
    if (onlyWayland && !HasWaylandPlugin())
        return NoWaylandPlugin();
    if (IsWayland(chosen.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0)))
        KeepTitleBarToTheDesktop();
    return {};
}

double SettleScale() {
    double windowScale = 1.0;
    // Qt scales by QT_SCALE_FACTOR times the screen's factor: the one QT_SCREEN_SCALE_FACTORS
    // gives it, else the screen's resolution against 96 dpi: the physical one when
    // QT_USE_PHYSICAL_DPI asks for it, else QT_FONT_DPI, else on X11 the desktop's Xft.dpi.
    double qtScale = 1.0;
    double screenFactor = 1.0;
    double largestScreenFactor = 1.0;
    const X11Resolution x11 = OnX11() ? ReadX11Resolution() : X11Resolution{};
    if (IsOn("QT_USE_PHYSICAL_DPI")) {
        const std::optional<double> physical =
            x11.screenDpi > 0 ? Factor(QString::number(x11.screenDpi / kBaseDpi)) : std::nullopt;
        // Only a resolution the window can be drawn at; else the logical one, settled below.
        if (physical && *physical >= 1)
            screenFactor = *physical;
        else
            qunsetenv("QT_USE_PHYSICAL_DPI");
    }
    // Qt reads the desktop's font resolution where nothing else is set; settled here as if it
    // were set so, before Qt reads it.
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI") && x11.fontDpi != 0)
        qputenv("QT_FONT_DPI", QByteArray::number(x11.fontDpi));
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        const std::optional<double> factor = Factor(qEnvironmentVariable("QT_SCALE_FACTOR"));
        if (factor && *factor < 1)
            windowScale *= *factor;
        qtScale = factor ? std::max(1.0, *factor) : 1.0;
        qputenv("QT_SCALE_FACTOR", QByteArray::number(qtScale));
    }
    // "1.5" or "HDMI-1=1.5;DP-1=2": one factor a screen. One that makes no sense drops them all.
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        QStringList settled;
        double smallest = 1.0;
        bool sound = true;
        for (const QString& entry :
             qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS").split(QLatin1Char(';'))) {
            const QString screen = entry.section(QLatin1Char('='), 0, -2);
            const std::optional<double> factor = Factor(entry.section(QLatin1Char('='), -1));
            if (!factor) {
                sound = false;
                break;
            }
            smallest = std::min(smallest, *factor);
            largestScreenFactor = std::max(largestScreenFactor, *factor);
            const QString value = QString::number(std::max(1.0, *factor));
            settled << (entry.contains(QLatin1Char('=')) ? screen + QLatin1Char('=') + value
                                                         : value);
        }
        if (sound) {
            windowScale *= smallest;
            qputenv("QT_SCREEN_SCALE_FACTORS", settled.join(QLatin1Char(';')).toLocal8Bit());
        } else {
            qunsetenv("QT_SCREEN_SCALE_FACTORS");
        }
    }
    const bool screenFactorsGiven = qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        bool ok = false;
        const int dpi = qEnvironmentVariable("QT_FONT_DPI").trimmed().toInt(&ok);
        const std::optional<double> factor =
            ok ? Factor(QString::number(dpi / kBaseDpi)) : std::nullopt;
        if (factor && *factor < 1) {
            windowScale *= *factor;
            qputenv("QT_FONT_DPI", "96");
        } else if (!factor) {
            // 96 rather than nothing: Qt would read the desktop's resolution instead.
            qputenv("QT_FONT_DPI", "96");
        } else if (!screenFactorsGiven && !IsOn("QT_USE_PHYSICAL_DPI")) {
            screenFactor = *factor;
        }
    }
    if (screenFactorsGiven)
        screenFactor = largestScreenFactor;
    // Each factor may be sensible and their product not: Qt's own factor for the window is held
    // to the largest one, taken off QT_SCALE_FACTOR.
    if (qtScale * screenFactor > kLargestScale) {
        qtScale = std::max(1.0, kLargestScale / screenFactor);
        qputenv("QT_SCALE_FACTOR", QByteArray::number(qtScale));
    }
    return std::max(kSmallestScale, windowScale);
}

}  // namespace shell
