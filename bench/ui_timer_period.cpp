// SPDX-License-Identifier: MIT
// The period that the fall timer of the real window delivers in the real event loop, for the fast
// fall (7 ms) and the slowest level (170 ms):
//   ui_timer_period [ticks at 7 ms, default 1000] [ticks at 170 ms, default 60]
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "engine/game.h"
#include "tests/fake_ports.h"
#include "ui/mainwindow.h"

namespace {

void Measure(ui::MainWindow& window, std::chrono::milliseconds interval, int ticks) {
    using Clock = std::chrono::steady_clock;
    QTimer* timer = window.findChild<QTimer*>(QStringLiteral("fallTimer"));
    std::vector<Clock::time_point> times;
    times.reserve(static_cast<std::size_t>(ticks) + 1);
    QEventLoop loop;
    const auto connection = QObject::connect(timer, &QTimer::timeout, [&] {
        times.push_back(Clock::now());
        if (static_cast<int>(times.size()) > ticks)
            loop.quit();
    });
    // No level runs, so each tick reaches the game and changes nothing.
    timer->start(interval);
    loop.exec();
    timer->stop();
    QObject::disconnect(connection);

    std::vector<double> periods;
    for (std::size_t i = 1; i < times.size(); ++i) {
        periods.push_back(
            std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    }
    const double mean = std::accumulate(periods.begin(), periods.end(), 0.0) / periods.size();
    std::sort(periods.begin(), periods.end());
    const double p99 = periods[std::min(periods.size() - 1, periods.size() * 99 / 100)];
    std::printf(
        "fall timer %3d ms: %5zu periods, mean %.3f ms, p99 %.3f ms, min %.3f ms, max %.3f ms\n",
        static_cast<int>(interval.count()), periods.size(), mean, p99, periods.front(),
        periods.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int fastTicks = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000;
    const int slowTicks = argc > 2 ? std::max(2, std::atoi(argv[2])) : 60;
    QApplication app(argc, argv);
    engine::testing::QuietPorts quiet{1};
    ui::MainWindow window(quiet, quiet);
    window.show();
    Measure(window, engine::kFastFallInterval, fastTicks);
    Measure(window, engine::FallInterval(1), slowTicks);
    return 0;
}
