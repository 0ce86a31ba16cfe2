// SPDX-License-Identifier: MIT
// Hears the real game as a player plays it: sends keys and clicks to the running game through the
// X server (XTEST), notes when the server took each key, records the null sink's monitor, and
// finds each key's cue in the recording by cross-correlation with its file. One block of a game
// just started (tests/e2e/sound_keys.sh and bench/game_hearing.sh start the game for each):
//   welcome  Start Level 1 while the welcome cue sounds, then Left: the move cue in its place;
//   play     Left and Insert in turn during play, each on its own;
//   pause    Pause, 1.2 s of silence, Continue, Insert 60 ms later and Left 30 ms after that;
//   burst    six moves and a turn within 50 ms during play.
// Prints a line per key: "case cue heard delay_ms lost_ms cut_step", where delay is from the key
// to the cue's first heard sample, lost is how much of the cue's start was not heard, and
// cut_step is the largest step from the key to just after the onset against the steepest of what
// sounded in the 20 ms before the key and of the key's own cue (its file, and as it was heard
// after its first 5 ms); "-" after silence.
//
// Every case waits for a brick near the top of the playfield, so that each key has a cue to
// give, and ends by sending the brick down somewhere else, so that the game goes on.
//
// usage: e2e_keysheard <cue directory> <tries> <start x> <start y> <pause x> <pause y>
//                     <column middles> <row middles>
//   (points on the screen: the Start Level and Pause buttons, and, as comma-separated lists, the
//   x of each playfield column's middle and the y of each row's middle, top row first; the
//   game's window has the focus)
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/sound/cuefile.h"
#include "tests/e2e/monitor.h"

namespace {

using namespace hearing;

// A key or a click, and when the X server took it.
struct Press {
    std::string scenario;
    std::optional<Cue> cue;  // the cue it should be heard as; none for a click
    Clock::time_point at;
};

class Input {
  public:
    Input() : display_(XOpenDisplay(nullptr)) {}
    ~Input() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool ok() const { return display_ != nullptr; }

    // Press and release; the moment is taken once the server has handled the press.
    Clock::time_point Key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XSync(display_, False);
        const auto at = Clock::now();
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
        return at;
    }

    Clock::time_point Click(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XSync(display_, False);
        const auto at = Clock::now();
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        return at;
    }

    // Whether a brick shows in the top rows of the playfield (the empty playfield is yellow); false
    // as well once the game is over and its cover fills the top row.
    bool BrickNearTop(const std::vector<int>& columns, const std::vector<int>& rows, int topRows) {
        const int left = columns.front(), right = columns.back();
        const int top = rows.front(), bottom = rows[static_cast<size_t>(topRows) - 1];
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), left, top,
                                  static_cast<unsigned>(right - left + 1),
                                  static_cast<unsigned>(bottom - top + 1), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return false;
        }
        int filled = 0, filledTop = 0;
        for (int r = 0; r < topRows; ++r) {
            for (int x : columns) {
                const unsigned long pixel =
                    XGetPixel(image, x - left, rows[static_cast<size_t>(r)] - top);
                if ((pixel & 0xFFFFFF) != 0xFFFF00) {
                    ++filled;
                    filledTop += r == 0 ? 1 : 0;
                }
            }
        }
        XDestroyImage(image);
        return filled > 0 && filledTop < static_cast<int>(columns.size()) / 2;
    }

  private:
    Display* display_;
};

