#include "ui/mainwindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QThread>
#include <ranges>

#include "ui/controltable.h"
#include "ui/picturebox.h"
#include "ui/twips.h"

namespace ui {
namespace {

QString NameOf(const ControlEntry& entry) {
    QString name = QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
    if (entry.element >= 0)
        name += QStringLiteral("(%1)").arg(entry.element);
    return name;
}

QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor Resolve(Colour colour, const QPalette& palette) {
    switch (colour.role) {
        case Colour::Role::Rgb:
            return QColor(colour.r, colour.g, colour.b);
        case Colour::Role::ButtonText:
            return palette.color(QPalette::ButtonText);
        case Colour::Role::WindowText:
        case Colour::Role::WindowFrame:
            return palette.color(QPalette::WindowText);
        case Colour::Role::ButtonFace:
            return palette.color(QPalette::Button);
        case Colour::Role::Unset:
            break;
    }
    return QColor();
}

QColor ToQColor(engine::Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QFont MakeFont(const FontStyle& entry) {
    QFont font;
    // Fontconfig gives Liberation Serif, of the same metrics, for Times New Roman; the old
    // bitmap sans face is rarely installed, so the list ends in one that is.
    font.setFamilies(
        entry.face == Face::Serif
            ? QStringList{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")}
            : QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                          QStringLiteral("Liberation Sans")});
    font.setPixelSize(PointsToPixels(entry.points));
    font.setBold(entry.bold);
    return font;
}

// A text that would overflow its box at the given size, which the replacement faces can do, is
// set a little smaller until every line of it fits. A one-line title may lose the bottom of its
// descent, as it did with the faces the layout was made for.
void FitText(QLabel* label) {
    QFont font = label->font();
    const QRect box = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) | Qt::TextWordWrap;
    while (font.pixelSize() > 6) {
        const QFontMetrics metrics(font);
        const QRect needed = metrics.boundingRect(box, flags, label->text());
        const bool oneLine = needed.height() < 2 * metrics.lineSpacing();
        const int height = needed.height() - (oneLine ? metrics.descent() : 0);
        if (needed.width() <= box.width() && height <= box.height())
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

Qt::Alignment AlignmentOf(Align align) {
    switch (align) {
        case Align::Left:
            return Qt::AlignLeft | Qt::AlignTop;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case Align::Centre:
            break;
    }
    return Qt::AlignHCenter | Qt::AlignTop;
}

int KeyCodeOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
            return engine::kKeyLeft;
        case Qt::Key_Up:
            return engine::kKeyUp;
        case Qt::Key_Right:
            return engine::kKeyRight;
        case Qt::Key_Down:
            return engine::kKeyDown;
        case Qt::Key_Insert:
            return engine::kKeyInsert;
        default:
            return 0;
    }
}

// Shift 1, Ctrl 2, Alt 4, as the game's key handler receives them.
int ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

}  // namespace

MainWindow::MainWindow(engine::Sound& sound, engine::Random& random, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ratio_(devicePixelRatioF()),
      game_(engine::Ports{*this, sound, *this, random, *this}) {
    setObjectName(QString::fromUtf8(kWindowName.data(), kWindowName.size()));
    setWindowTitle(TextOf(kWindowCaption));
    setWindowIcon(QIcon(QStringLiteral(":/brikka.xpm")));
    setFont(MakeFont(kDefaultFont));
    setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
    move(TwipsToPixels(kWindowLeft), TwipsToPixels(kWindowTop));

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer2_.setObjectName(QStringLiteral("Timer2"));
    // The fast drop ticks every 7 ms: a coarse timer would stretch that by up to 5%.
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::No)
            return;
        game_.Timer1Tick();
        ShowGameState();
    });
    connect(&timer2_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::No)
            return;
        game_.Timer2Tick();
        ShowGameState();
    });

    BuildControls();
    SetTabOrder();
    installEventFilter(this);
    ShowGameState();
    controls_.value(QStringLiteral("Picture1"))->setFocus();
}

