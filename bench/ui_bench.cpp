// SPDX-License-Identifier: MIT
// Painting cost of the window, at 96 dpi and at twice that:
//   ui_bench [benchmark options]
// The pixel ratio is fixed when the application starts, so the program runs the benchmarks at
// ratio 2 in a child process first, then at ratio 1 itself.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/setup.h"
#include "tests/fake_ports.h"
#include "tests/ui/arranged_window.h"
#include "ui/gradients.h"
#include "ui/panel.h"

namespace {

engine::testing::QuietPorts quiet{1};
std::unique_ptr<ui::testing::ArrangedWindow> window;

// A tick of the fall timer as the window delivers it, and the playfield painted on screen after
// it. A lost level is started again.
void FallTickAndPaint(benchmark::State& state) {
    QWidget* playfield = window->findChild<QWidget*>(QStringLiteral("playfield"));
    auto* fallTimer = window->findChild<QTimer*>(QStringLiteral("fallTimer"));
    auto* start = window->findChild<QPushButton*>(QStringLiteral("startLevelButton"));
    QTest::mouseClick(start, Qt::LeftButton);
    for (auto _ : state) {
        if (window->game().playState() != engine::PlayState::Running)
            QTest::mouseClick(start, Qt::LeftButton);
        QMetaObject::invokeMethod(fallTimer, "timeout");
        fallTimer->stop();
        playfield->repaint();
    }
}

// The whole playfield painted on screen, with every cell occupied but a third.
void PlayfieldPaint(benchmark::State& state) {
    std::vector<std::string> rows;
    for (int r = engine::kTopRow; r <= engine::kFloorRow; ++r) {
        std::string row;
        for (int c = engine::kFirstColumn; c <= engine::kLastColumn; ++c)
            row += (r + c) % 3 == 0 ? '0' : static_cast<char>('1' + (r * c) % 9);
        rows.push_back(row);
    }
    window->Arrange([&](engine::Setup& setup) { setup.LandedCells(rows); });
    QWidget* playfield = window->findChild<QWidget*>(QStringLiteral("playfield"));
    for (auto _ : state)
        playfield->repaint();
    state.SetItemsProcessed(state.iterations() * engine::kRows * engine::kColumns);
}

// The series the panels paint as their look when first needed, on panels of the window's size.
void PaintGradients(benchmark::State& state) {
    QWidget host;
    host.resize(window->size());
    const ui::Controls controls = ui::BuildControls(&host, ui::Scale(), host.devicePixelRatioF());
    // The images made first: each look is then painted at once.
    for (ui::Panel* panel : {controls.background, controls.titleBanner})
        panel->image();
    for (ui::Panel* panel : controls.panels)
        panel->image();
    for (auto _ : state)
        ui::PaintGradients(controls);
    state.SetItemsProcessed(state.iterations() * 2026);
}

int Run(int argc, char** argv, const char* ratio) {
    qputenv("QT_SCALE_FACTOR", ratio);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    window = std::make_unique<ui::testing::ArrangedWindow>(quiet, quiet);
    window->show();
    QCoreApplication::processEvents();
    const std::string suffix = std::string("/ratio:") + ratio;
    benchmark::RegisterBenchmark(("FallTickAndPaint" + suffix).c_str(), FallTickAndPaint)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("PlayfieldPaint" + suffix).c_str(), PlayfieldPaint)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("PaintGradients" + suffix).c_str(), PaintGradients)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const pid_t child = fork();
    if (child == 0)
        return Run(argc, argv, "2");
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    const int result = Run(argc, argv, "1");
    return child > 0 && WIFEXITED(status) ? (WEXITSTATUS(status) | result) : 1;
}