std::vector<int> Numbers(const char* list) {
    std::vector<int> numbers;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        numbers.push_back(std::atoi(item.c_str()));
    }
    return numbers;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fputs(
            "usage: e2e_keysheard <cue directory> <tries> <start x> <start y> <pause x> "
            "<pause y> <column middles> <row middles>\n",
            stderr);
        return 2;
    }
    const std::vector<int> columns = Numbers(argv[7]);
    const std::vector<int> rows = Numbers(argv[8]);
    if (columns.size() < 2 || rows.size() < 6) {
        std::fputs("the playfield's columns and rows are missing\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int tries = std::max(1, std::atoi(argv[2]));
    const int startX = std::atoi(argv[3]), startY = std::atoi(argv[4]);
    const int pauseX = std::atoi(argv[5]), pauseY = std::atoi(argv[6]);
    std::array<cuefind::Template, engine::kCueCount + 1> templates;
    for (int n = sound::kFirstCue; n <= sound::kLastCue; ++n) {
        auto t = cuefind::LoadTemplate(dir, n);
        if (!t) {
            std::fprintf(stderr, "no cue file %d in %s\n", n, argv[1]);
            return 1;
        }
        templates[static_cast<size_t>(n)] = std::move(*t);
    }
    auto file = [&templates](Cue cue) -> const cuefind::Template& {
        return templates[static_cast<size_t>(cue)];
    };

    Input input;
    if (!input.ok()) {
        std::fputs("no X display\n", stderr);
        return 1;
    }
    Recorder recorder;
    if (!recorder.Start()) {
        std::fputs("cannot record brikka_null.monitor at PULSE_SERVER\n", stderr);
        return 1;
    }
    std::vector<Press> presses;
    auto key = [&](KeySym symbol, Cue cue, const char* scenario) {
        presses.push_back({scenario, cue, input.Key(symbol)});
    };
    auto click = [&](int x, int y, const char* scenario) {
        presses.push_back({scenario, std::nullopt, input.Click(x, y)});
    };

    // Waits for the next brick near the top; false when none comes (the game is over).
    auto brickNearTop = [&] {
        const auto deadline = Clock::now() + 6s;
        while (Clock::now() < deadline) {
            if (input.BrickNearTop(columns, rows, 4)) {
                return true;
            }
            Sleep(5ms);
        }
        return false;
    };
    // The brick goes down a few columns off, a different number each time, so that the rows fill
    // evenly.
    int spread = 0;
    auto sendDown = [&] {
        const int shift = (spread++ * 5) % 11 - 5;
        for (int i = 0; i < std::abs(shift); ++i) {
            input.Key(shift < 0 ? XK_Left : XK_Right);
            Sleep(15ms);
        }
        input.Key(XK_Down);
        // Gone from the top, falling fast; the next brick shows once it has landed.
        const auto deadline = Clock::now() + 3s;
        while (input.BrickNearTop(columns, rows, 4) && Clock::now() < deadline) {
            Sleep(5ms);
        }
    };
    bool left = false;
    auto side = [&left] {
        left = !left;
        return left ? XK_Left : XK_Right;
    };

    // The welcome cue sounds from the window's first showing: Start Level 1, and a move as soon
    // as the first brick shows.
    click(startX, startY, "start");
    if (brickNearTop()) {
        key(side(), Cue::Move, "welcome");
        Sleep(300ms);
        sendDown();
    }
    for (int t = 0; t < tries && brickNearTop(); ++t) {
        // The brick shows at a fall step; the next comes 170 ms later (level 1) and cuts the
        // move's cue (25 ms) as the game asks. The move goes within the first 100 ms, so that its
        // cue is due whole: one that the next step cut after a few ms could not be told from a
        // cue not heard.
        Sleep(std::chrono::milliseconds(25 * (t % 5)));
        key(side(), Cue::Move, "play");
        Sleep(std::chrono::milliseconds(250 + 41 * (t % 4)));
        key(XK_Insert, Cue::Turn, "play");
        Sleep(300ms);
        sendDown();
    }
    for (int t = 0; t < tries && brickNearTop(); ++t) {
        click(pauseX, pauseY, "pause");
        Sleep(1200ms);
        click(pauseX, pauseY, "continue");
        Sleep(60ms);
        key(XK_Insert, Cue::Turn, "pause");
        Sleep(30ms);
        key(side(), Cue::Move, "pause");
        Sleep(300ms);
        sendDown();
    }
    for (int t = 0; t < tries && brickNearTop(); ++t) {
        for (int m = 0; m < 6; ++m) {
            key(side(), Cue::Move, "burst-move");
            Sleep(7ms);
        }
        key(XK_Insert, Cue::Turn, "burst");
        Sleep(300ms);
        sendDown();
    }
    Sleep(600ms);
    Recorder::Moments moments;
    const cuefind::Recording rec(recorder.Take(&moments));
    const Timeline timeline(moments);
    recorder.Stop();
    // GAME_HEARING_RAW=FILE: the recording as 16-bit samples, and each press where it lies in it.
    if (const char* raw = std::getenv("GAME_HEARING_RAW")) {
        if (FILE* out = std::fopen(raw, "wb")) {
            for (float v : rec.samples()) {
                const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
                std::fwrite(&s, sizeof s, 1, out);
            }
            std::fclose(out);
        }
        for (const Press& p : presses) {
            std::fprintf(
                stderr, "%s %ld %lld\n", p.scenario.c_str(), timeline.IndexAt(p.at),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(p.at.time_since_epoch())
                        .count()));
        }
    }

    // Whether the key's cue may cut another: not right after a pause.
    bool cutting = true;
    for (size_t i = 0; i < presses.size(); ++i) {
        const Press& p = presses[i];
        if (!p.cue) {
            cutting = cutting && p.scenario == "start";
            continue;
        }
        const long at = timeline.IndexAt(p.at);
        // A key that follows within 150 ms cuts this cue: it is aligned on what can be heard of
        // it before that.
        double alignMs = 150;
        if (i + 1 < presses.size()) {
            alignMs = std::clamp(Ms(presses[i + 1].at - p.at) + 5, 5.0, 150.0);
        }
        const bool judged = p.scenario != "burst-move";
        const auto f = rec.Locate(file(*p.cue), at - std::lround(5 * kSamplesPerMs),
                                  at + std::lround(300 * kSamplesPerMs), alignMs);
        if (judged) {
            if (!f) {
                std::printf("%s %s 0 - - -\n", p.scenario.c_str(), Name(*p.cue));
            } else {
                const double delay = (f->offset - at) / kSamplesPerMs;
                std::string cut = "-";
                if (cutting) {
                    const long onset = f->offset + std::lround(f->lostStartMs * kSamplesPerMs);
                    // Against the steepest of what sounded just before the key (whichever cue
                    // that was) and the key's own cue as heard.
                    const long heardUntil =
                        f->offset +
                        std::lround(std::min(alignMs, file(*p.cue).lengthMs) * kSamplesPerMs);
                    const double own =
                        std::max({rec.MaxStep(at - std::lround(20 * kSamplesPerMs), at),
                                  f->gain * file(*p.cue).maxStep,
                                  rec.MaxStep(onset + std::lround(5 * kSamplesPerMs), heardUntil)});
                    const double step =
                        rec.MaxStep(at, onset + std::lround(5 * kSamplesPerMs)) / own;
                    cut = std::to_string(step);
                }
                std::printf("%s %s 1 %.1f %.1f %s\n", p.scenario.c_str(), Name(*p.cue), delay,
                            f->lostStartMs, cut.c_str());
            }
        }
        cutting = true;
    }
    return 0;
}