MainWindow::~MainWindow() = default;

engine::Game& MainWindow::game() {
    return game_;
}

QWidget* MainWindow::control(const QString& name) const {
    return controls_.value(name);
}

PictureBox* MainWindow::Picture(const QString& name) const {
    if (name == TextOf(kWindowName))
        return client_;
    return qobject_cast<PictureBox*>(controls_.value(name));
}

void MainWindow::BuildControls() {
    const QPalette systemPalette = palette();
    client_ = new PictureBox(Frame::None, 0, Resolve(kWindowBackground, systemPalette), size(),
                             ratio_, this);
    client_->setObjectName(QStringLiteral("Form1Surface"));
    client_->setFocusPolicy(Qt::NoFocus);
    client_->setGeometry(rect());
    client_->installEventFilter(this);
    controls_.insert(TextOf(kWindowName), this);

    // Parents come before their children in the table.
    for (const ControlEntry& entry : kControls) {
        if (entry.kind == ControlKind::Shape || entry.kind == ControlKind::Line)
            continue;
        PictureBox* container = Picture(TextOf(entry.parent));
        const QRect place = TwipsToPixels(entry.left, entry.top, entry.width, entry.height)
                                .translated(container->borderWidth(), container->borderWidth());
        QWidget* widget = nullptr;
        switch (entry.kind) {
            case ControlKind::PictureBox: {
                const int border = entry.frame == Frame::None ? 0 : entry.lineWidth;
                auto* box =
                    new PictureBox(entry.frame, border, Resolve(entry.back, systemPalette),
                                   place.size() - QSize(2 * border, 2 * border), ratio_, container);
                widget = box;
                break;
            }
            case ControlKind::Button: {
                auto* button = new QPushButton(TextOf(entry.text), container);
                button->setAutoDefault(false);
                const int number = TextOf(entry.name).mid(7).toInt();
                buttons_.at(static_cast<std::size_t>(number)) = button;
                const auto id = static_cast<engine::Button>(number);
                connect(button, &QPushButton::clicked, this, [this, id] { OnClick(id); });
                widget = button;
                break;
            }
            case ControlKind::Label: {
                auto* label = new QLabel(TextOf(entry.text), container);
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(true);
                label->setAlignment(AlignmentOf(entry.align));
                label->setFocusPolicy(Qt::NoFocus);
                if (entry.font.face != kDefaultFont.face ||
                    entry.font.points != kDefaultFont.points ||
                    entry.font.bold != kDefaultFont.bold) {
                    label->setFont(MakeFont(entry.font));
                }
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, Resolve(entry.fore, systemPalette));
                if (entry.back.role != Colour::Role::Unset) {
                    palette.setColor(QPalette::Window, Resolve(entry.back, systemPalette));
                    label->setAutoFillBackground(true);
                }
                label->setPalette(palette);
                if (entry.frame == Frame::Flat) {
                    label->setFrameStyle(QFrame::Box | QFrame::Plain);
                    label->setLineWidth(1);
                }
                widget = label;
                break;
            }
            case ControlKind::Shape:
            case ControlKind::Line:
                break;
        }
        widget->setObjectName(NameOf(entry));
        widget->setGeometry(place);
        widget->setVisible(entry.shown);
        widget->installEventFilter(this);
        if (auto* label = qobject_cast<QLabel*>(widget))
            FitText(label);
        controls_.insert(NameOf(entry), widget);
    }

    // Within a container, picture boxes and buttons lie in front of labels; among their own sort
    // the table lists them front to back. Shapes and lines are drawn by the container itself,
    // under every child, back to front.
    const auto backToFront = kControls | std::views::reverse;
    for (const ControlEntry& entry : backToFront) {
        if (entry.kind == ControlKind::Label)
            controls_.value(NameOf(entry))->raise();
    }
    for (const ControlEntry& entry : backToFront) {
        if (entry.kind == ControlKind::PictureBox || entry.kind == ControlKind::Button) {
            controls_.value(NameOf(entry))->raise();
        }
    }
    for (const ControlEntry& entry : backToFront) {
        if (entry.kind != ControlKind::Shape && entry.kind != ControlKind::Line)
            continue;
        PictureBox::Decoration decoration;
        decoration.line = entry.kind == ControlKind::Line;
        decoration.rect = decoration.line
                              ? QRect(QPoint(TwipsToPixels(entry.left), TwipsToPixels(entry.top)),
                                      QPoint(TwipsToPixels(entry.left + entry.width),
                                             TwipsToPixels(entry.top + entry.height)))
                              : TwipsToPixels(entry.left, entry.top, entry.width, entry.height);
        decoration.outline = Resolve(entry.fore, systemPalette);
        decoration.fill = Resolve(entry.back, systemPalette);
        decoration.width = entry.lineWidth;
        Picture(TextOf(entry.parent))->AddDecoration(decoration);
    }
}

