// SPDX-License-Identifier: MIT
// Where the window's controls and the playfield's cells lie, printed from the game's own control
// table and cell geometry for the scripts that click and look at the real window:
//   window WIDTH HEIGHT                             the client area, in twips
//   control NAME LEFT TOP WIDTH HEIGHT BORDER       each control on the window itself, in twips
//                                                   of its client area; BORDER in pixels
//   column COLUMN X / row ROW Y                     the middle of a cell's square, in twips of the
//                                                   playfield's drawing area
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

int main() {
    std::printf("window %d %d\n", ui::kClientWidth, ui::kClientHeight);
    for (const ui::ControlEntry& entry : ui::kControls) {
        if (entry.parent != ui::kWindow)
            continue;
        const ui::Place& p = entry.place;
        std::printf("control %s %d %d %d %d %d\n", std::string(entry.name).c_str(), p.left, p.top,
                    p.width, p.height, entry.BorderPixels());
    }
    for (int column = engine::kFirstColumn; column <= engine::kLastColumn; ++column) {
        const ui::TwipRect square = ui::SquareOf(engine::kTopRow, column);
        std::printf("column %d %d\n", column, (square.x1 + square.x2) / 2);
    }
    for (int row = engine::kTopRow; row <= engine::kFloorRow; ++row) {
        const ui::TwipRect square = ui::SquareOf(row, engine::kFirstColumn);
        std::printf("row %d %d\n", row, (square.y1 + square.y2) / 2);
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
