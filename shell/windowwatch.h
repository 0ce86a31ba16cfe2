// SPDX-License-Identifier: MIT
// Watches the game's window from outside: when its first picture is out, when its closing begins,
// and when it is gone without closing because another program destroyed it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace shell {

class WindowWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    // Watches the window for the rest of its life. nativeId: its X11 window, when it has one; the
    // native events are then watched too.
    WindowWatch(QObject& window, quintptr nativeId);
    ~WindowWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether the window has been on the screen at least once.
    bool WasOnScreen() const { return onScreen_; }

  signals:
    // The window's first picture has been painted and handed to the window system, or the window
    // is not on the screen a second after it was shown: what start-up left for later may run
    // now. Sent once.
    void firstFrame();
    // The window is asked to close (Exit, the title bar, the game's own close): sent before the
    // goodbye cue, once.
    void closing();
    // The window vanished from the screen for good without closing.
    void gone();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FirstFrameOut();

    QObject& window_;
    quintptr nativeId_ = 0;
    bool closing_ = false;
    bool gone_ = false;
    bool onScreen_ = false;
    bool framed_ = false;
};

}  // namespace shell
