// SPDX-License-Identifier: MIT
#include "ui/windowbuilder.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "ui/panel.h"

namespace ui {
namespace {

QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor Resolve(Colour colour, const QPalette& palette) {
    switch (colour.source) {
        case Colour::Source::Rgb:
            return QColor(colour.r, colour.g, colour.b);
        case Colour::Source::ButtonText:
            return palette.color(QPalette::ButtonText);
        case Colour::Source::WindowText:
        case Colour::Source::WindowFrame:
            return palette.color(QPalette::WindowText);
        case Colour::Source::ButtonFace:
            return palette.color(QPalette::Button);
        case Colour::Source::Unset:
            break;
    }
    return QColor();
}

// The first of the families that is installed, else the last one, which fontconfig then matches
// as well as it can.
QString FirstInstalled(const QStringList& families) {
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return families.back();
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

// Fits a label's text when the label is first shown, and then leaves it alone. A label out of
// sight at start (on a panel, or a notice shown later) thus loads its font only if it is ever
// shown; the fit happens before its first paint, so it looks the same.
class FitOnFirstShow final : public QObject {
  public:
    explicit FitOnFirstShow(QLabel* label) : QObject(label) { label->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* label = static_cast<QLabel*>(watched);
            label->removeEventFilter(this);
            FitText(label);
            deleteLater();
        }
        return false;
    }
};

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

QLabel* MakeLabel(const ControlEntry& entry, const QPalette& systemPalette, const Scale& scale,
                  QWidget* container) {
    auto* label = new QLabel(TextOf(entry.text), container);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(AlignmentOf(entry.align));
    label->setFocusPolicy(Qt::NoFocus);
    if (entry.font.face != kDefaultFont.face || entry.font.points != kDefaultFont.points ||
        entry.font.bold != kDefaultFont.bold) {
        label->setFont(MakeFont(entry.font, scale));
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Resolve(entry.fore, systemPalette));
    if (entry.back.source != Colour::Source::Unset) {
        palette.setColor(QPalette::Window, Resolve(entry.back, systemPalette));
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
    if (entry.frame == Frame::Flat) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
    }
    return label;
}

// Keeps a handle on a control that the window paints or that the rules know.
void Keep(Controls& controls, const ControlEntry& entry, QWidget* widget) {
    if (entry.button)
        controls.buttons[static_cast<std::size_t>(*entry.button)] =
            qobject_cast<QPushButton*>(widget);
    if (entry.panel)
        controls.panels[static_cast<std::size_t>(*entry.panel)] = qobject_cast<Panel*>(widget);
    if (entry.role == Role::Playfield)
        controls.playfield = qobject_cast<Panel*>(widget);
    if (entry.role == Role::TitleBanner)
        controls.titleBanner = qobject_cast<Panel*>(widget);
}

}  // namespace

QFont MakeFont(const FontStyle& entry, const Scale& scale) {
    // Liberation Serif has the metrics of Times New Roman; the old bitmap sans face is rarely
    // installed, so its list ends in one that is. Each list is looked up once: a font given the
    // whole list would ask fontconfig for the missing families every time it is resolved.
    static const QString serif =
        FirstInstalled({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    static const QString sans =
        FirstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                        QStringLiteral("Liberation Sans")});
    QFont font;
    font.setFamilies({entry.face == Face::Serif ? serif : sans});
    font.setPixelSize(scale.PointsToPixels(entry.points));
    font.setBold(entry.bold);
    return font;
}

Controls BuildControls(QWidget* window, const Scale& scale, double ratio) {
    const QPalette systemPalette = window->palette();
    Controls controls;
    controls.background = new Panel(Frame::None, 0, Resolve(kWindowBackground, systemPalette),
                                    window->size(), scale, ratio, window);
    controls.background->setObjectName(QStringLiteral("windowBackground"));
    controls.background->setFocusPolicy(Qt::NoFocus);
    controls.background->setGeometry(window->rect());

    // Every widget built, by its entry; parents come before their children in the table.
    std::array<QWidget*, kControls.size()>& widgets = controls.widgets;
    auto containerOf = [&](std::size_t i) {
        return kParentOf[i] == kNoControl ? controls.background
                                          : static_cast<Panel*>(widgets[kParentOf[i]]);
    };
    auto isA = [](std::size_t i, auto... kinds) { return ((kControls[i].kind == kinds) || ...); };

    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlEntry& entry = kControls[i];
        if (isA(i, ControlKind::Shape, ControlKind::Line))
            continue;
        Panel* container = containerOf(i);
        const Place& p = entry.place;
        const QRect place = scale.ToPixels(p.left, p.top, p.width, p.height)
                                .translated(container->borderWidth(), container->borderWidth());
        QWidget* widget = nullptr;
        switch (entry.kind) {
            case ControlKind::Panel: {
                const int border = entry.BorderPixels();
                widget = new Panel(entry.frame, border, Resolve(entry.back, systemPalette),
                                   place.size() - QSize(2 * border, 2 * border), scale, ratio,
                                   container);
                break;
            }
            case ControlKind::Button: {
                auto* button = new QPushButton(TextOf(entry.text), container);
                button->setAutoDefault(false);
                widget = button;
                break;
            }
            case ControlKind::Label:
                widget = MakeLabel(entry, systemPalette, scale, container);
                break;
            case ControlKind::Shape:
            case ControlKind::Line:
                break;
        }
        widget->setObjectName(TextOf(entry.name));
        widget->setGeometry(place);
        widget->setVisible(entry.shown);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->isVisibleTo(window))
                FitText(label);
            else
                new FitOnFirstShow(label);
        }
        widgets[i] = widget;
        Keep(controls, entry, widget);
    }

    // Within a container, panels and buttons lie in front of labels; among their own sort
    // a later entry lies in front. Shapes and lines are drawn by the container itself, under
    // every child, in the table's order.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (isA(i, ControlKind::Label))
            widgets[i]->raise();
    }
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (isA(i, ControlKind::Panel, ControlKind::Button))
            widgets[i]->raise();
    }
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (!isA(i, ControlKind::Shape, ControlKind::Line))
            continue;
        const ControlEntry& entry = kControls[i];
        const Place& p = entry.place;
        Panel::Decoration decoration;
        decoration.line = entry.kind == ControlKind::Line;
        decoration.rect =
            decoration.line
                ? QRect(QPoint(scale.ToPixels(p.left), scale.ToPixels(p.top)),
                        QPoint(scale.ToPixels(p.left + p.width), scale.ToPixels(p.top + p.height)))
                : scale.ToPixels(p.left, p.top, p.width, p.height);
        decoration.outline = Resolve(entry.fore, systemPalette);
        decoration.fill = Resolve(entry.back, systemPalette);
        decoration.width = entry.lineWidth;
        containerOf(i)->AddDecoration(decoration);
    }

    for (std::size_t i = 1; i < kTabOrder.size(); ++i)
        QWidget::setTabOrder(widgets[IndexOf(kTabOrder[i - 1])], widgets[IndexOf(kTabOrder[i])]);
    return controls;
}

}  // namespace ui