void MainWindow::SetTabOrder() {
    for (std::size_t i = 1; i < kTabOrder.size(); ++i) {
        setTabOrder(controls_.value(TextOf(kTabOrder[i - 1])),
                    controls_.value(TextOf(kTabOrder[i])));
    }
}

void MainWindow::PaintGradients() {
    using engine::ClampedRgb;
    using engine::Int16;
    auto colour = [](int r, int g, int b) { return ToQColor(ClampedRgb(r, g, b)); };
    PictureBox* about = Picture(QStringLiteral("Picture2"));
    PictureBox* restart = Picture(QStringLiteral("Picture3"));
    PictureBox* help = Picture(QStringLiteral("Picture4"));
    PictureBox* banner = Picture(QStringLiteral("Picture5"));

    // Window background: stripes from the right, blue rising to full.
    Int16 s = 0;
    for (Int16 i = 500; i >= 0; --i, ++s) {
        client_->Fill({10 * i, 0, 10 * i + 6, 4710}, colour(0, 0, s));
    }
    s = 0;
    for (Int16 i = 0; i <= 500; ++i, ++s) {
        banner->Fill({20 * i, 0, 20 * i + 20, 495}, colour(s, 0, 100));
    }
    // The frame around the playfield, from the innermost outline outwards.
    s = 50;
    for (Int16 i = 100; i >= 0; --i, s = static_cast<Int16>(s + 2)) {
        client_->Outline({105 + 2 * i, 705 + 2 * i, 2370 - 2 * i, 4230 - 2 * i}, colour(0, 0, s));
    }
    s = 0;
    for (Int16 i = 400; i >= 0; --i, ++s) {
        about->Fill({0, 10 * i, 2600, 10 * i + 5}, colour(s / 2, 0, s));
    }
    s = 0;
    for (Int16 i = 250; i >= 0; --i, ++s) {
        restart->Fill({0, 2 * i, 2535, 7 * i + 5}, colour(0, 0, s));
    }
    s = 50;
    for (Int16 i = 270; i >= 0; --i, ++s) {
        help->Fill({0, 15 * i, 3015, 15 * i + 10}, colour(static_cast<int>(s / 1.5), s / 3, s / 2));
    }
}

PictureBox* MainWindow::SurfaceFor(engine::Surface surface) const {
    return Picture(surface == engine::Surface::Picture1 ? QStringLiteral("Picture1")
                                                        : QStringLiteral("Picture6"));
}

void MainWindow::Fill(engine::Surface surface, engine::TwipRect rect, engine::Rgb colour) {
    SurfaceFor(surface)->Fill(rect, ToQColor(colour));
}

void MainWindow::Outline(engine::Surface surface, engine::TwipRect rect, engine::Rgb colour) {
    SurfaceFor(surface)->Outline(rect, ToQColor(colour));
}

void MainWindow::Clear(engine::Surface surface) {
    SurfaceFor(surface)->Clear();
}

