// SPDX-License-Identifier: MIT
#include "shell/placement.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "shell/activation.h"
#include "shell/windowwatch.h"
#include "ui/controltable.h"
#include "ui/length.h"

namespace shell {

namespace {

// A window manager that honours the activation has done so by then; else the window asks for
// attention.
constexpr int kActivationMs = 1000;
// Room for the window manager's frame around the window, in logical pixels, when the window is
// fitted onto the screen: a title bar above, thin borders elsewhere.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// The screen's room for the window, in logical pixels.
QRect Room(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Logical pixels of a length of the window's layout, at the window's scale.
int Pixels(ui::Length length, double scale) {
    return ui::Scale(scale).ToPixels(length);
}

}  // namespace

double FitOntoScreen(double scale) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return scale;
    const QRect room = screen->availableGeometry();
    const double width = Pixels(ui::kWindowWidth, scale) + kFrameWidth;
    const double height = Pixels(ui::kWindowHeight, scale) + kFrameHeight;
    const double fit = std::min(room.width() / width, room.height() / height);
    return fit < 1 && fit > 0 ? std::max(0.25, scale * fit) : scale;
}

QPoint PlaceInView(const QWidget& window, QPoint place) {
    const QRect room = Room(window);
    if (room.isEmpty())
        return place;
    const int right = room.right() + 1 - window.width() - kFrameWidth;
    const int bottom = room.bottom() + 1 - window.height() - kFrameHeight;
    return QPoint(std::clamp(place.x(), room.left(), std::max(room.left(), right)),
                  std::clamp(place.y(), room.top(), std::max(room.top(), bottom)));
}

void BringToFront(QWidget& window, const WindowWatch& watch, WindowSystem windowSystem,
                  double scale, const RestoreRequest& request) {
    const bool x11 = windowSystem == WindowSystem::X11;
    // A window that another program took off the screen without minimizing it is shown afresh;
    // one still on its way to the screen (the copies were started together) is left to arrive.
    const QWindow* handle = window.windowHandle();
    if (watch.WasOnScreen() && !window.isMinimized() && handle != nullptr && !handle->isExposed())
        window.hide();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    if (x11) {
        // Moved or scaled off the screen: back to where its title bar can be reached.
        const QRect room = Room(window);
        if (!room.isEmpty() && !room.contains(window.frameGeometry()))
            window.move(PlaceInView(
                window, QPoint(Pixels(ui::kWindowLeft, scale), Pixels(ui::kWindowTop, scale))));
    }
    window.showNormal();
    window.raise();
    const quint32 time =
        request.x11Time != 0 ? request.x11Time : RestoreRequest::TimeOf(request.startupId);
    if (x11 && time != 0) {
        x11::Activate(window.winId(), time);
    } else {
        // Qt's Wayland window activates with the token it finds here. A startup id from an X11
        // launcher serves as one too.
        const QByteArray token =
            request.activationToken.isEmpty() ? request.startupId : request.activationToken;
        if (!x11 && !token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token);
        window.activateWindow();
    }
    // A window manager that does not let the window forward at least shows that it wants to be.
    QTimer::singleShot(kActivationMs, &window, [&window] {
        if (!window.isActiveWindow())
            QApplication::alert(&window);
    });
}

}  // namespace shell
