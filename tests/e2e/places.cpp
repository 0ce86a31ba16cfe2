// SPDX-License-Identifier: MIT
// Where the window's controls and the playfield's cells lie, printed from the game's own control
// table and cell geometry for the scripts that click and look at the real window. Every place is
// in pixels of the window at scale 1:
//   window WIDTH HEIGHT                             the window's drawing area
//   control NAME LEFT TOP WIDTH HEIGHT BORDER       each control on the window itself, in its
//                                                   drawing area
//   column COLUMN X / row ROW Y                     the pixel in the middle of a cell's square, in
//                                                   the playfield's drawing area
//   cue NAME FILE                                   each of the engine's cues and its file's name
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sstream>
#include <string>

#include "engine/playfield.h"
#include "shell/sound/cuefile.h"
#include "tests/fake_ports.h"
#include "ui/cells.h"
#include "ui/controltable.h"
#include "ui/length.h"

int main() {
    const ui::Scale scale;
    std::printf("window %d %d\n", scale.ToPixels(ui::kWindowWidth),
                scale.ToPixels(ui::kWindowHeight));
    for (const ui::ControlEntry& entry : ui::kControls) {
        if (entry.parent != ui::kWindow)
            continue;
        const QRect place = scale.ToPixels(entry.place.left, entry.place.top, entry.place.width,
                                           entry.place.height);
        std::printf("control %s %d %d %d %d %d\n", std::string(entry.name).c_str(), place.left(),
                    place.top(), place.width(), place.height(), entry.BorderPixels());
    }
    // The middle of a square, and the pixel it falls in.
    auto middle = [&scale](ui::Length from, ui::Length to) {
        return scale.DevicePixel((from + to).units / 2, 1.0);
    };
    for (engine::Column column = engine::kFirstColumn; column <= engine::kLastColumn; ++column) {
        const ui::Corners square = ui::SquareOf(engine::kTopRow, column);
        std::printf("column %d %d\n", column, middle(square.x1, square.x2));
    }
    for (engine::Row row = engine::kTopRow; row <= engine::kFloorRow; ++row) {
        const ui::Corners square = ui::SquareOf(row, engine::kFirstColumn);
        std::printf("row %d %d\n", row, middle(square.y1, square.y2));
    }
    for (int number = 1; number <= engine::kCueCount; ++number) {
        std::ostringstream name;
        name << static_cast<engine::Cue>(number);
        std::printf(
            "cue %s %s\n", name.str().c_str(),
            QFile::encodeName(QFileInfo(sound::CueFilePath(QStringLiteral("."), number)).fileName())
                .constData());
    }
    return 0;
}
