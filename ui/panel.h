// SPDX-License-Identifier: MIT
// A panel: a bordered area of the window that paints itself. Its look (the gradients, and the
// shapes and lines of the controls table) is drawn over its background at every paint, and a
// panel that shows the game (the playfield) draws its scene over the look from the game's state.
// Only the area being painted is drawn, into an image of that area at the screen's pixel ratio
// which goes again after the paint: a panel keeps no picture of itself.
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
// device pixels of the drawing area, changes. The image holds the part of the drawing area whose
// top-left device pixel is origin.
class Canvas {
  public:
    Canvas(QImage& image, Scale scale, double ratio) : Canvas(image, scale, ratio, image.rect()) {}
    Canvas(QImage& image, Scale scale, double ratio, QRect clip, QPoint origin = {})
        : image_(image),
          scale_(scale),
          ratio_(ratio),
          clip_(clip.intersected(QRect(origin, image.size()))),
          origin_(origin) {}

    void Fill(Corners rect, QColor colour);
    // One pixel wide at 96 dpi, on the rectangle's edges.
    void Outline(Corners rect, QColor colour);

  private:
    // The panel lays its background colour under the look.
    friend class Panel;
    void FillDevice(QRect deviceRect, QRgb colour);

    QImage& image_;
    Scale scale_;
    double ratio_;
    QRect clip_;
    QPoint origin_;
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

    // The panel's look, drawn over the background colour at every paint; it replaces the look
    // before.
    void PaintLook(std::function<void(Canvas&)> paint);
    // Drawn over the look at every paint.
    void SetScene(Scene scene);
    // The area, in lengths of the drawing area, is painted again when the event loop next runs.
    void UpdateArea(Corners area);

    // Decorations are drawn in the order added: add them back to front.
    void AddDecoration(const Decoration& decoration);

    // The whole drawing area as it is painted now.
    QImage image() const;
    int borderWidth() const { return border_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The picture of the area, in device pixels of the drawing area: the background colour, the
    // look and the scene.
    QImage Picture(QRect area) const;
    void PaintSunkenFrame(QPainter& painter, QRect outer) const;

    Frame frame_;
    int border_;
    QColor background_;
    Scale scale_;
    double ratio_;
    QSize deviceSize_;
    std::function<void(Canvas&)> look_;
    Scene scene_;
    std::vector<Decoration> decorations_;
};

}  // namespace ui
