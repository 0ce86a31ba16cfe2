// SPDX-License-Identifier: MIT
#include "ui/panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui {

void Canvas::Fill(Corners rect, QColor colour) {
    FillDevice(scale_.DeviceRect(rect, ratio_), colour.rgb());
}

void Canvas::Outline(Corners rect, QColor colour) {
    const QRect r = scale_.DeviceRect(rect, ratio_);
    const int w = std::max(1, static_cast<int>(std::lround(ratio_)));
    const QRgb rgb = colour.rgb();
    FillDevice(QRect(r.left(), r.top(), r.width(), std::min(w, r.height())), rgb);
    FillDevice(QRect(r.left(), r.bottom() - w + 1, r.width(), std::min(w, r.height())), rgb);
    FillDevice(QRect(r.left(), r.top(), std::min(w, r.width()), r.height()), rgb);
    FillDevice(QRect(r.right() - w + 1, r.top(), std::min(w, r.width()), r.height()), rgb);
}

void Canvas::FillDevice(QRect deviceRect, QRgb colour) {
    const QRect r = deviceRect.intersected(clip_);
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y - origin_.y())) - origin_.x();
        std::fill(line + r.left(), line + r.right() + 1, colour);
    }
}

Panel::Panel(Frame frame, int borderPixels, QColor background, QSize inner, Scale scale,
             double ratio, QWidget* parent)
    : QWidget(parent),
      frame_(frame),
      border_(frame == Frame::None ? 0 : borderPixels),
      background_(background),
      scale_(scale),
      ratio_(ratio),
      deviceSize_(static_cast<int>(std::lround(inner.width() * ratio)),
                  static_cast<int>(std::lround(inner.height() * ratio))) {
    // The whole area is painted from the image: nothing of the parent shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void Panel::PaintLook(std::function<void(Canvas&)> paint) {
    look_ = std::move(paint);
    update();
}

void Panel::SetScene(Scene scene) {
    scene_ = std::move(scene);
    update();
}

void Panel::UpdateArea(Corners area) {
    // Whole logical pixels that hold the device pixels of the area, in widget coordinates.
    const QRect device = scale_.DeviceRect(area, ratio_);
    const QRectF logical(device.left() / ratio_, device.top() / ratio_, device.width() / ratio_,
                         device.height() / ratio_);
    update(logical.toAlignedRect().translated(border_, border_));
}

QImage Panel::Picture(QRect area) const {
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio_);
    Canvas canvas(picture, scale_, ratio_, area, area.topLeft());
    canvas.FillDevice(area, background_.rgb());
    if (look_)
        look_(canvas);
    if (scene_)
        scene_(canvas);
    return picture;
}

QImage Panel::image() const {
    return Picture(QRect(QPoint(0, 0), deviceSize_));
}

void Panel::AddDecoration(const Decoration& decoration) {
    decorations_.push_back(decoration);
    update();
}

void Panel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The device pixels of the drawing area that hold the logical pixels to paint.
    const QRect clip = event->rect().translated(-border_, -border_);
    const QRect area = QRectF(clip.left() * ratio_, clip.top() * ratio_, clip.width() * ratio_,
                              clip.height() * ratio_)
                           .toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), deviceSize_));
    if (!area.isEmpty()) {
        const QImage picture = Picture(area);
        const QPointF at(border_ + area.left() / ratio_, border_ + area.top() / ratio_);
        // The picture is copied one rectangle of the region at a time. Under a clip of many
        // rectangles (the controls lying on the panel) Qt would blend it span by span, and hand
        // the spans of a tall panel to threads it starts for the purpose.
        for (const QRect& r : event->region()) {
            painter.setClipRect(r);
            painter.drawImage(at, picture);
        }
    }
    painter.setClipRegion(event->region());

    painter.translate(border_, border_);
    for (const Decoration& d : decorations_) {
        if (d.line) {
            if (d.rect.height() == 0 || d.rect.width() == 0) {
                painter.fillRect(QRect(d.rect.topLeft(), QSize(std::max(1, d.rect.width() + 1),
                                                               std::max(1, d.rect.height() + 1))),
                                 d.outline);
            } else {
                painter.setPen(QPen(d.outline, 1));
                painter.drawLine(d.rect.topLeft(), d.rect.bottomRight());
            }
            continue;
        }
        if (d.fill.isValid())
            painter.fillRect(d.rect, d.fill);
        // The outline lies inside the shape's box, however wide it is.
        const QRect& r = d.rect;
        const int w = std::min({d.width, r.width(), r.height()});
        painter.fillRect(QRect(r.left(), r.top(), r.width(), w), d.outline);
        painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), d.outline);
        painter.fillRect(QRect(r.left(), r.top(), w, r.height()), d.outline);
        painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), d.outline);
    }
    painter.resetTransform();

    const QRect outer = rect();
    if (frame_ == Frame::Flat) {
        painter.setClipping(false);
        const QColor frameColour = palette().color(QPalette::WindowText);
        for (int i = 0; i < border_; ++i) {
            const QRect r = outer.adjusted(i, i, -i, -i);
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), frameColour);
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frameColour);
            painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), frameColour);
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), frameColour);
        }
    } else if (frame_ == Frame::Sunken) {
        PaintSunkenFrame(painter, outer);
    }
}

void Panel::PaintSunkenFrame(QPainter& painter, QRect outer) const {
    // The sunken panel of the desktop's classic look, two pixels wide: shadow above and to the
    // left, light below and to the right. Drawn as whole logical pixels, so that at every pixel
    // ratio each device pixel of the border is painted (this box paints all of its area itself).
    const QPalette& colours = palette();
    const int x = outer.left(), y = outer.top(), w = outer.width(), h = outer.height();
    auto row = [&](int left, int top, int width, const QColor& c) {
        painter.fillRect(QRect(left, top, width, 1), c);
    };
    auto column = [&](int left, int top, int height, const QColor& c) {
        painter.fillRect(QRect(left, top, 1, height), c);
    };
    painter.setClipping(false);
    column(x, y, h - 1, colours.color(QPalette::Dark));
    row(x, y, w - 1, colours.color(QPalette::Dark));
    row(x, y + h - 1, w, colours.color(QPalette::Light));
    column(x + w - 1, y, h, colours.color(QPalette::Light));
    if (w > 4 && h > 4) {
        column(x + 1, y + 1, h - 3, colours.color(QPalette::Shadow));
        row(x + 1, y + 1, w - 3, colours.color(QPalette::Shadow));
        row(x + 1, y + h - 2, w - 2, colours.color(QPalette::Midlight));
        column(x + w - 2, y + 1, h - 2, colours.color(QPalette::Midlight));
    }
}

}  // namespace ui
