// SPDX-License-Identifier: MIT
// A picture box: a bordered child window whose drawing persists in a backing image at the screen's
// pixel ratio, with the shapes and lines of the controls table drawn over that image. The image is
// made when it is first needed (the box shown, drawn on or looked at), so a box that stays out of
// sight costs no memory.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/look.h"
#include "ui/twips.h"

class QPainter;

namespace ui {

class PictureBox final : public QWidget {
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

    // inner is the drawing area in logical pixels; the border lies around it. Drawing is given
    // in twips, which become pixels as twips says, in an image at the pixel ratio.
    PictureBox(Frame frame, int borderPixels, QColor background, QSize inner, Twips twips,
               double ratio, QWidget* parent);

    void Fill(TwipRect rect, QColor colour);
    // One pixel wide at 96 dpi, on the rectangle's edges.
    void Outline(TwipRect rect, QColor colour);
    // Fills the whole drawing area with the background colour.
    void Clear();

    // The picture the box starts with: painted now if the box's image is already in use, else
    // when it is first needed, before any later drawing. A later call replaces one still waiting.
    void PaintOnFirstUse(std::function<void()> paint);

    // Decorations are drawn in the order added: add them back to front.
    void AddDecoration(const Decoration& decoration);

    const QImage& image();
    int borderWidth() const { return border_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Makes the image, in the background colour with the starting picture on it, if there is
    // none yet.
    void MakeImage();
    void FillDevice(QRect deviceRect, QRgb colour);
    void UpdateDirty();
    void PaintSunkenFrame(QPainter& painter, QRect outer) const;

    Frame frame_;
    int border_;
    QColor background_;
    Twips twips_;
    double ratio_;
    QSize deviceSize_;
    QImage image_;  // null until first needed
    std::function<void()> firstPaint_;
    std::vector<Decoration> decorations_;
    QRect dirty_;  // device pixels painted since the last update request
};

}  // namespace ui