void MainWindow::SetInterval(engine::TimerId timer, int milliseconds) {
    QTimer& t = timer == engine::TimerId::Timer1 ? timer1_ : timer2_;
    if (milliseconds <= 0) {
        t.stop();
    } else {
        t.start(milliseconds);
    }
}

void MainWindow::Sleep(int milliseconds) {
    // The whole program waits; input that arrives meanwhile is handled afterwards.
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void MainWindow::OnClick(engine::Button button) {
    if (closing_ != Closing::No)
        return;
    game_.Click(button);
    ShowGameState();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every key reaches the game before the control that has the focus, which still gets it. An
    // ignored key travels on to the parents: only its first receiver counts.
    if (event->type() == QEvent::KeyPress && closing_ == Closing::No) {
        QWidget* firstReceiver = focusWidget() != nullptr ? focusWidget() : this;
        if (watched == firstReceiver) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = KeyCodeOf(key->key());
            if (code != 0) {
                game_.KeyDown(code, ShiftStateOf(key->modifiers()));
                ShowGameState();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::ShowGameState() {
    auto setShown = [](QWidget* widget, bool shown) {
        if (widget->isHidden() == shown)
            widget->setVisible(shown);
    };
    setShown(control(QStringLiteral("Picture2")), game_.Picture2.shown);
    setShown(control(QStringLiteral("Picture3")), game_.Picture3.shown);
    setShown(control(QStringLiteral("Picture4")), game_.Picture4.shown);
    setShown(control(QStringLiteral("Picture6")), game_.Picture6.shown);

    for (int b = 1; b <= engine::kButtons; ++b) {
        const engine::ButtonState& state = game_.ButtonFor(static_cast<engine::Button>(b));
        QPushButton* button = buttons_.at(static_cast<std::size_t>(b));
        const QString caption = QString::fromStdString(state.caption);
        if (button->text() != caption)
            button->setText(caption);
        if (button->isEnabled() != state.enabled)
            button->setEnabled(state.enabled);
    }

    auto showLabel = [&](const QString& name, const engine::LabelState& state) {
        auto* label = static_cast<QLabel*>(control(name));
        const QString caption = QString::fromStdString(state.caption);
        if (label->text() != caption)
            label->setText(caption);
        setShown(label, state.shown);
    };
    showLabel(QStringLiteral("Level"), game_.Level);
    showLabel(QStringLiteral("LinesLeft"), game_.LinesLeft);
    showLabel(QStringLiteral("LevelCompleteLabel"), game_.LevelCompleteLabel);
    showLabel(QStringLiteral("PauseLabel"), game_.PauseLabel);
    showLabel(QStringLiteral("GameOverLabel"), game_.GameOverLabel);

    QWidget* gameOver = control(QStringLiteral("GameOverLabel"));
    const QColor blink = ToQColor(engine::kPalette.at(
        static_cast<std::size_t>(std::clamp(game_.GameOverLabel.colour, 0, 15))));
    if (gameOver->palette().color(QPalette::WindowText) != blink) {
        QPalette palette = gameOver->palette();
        palette.setColor(QPalette::WindowText, blink);
        gameOver->setPalette(palette);
    }

    if (game_.PlayfieldFocusRequests != focusRequestsShown_) {
        focusRequestsShown_ = game_.PlayfieldFocusRequests;
        control(QStringLiteral("Picture1"))->setFocus(Qt::OtherFocusReason);
    }
    if (game_.CloseRequested && !closeRequestHandled_) {
        closeRequestHandled_ = true;
        close();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    switch (closing_) {
        case Closing::Unloading:
            // A close delivered while the goodbye cue plays: the first one finishes the job.
            event->ignore();
            return;
        case Closing::No:
            closing_ = Closing::Unloading;
            game_.FormUnload();
            closing_ = Closing::Done;
            break;
        case Closing::Done:
            break;
    }
    event->accept();
}

}  // namespace ui
