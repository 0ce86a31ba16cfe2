// SPDX-License-Identifier: MIT
#include "shell/windowwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace shell {

namespace {

// A window that is not shown on the screen at once (started on a desktop out of sight, say) does
// not hold up what waits for its first picture any longer than this.
constexpr int kFirstFrameWaitMs = 1000;

}  // namespace

WindowWatch::WindowWatch(QObject& window, quintptr nativeId)
    : window_(window), nativeId_(nativeId) {
    QTimer::singleShot(kFirstFrameWaitMs, this, &WindowWatch::FirstFrameOut);
    window_.installEventFilter(this);
    if (auto* widget = qobject_cast<QWidget*>(&window_); widget && widget->windowHandle())
        widget->windowHandle()->installEventFilter(this);
    // On X11 any program may destroy any window; the game then hears of it only from the server.
    if (nativeId_ != 0)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowWatch::~WindowWatch() {
    if (nativeId_ != 0)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose) {
        if (const auto* handle = qobject_cast<QWindow*>(watched); handle && handle->isExposed()) {
            // The window is painted and its picture handed on while this event is handled.
            if (!onScreen_)
                QTimer::singleShot(0, this, &WindowWatch::FirstFrameOut);
            onScreen_ = true;
        }
    }
    if (watched == &window_ && event->type() == QEvent::Close && !closing_) {
        closing_ = true;
        emit closing();
    }
    return false;
}

void WindowWatch::FirstFrameOut() {
    if (framed_)
        return;
    framed_ = true;
    emit firstFrame();
}

bool WindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (gone_ || eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only tells that another client sent the event.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == nativeId_) {
        gone_ = true;
        emit gone();
    }
    return false;
}

}  // namespace shell
