// SPDX-License-Identifier: MIT
#include "shell/windowsystem.h"

#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace shell {

namespace {

// Scale factors outside this range make a window too small to use or too large to allocate.
constexpr double kSmallestScale = 0.25;
constexpr double kLargestScale = 5.0;
// Font resolutions stand for a scale of dpi / 96.
constexpr double kBaseDpi = 96.0;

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
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        const std::optional<double> factor = Factor(qEnvironmentVariable("QT_SCALE_FACTOR"));
        if (factor && *factor < 1)
            windowScale *= *factor;
        qputenv("QT_SCALE_FACTOR", factor && *factor >= 1 ? QByteArray::number(*factor) : "1");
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
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        bool ok = false;
        const int dpi = qEnvironmentVariable("QT_FONT_DPI").trimmed().toInt(&ok);
        const std::optional<double> factor =
            ok ? Factor(QString::number(dpi / kBaseDpi)) : std::nullopt;
        if (factor && *factor < 1) {
            windowScale *= *factor;
            qputenv("QT_FONT_DPI", "96");
        } else if (!factor) {
            qunsetenv("QT_FONT_DPI");
        }
    }
    return std::max(kSmallestScale, windowScale);
}

}  // namespace shell
