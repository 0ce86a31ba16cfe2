// SPDX-License-Identifier: MIT
#include "ui/panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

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
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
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

void Panel::MakeImage() {
    if (!image_.isNull())
        return;
    image_ = QImage(deviceSize_, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio_);
    image_.fill(background_);
    if (look_) {
        const std::function<void(Canvas&)> paint = std::move(look_);
        look_ = nullptr;
        Canvas canvas(image_, scale_, ratio_);
        paint(canvas);
    }
}

void Panel::PaintLook(std::function<void(Canvas&)> paint) {
    if (image_.isNull()) {
        look_ = std::move(paint);
        return;
    }
    Canvas canvas(image_, scale_, ratio_);
    paint(canvas);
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

const QImage& Panel::Picture(QRect clip) {
    MakeImage();
    if (!scene_)
        return image_;
    // The scene's image is made once, and the look copied into it at every paint where it is to
    // be painted: no memory is asked for while the game runs.
    if (sceneImage_.isNull()) {
        sceneImage_ = QImage(deviceSize_, QImage::Format_RGB32);
        sceneImage_.setDevicePixelRatio(ratio_);
    }
    const QRect device = QRectF(clip.left() * ratio_, clip.top() * ratio_, clip.width() * ratio_,
                                clip.height() * ratio_)
                             .toAlignedRect()
                             .intersected(sceneImage_.rect());
    if (device.isEmpty())
        return sceneImage_;
    const auto rowBytes = static_cast<std::size_t>(device.width()) * sizeof(QRgb);
    for (int y = device.top(); y <= device.bottom(); ++y) {
        std::memcpy(reinterpret_cast<QRgb*>(sceneImage_.scanLine(y)) + device.left(),
                    reinterpret_cast<const QRgb*>(image_.constScanLine(y)) + device.left(),
                    rowBytes);
    }
    Canvas canvas(sceneImage_, scale_, ratio_, device);
    scene_(canvas);
    return sceneImage_;
}

const QImage& Panel::image() {
    return Picture(QRect(QPoint(0, 0), deviceSize_ / ratio_ + QSize(1, 1)));
}

void Panel::AddDecoration(const Decoration& decoration) {
    decorations_.push_back(decoration);
    update();
}

void Panel::showEvent(QShowEvent* event) {
    // Before the first paint, so that the look's drawing joins it.
    MakeImage();
    QWidget::showEvent(event);
}

void Panel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(border_, border_),
                      Picture(event->rect().translated(-border_, -border_)));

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
