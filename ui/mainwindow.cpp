// SPDX-License-Identifier: MIT
#include "ui/mainwindow.h"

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
#include <algorithm>
#include <optional>

#include "engine/setup.h"
#include "ui/cells.h"
#include "ui/controltable.h"
#include "ui/gradients.h"
#include "ui/icon/brikka.xpm"
#include "ui/picturebox.h"

namespace ui {
namespace {

QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(engine::Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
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

void SetText(QAbstractButton* button, const std::string& text) {
    const QString caption = QString::fromStdString(text);
    if (button->text() != caption)
        button->setText(caption);
}

void SetText(QLabel* label, const std::string& text) {
    const QString caption = QString::fromStdString(text);
    if (label->text() != caption)
        label->setText(caption);
}

}  // namespace

MainWindow::MainWindow(engine::Sound& sound, engine::Random& random, double scale, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      twips_(scale),
      game_(engine::Ports{*this, sound, *this, *this, random, *this}) {
    setObjectName(TextOf(kWindow));
    setWindowTitle(TextOf(kWindowCaption));
    // The picture is part of the program: reading it loads no image-format plugin.
    setWindowIcon(QIcon(QPixmap(brikka)));
    setFont(MakeFont(kDefaultFont, twips_));
    setFixedSize(twips_.ToPixels(kClientWidth), twips_.ToPixels(kClientHeight));
    move(twips_.ToPixels(kWindowLeft), twips_.ToPixels(kWindowTop));

    fallTimer_.setObjectName(QStringLiteral("fallTimer"));
    blinkTimer_.setObjectName(QStringLiteral("blinkTimer"));
    // The fast fall ticks every 7 ms: a coarse timer would stretch that by up to 5%.
    fallTimer_.setTimerType(Qt::PreciseTimer);
    connect(&fallTimer_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::No)
            return;
        game_.FallTick();
        ShowView();
    });
    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::No)
            return;
        game_.BlinkTick();
        ShowView();
    });

    controls_ = BuildControls(this, this, twips_, devicePixelRatioF());
    PaintGradients(controls_);
    for (int b = 0; b < engine::kButtonCount; ++b) {
        const auto button = static_cast<engine::Button>(b);
        connect(controls_.Button(button), &QPushButton::clicked, this,
                [this, button] { OnClick(button); });
    }
    installEventFilter(this);
    ShowView();
    controls_.playfield->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::Arrange(const std::function<void(engine::Setup&)>& arrange) {
    engine::Setup setup(game_);
    arrange(setup);
    ShowView();
}

void MainWindow::PaintCell(int row, int column, engine::Cell cell) {
    const TwipRect square = SquareOf(row, column);
    // An empty cell is a plain square that also covers the border an occupied one had there.
    if (cell == engine::kEmptyCell) {
        controls_.playfield->Fill(square, ToQColor(engine::kPalette[engine::kLightYellow]));
        return;
    }
    controls_.playfield->Fill(square, ToQColor(engine::kPalette[cell]));
    controls_.playfield->Outline(square, ToQColor(engine::kPalette[engine::kBlack]));
}

void MainWindow::PaintCover(int row, int column, int colour) {
    const TwipRect square = CoverSquareOf(row, column);
    controls_.playfield->Fill(square, ToQColor(engine::kPalette[colour]));
    controls_.playfield->Outline(square, ToQColor(engine::kPalette[engine::kBlack]));
}

void MainWindow::Clear() {
    controls_.playfield->Clear();
}

void MainWindow::SetInterval(engine::Timer timer, int milliseconds) {
    QTimer& t = timer == engine::Timer::Fall ? fallTimer_ : blinkTimer_;
    if (milliseconds <= 0) {
        t.stop();
    } else {
        t.start(milliseconds);
    }
}

void MainWindow::FocusPlayfield() {
    controls_.playfield->setFocus(Qt::OtherFocusReason);
}

void MainWindow::Close() {
    close();
}

void MainWindow::Wait(int milliseconds) {
    // The whole program waits; input that arrives meanwhile is handled afterwards.
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void MainWindow::OnClick(engine::Button button) {
    if (closing_ != Closing::No)
        return;
    game_.Click(button);
    ShowView();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every key reaches the game before the control that has the focus, which still gets it. An
    // ignored key travels on to the parents: only its first receiver counts.
    if (event->type() == QEvent::KeyPress && closing_ == Closing::No) {
        QWidget* firstReceiver = focusWidget() != nullptr ? focusWidget() : this;
        if (watched == firstReceiver) {
            if (const auto key = KeyOf(static_cast<QKeyEvent*>(event)->key())) {
                game_.Press(*key);
                ShowView();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::ShowView() {
    const engine::View view = game_.view();
    for (int p = 0; p < engine::kPanelCount; ++p) {
        const auto panel = static_cast<engine::Panel>(p);
        SetShown(controls_.Panel(panel), view.Shown(panel));
    }
    SetText(controls_.Button(engine::Button::StartLevel), view.startLevel.caption);
    SetText(controls_.Button(engine::Button::Pause), view.pause.caption);
    for (int b = 0; b < engine::kButtonCount; ++b) {
        const auto id = static_cast<engine::Button>(b);
        QPushButton* button = controls_.Button(id);
        if (button->isEnabled() != view.Enabled(id))
            button->setEnabled(view.Enabled(id));
    }
    SetText(controls_.level, view.level);
    SetText(controls_.linesLeft, view.linesLeft);
    SetShown(controls_.levelCompleteNotice, view.levelCompleteShown);
    SetShown(controls_.pausedNotice, view.pausedShown);
    SetShown(controls_.gameOverNotice, view.gameOverShown);

    QLabel* gameOver = controls_.gameOverNotice;
    const QColor blink = ToQColor(engine::kPalette.at(
        static_cast<std::size_t>(std::clamp(view.gameOverColour, 0, engine::kPaletteSize - 1))));
    if (gameOver->palette().color(QPalette::WindowText) != blink) {
        QPalette palette = gameOver->palette();
        palette.setColor(QPalette::WindowText, blink);
        gameOver->setPalette(palette);
    }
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
        case Closing::Unloading:
            // A close delivered while the goodbye cue plays: the first one finishes the job.
            event->ignore();
            return;
        case Closing::No:
            closing_ = Closing::Unloading;
            game_.WindowClosing();
            closing_ = Closing::Done;
            break;
        case Closing::Done:
            break;
    }
    event->accept();
}

}  // namespace ui
