// SPDX-License-Identifier: MIT
#include "ui/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <optional>

#include "ui/controltable.h"
#include "ui/gradients.h"
#include "ui/icon/brikka.xpm"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/playfield.h"

namespace ui {
namespace {

QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Modifiers do not matter: Shift+Left moves the brick as Left does.
std::optional<engine::Key> KeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
            return engine::Key::Left;
        case Qt::Key_Right:
            return engine::Key::Right;
        case Qt::Key_Down:
            return engine::Key::Down;
        case Qt::Key_Insert:
            return engine::Key::Turn;
        default:
            return std::nullopt;
    }
}

void SetShown(QWidget* widget, bool shown) {
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

void SetText(QWidget* widget, const std::string& text) {
    const QString caption = QString::fromStdString(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text() != caption)
            button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text() != caption)
            label->setText(caption);
    }
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    if (widget->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// One control as the game's state has it now.
void Show(const ControlEntry& entry, QWidget* widget, const engine::Game& game) {
    if (entry.panel)
        SetShown(widget, game.Shown(*entry.panel));
    if (entry.textOf)
        SetText(widget, entry.textOf(game));
    // A panel's own button is out of reach while its panel is hidden: it stays enabled.
    if (entry.button && entry.parent == kWindow &&
        widget->isEnabled() != game.CanClick(*entry.button))
        widget->setEnabled(game.CanClick(*entry.button));
    if (entry.shownOf)
        SetShown(widget, entry.shownOf(game));
    if (entry.colourOf)
        SetTextColour(widget, ColourOf(entry.colourOf(game)));
}

}  // namespace

MainWindow::MainWindow(engine::Sound& sound, engine::Random& random, double scale, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      game_(engine::Ports{sound, *this, *this, random, *this}),
      scale_(scale) {
    setObjectName(TextOf(kWindow));
    setWindowTitle(TextOf(kWindowTitle));
    // The picture is part of the program: reading it loads no image-format plugin.
    setWindowIcon(QIcon(QPixmap(brikka)));
    setFont(MakeFont(kDefaultFont, scale_));
    setFixedSize(scale_.ToPixels(kWindowWidth), scale_.ToPixels(kWindowHeight));
    move(scale_.ToPixels(kWindowLeft), scale_.ToPixels(kWindowTop));

    fallTimer_.setObjectName(QStringLiteral("fallTimer"));
    blinkTimer_.setObjectName(QStringLiteral("blinkTimer"));
    // The fast fall ticks every 7 ms: a coarse timer would stretch that by up to 5%.
    fallTimer_.setTimerType(Qt::PreciseTimer);
    connect(&fallTimer_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::No)
            return;
        game_.FallTick();
        Refresh();
    });
    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::No)
            return;
        game_.BlinkTick();
        Refresh();
    });

    controls_ = BuildControls(this, scale_, devicePixelRatioF());
    PaintGradients(controls_);
    controls_.playfield->SetScene(
        [this](Canvas& canvas) { PaintPlayfield(playfieldShown_, canvas); });
    for (int b = 0; b < engine::kButtonCount; ++b) {
        const auto button = static_cast<engine::Button>(b);
        connect(controls_.Button(button), &QPushButton::clicked, this,
                [this, button] { OnClick(button); });
    }
    // One filter takes the game's keys for every control of the window.
    QApplication::instance()->installEventFilter(this);
    Refresh();
    controls_.playfield->setFocus();
}

MainWindow::~MainWindow() {
    QApplication::instance()->removeEventFilter(this);
}

void MainWindow::SetInterval(engine::Timer timer, std::chrono::milliseconds interval) {
    QTimer& t = timer == engine::Timer::Fall ? fallTimer_ : blinkTimer_;
    if (interval <= std::chrono::milliseconds::zero()) {
        t.stop();
    } else {
        t.start(interval);
    }
}

void MainWindow::FocusPlayfield() {
    controls_.playfield->setFocus(Qt::OtherFocusReason);
}

void MainWindow::Close() {
    close();
}

void MainWindow::Wait(std::chrono::milliseconds time) {
    // The whole program waits; input that arrives meanwhile is handled afterwards.
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

void MainWindow::OnClick(engine::Button button) {
    if (closing_ != Closing::No)
        return;
    game_.Click(button);
    Refresh();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every key for this window reaches the game before the control that has the focus, which
    // still gets it. An ignored key travels on to the parents: only its first receiver counts.
    if (event->type() == QEvent::KeyPress && closing_ == Closing::No && watched->isWidgetType()) {
        QWidget* firstReceiver = focusWidget() != nullptr ? focusWidget() : this;
        if (watched == firstReceiver && static_cast<QWidget*>(watched)->window() == this) {
            if (const auto key = KeyOf(static_cast<QKeyEvent*>(event)->key())) {
                game_.Press(*key);
                Refresh();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::Refresh() {
    // Panels first: a panel shows before the buttons behind it are disabled, so that the focus
    // of a disabled button can move into the panel.
    for (const bool panels : {true, false}) {
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            const ControlEntry& entry = kControls[i];
            if (entry.panel.has_value() == panels && entry.ShowsTheGame())
                Show(entry, controls_.widgets[i], game_);
        }
    }
    // Only the squares that changed are painted on screen again.
    const PlayfieldPicture playfield = PictureOf(game_);
    for (const Corners& area : Changes(playfieldShown_, playfield))
        controls_.playfield->UpdateArea(area);
    playfieldShown_ = playfield;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Start-up is done once the window first shows; showing it again greets nobody.
    if (opened_)
        return;
    opened_ = true;
    game_.WindowOpened();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    switch (closing_) {
        case Closing::SayingGoodbye:
            // A close delivered while the goodbye cue plays: the first one finishes the job.
            event->ignore();
            return;
        case Closing::No:
            closing_ = Closing::SayingGoodbye;
            game_.WindowClosing();
            closing_ = Closing::Done;
            break;
        case Closing::Done:
            break;
    }
    event->accept();
}

}  // namespace ui
