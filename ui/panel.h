// SPDX-License-Identifier: MIT
// A panel: a bordered area of the window that paints itself. Its look (the gradients, and the
// shapes and lines of the controls table) is drawn once into a backing image at the screen's pixel
// ratio; a panel that shows the game (the playfield) also has a scene, drawn over that look from
// the game's state at every paint. The image is made when it is first needed (the panel shown,
// drawn on or looked at), so a panel that stays out of sight costs no memory.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/length.h"
#include "ui/look.h"

class QPainter;

namespace ui {

// Draws into a panel's image, in lengths of its drawing area; nothing outside the clip, in
// device pixels, changes.
class Canvas {
  public:
    Canvas(QImage& image, Scale scale, double ratio) : Canvas(image, scale, ratio, image.rect()) {}
    Canvas(QImage& image, Scale scale, double ratio, QRect clip)
        : image_(image), scale_(scale), ratio_(ratio), clip_(clip.intersected(image.rect())) {}

    void Fill(Corners rect, QColor colour);
    // One pixel wide at 96 dpi, on the rectangle's edges.
    void Outline(Corners rect, QColor colour);

  private:
    void FillDevice(QRect deviceRect, QRgb colour);

    QImage& image_;
    Scale scale_;
    double ratio_;
    QRect clip_;
};

class Panel final : public QWidget {
    Q_OBJECT
  public:
    // A shape or a line of the controls table, in logical pixels of the inner area.
    struct Decoration {
        QRect rect;
        bool line = false;
        QColor outline;
        QColor fill;  // invalid: not filled
        int width = 1;
    };
    using Scene = std::function<void(Canvas&)>;

    // inner is the drawing area in logical pixels; the border lies around it. Drawing is given
    // in lengths, which become pixels as scale says, in an image at the pixel ratio.
    Panel(Frame frame, int borderPixels, QColor background, QSize inner, Scale scale, double ratio,
          QWidget* parent);

    // The panel's look, drawn once: now if the image is in use, else when it is first needed. A
    // later call replaces a look still waiting.
    void PaintLook(std::function<void(Canvas&)> paint);
    // Drawn over the look at every paint.
    void SetScene(Scene scene);
    // The area, in lengths of the drawing area, is painted again when the event loop next runs.
    void UpdateArea(Corners area);

    // Decorations are drawn in the order added: add them back to front.
    void AddDecoration(const Decoration& decoration);

    // The drawing area as it is painted now.
    const QImage& image();
    int borderWidth() const { return border_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Makes the look's image, in the background colour with the look on it, if there is none
    // yet.
    void MakeImage();
    // The image to paint: the look, with the scene drawn over a copy of it if there is one. Only
    // the part within the clip, in logical pixels of the drawing area, is sure to be up to date.
    const QImage& Picture(QRect clip);
    void PaintSunkenFrame(QPainter& painter, QRect outer) const;

    Frame frame_;
    int border_;
    QColor background_;
    Scale scale_;
    double ratio_;
    QSize deviceSize_;
    QImage image_;  // the look; null until first needed
    QImage sceneImage_;
    std::function<void(Canvas&)> look_;
    Scene scene_;
    std::vector<Decoration> decorations_;
};

}  // namespace ui
