#include "engine/game.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Lines to clear by level; 0 where the level has no quota (the caption then stays as it is).
constexpr std::array<int, 11> kQuota = {0, 15, 15, 15, 20, 20, 15, 15, 15, 15, 10};

// Fall interval by Level caption. The caption is compared as text, so " 5" matches nothing.
struct Speed {
    std::string_view caption;
    int interval;
};
constexpr std::array<Speed, 10> kSpeeds = {{{"1", 170},
                                            {"2", 160},
                                            {"3", 150},
                                            {"4", 140},
                                            {"5", 130},
                                            {"6", 120},
                                            {"7", 110},
                                            {"8", 100},
                                            {"9", 80},
                                            {"10", 40}}};

// The fall interval for a Level caption; 0 for a caption that names no level.
int SpeedFor(std::string_view caption) {
    for (const Speed& speed : kSpeeds) {
        if (caption == speed.caption)
            return speed.interval;
    }
    return 0;
}

constexpr bool IsFree(Cell cell) {
    return cell == kEmptyCell;
}
constexpr int Digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Int(n * r + 1) in single precision, kept inside 1..n.
int DrawIndex(int n, float r) {
    const int index = static_cast<int>(std::floor(static_cast<float>(n) * r + 1.0f));
    return std::clamp(index, 1, n);
}

}  // namespace

int NumericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + i)
        return 0;
    return negative ? -value : value;
}

Game::Game(Ports ports) : ports_(ports) {
    for (auto& row : Grid)
        row.fill(kUnwrittenCell);
}

// ---------------------------------------------------------------- events

void Game::FormLoad() {
    PlayCue(Cue::Welcome);
}

void Game::FormUnload() {
    // Nothing may tick while the goodbye cue holds the program.
    SetTimer1Interval(0);
    SetTimer2Interval(0);
    ports_.sound.PlayToEnd(Cue::Goodbye);
}

void Game::Timer1Tick() {
    // A stopped timer delivers nothing; a tick already on its way when it stopped (a panel
    // opened, the game paused) must not move the brick either.
    if (GameRunning != 1 || Timer1Interval == 0)
        return;
    CheckDown();
    // A brick placed over occupied cells at the top cannot enter the board either: it ends the
    // game like one that cannot fall, instead of falling through the landed cells.
    const bool stuckAtTop =
        BrickY == kSpawnY && (BlockedBelow == 1 || (Landed == 0 && BrickOverlaps()));
    if (stuckAtTop) {
        SetTimer1Interval(0);
        BrickPixelX = kSpawnPixelX;
        BrickPixelY = kSpawnPixelY;
        BrickX = kSpawnX;
        BrickY = kSpawnY;
        NewBrick();
        DrawBrick();
        GameOver();
        return;
    }
    if (BlockedBelow == 1) {
        PlayCue(Cue::Landing);
        for (int i = 1; i <= BrickHeight; ++i) {
            for (int j = 1; j <= BrickWidth; ++j) {
                const char c = BrickRows[i][j - 1];
                if (c != '0')
                    Grid[BrickY + i - 1][BrickX + j - 1] = c;
            }
        }
        Landed = 1;
        CheckLines();
        if (GameRunning == 0)
            return;
    }
    if (Landed == 0) {
        EraseBrick();
        BrickPixelY += kCellPitch;
        BrickY += 1;
        DrawBrick();
        if (Timer1Interval > kFastDropInterval) {
            PlayCue(Cue::FallStep);
        } else if (Timer1Interval == kFastDropInterval) {
            PlayCue(Cue::FastFallStep);
        }
    } else {
        SetSpeed();
        BrickPixelX = kSpawnPixelX;
        BrickPixelY = kSpawnPixelY;
        BrickX = kSpawnX;
        BrickY = kSpawnY;
        NewBrick();
        Landed = 0;
    }
}

void Game::Timer2Tick() {
    GameOverLabel.colour = GameOverLabel.colour == kBrightWhite ? kBlack : kBrightWhite;
}

void Game::KeyDown(int keyCode, int /*shift*/) {
    if (Timer1Interval == 0)
        return;
    // No brick is falling between a level start and its first tick: the brick fields still hold
    // the last brick of the previous level, which must not be moved onto the fresh board.
    if (Landed == 1)
        return;
    CheckDown();
    if (BlockedBelow == 1)
        return;
    // A brick just placed over occupied cells is lost; the next tick ends the game.
    if (BrickOverlaps())
        return;
    BlockedSide = 0;
    switch (keyCode) {
        case kKeyRight:
            CheckRight();
            if (BlockedSide == 0) {
                PlayCue(Cue::Move);
                EraseBrick();
                BrickPixelX += kCellPitch;
                BrickX += 1;
                DrawBrick();
            }
            break;
        case kKeyLeft:
            CheckLeft();
            if (BlockedSide == 0) {
                PlayCue(Cue::Move);
                EraseBrick();
                BrickPixelX -= kCellPitch;
                BrickX -= 1;
                DrawBrick();
            }
            break;
        case kKeyDown:
            if (Timer1Interval != kFastDropInterval)
                SetTimer1Interval(kFastDropInterval);
            FastDrop = 1;
            break;
        case kKeyInsert:
            EraseBrick();
            SavedRotationState = RotationState;
            RotateBrick();
            if (RotationBlocked == 0) {
                PlayCue(Cue::Turn);
                DrawBrick();
            } else {
                RotationState = static_cast<Int16>(SavedRotationState - 1);
                RotateBrick();
                DrawBrick();
                RotationBlocked = 0;
            }
            break;
        default:
            break;
    }
}

bool Game::CanClick(Button button) const {
    if (!ButtonFor(button).enabled)
        return false;
    switch (button) {
        case Button::Command2:
            return Picture2.shown;
        case Button::Command6:
        case Button::Command7:
            return Picture3.shown;
        case Button::Command9:
            return Picture4.shown;
        case Button::Command10:
            return Picture6.shown;
        default:
            return true;
    }
}

void Game::Click(Button button) {
    if (!CanClick(button))
        return;
    switch (button) {
        case Button::Command1:
            return Command1Click();
        case Button::Command2:
            return Command2Click();
        case Button::Command3:
            return Command3Click();
        case Button::Command4:
            return Command4Click();
        case Button::Command5:
            return Command5Click();
        case Button::Command6:
            return Command6Click();
        case Button::Command7:
            return Command7Click();
        case Button::Command8:
            return Command8Click();
        case Button::Command9:
            return Command9Click();
        case Button::Command10:
            return Command10Click();
    }
}

ButtonState& Game::ButtonFor(Button button) {
    return const_cast<ButtonState&>(std::as_const(*this).ButtonFor(button));
}

const ButtonState& Game::ButtonFor(Button button) const {
    switch (button) {
        case Button::Command1:
            return Command1;
        case Button::Command2:
            return Command2;
        case Button::Command3:
            return Command3;
        case Button::Command4:
            return Command4;
        case Button::Command5:
            return Command5;
        case Button::Command6:
            return Command6;
        case Button::Command7:
            return Command7;
        case Button::Command8:
            return Command8;
        case Button::Command9:
            return Command9;
        case Button::Command10:
            break;
    }
    return Command10;
}

PanelState& Game::PanelFor(Panel panel) {
    return const_cast<PanelState&>(std::as_const(*this).PanelFor(panel));
}

const PanelState& Game::PanelFor(Panel panel) const {
    switch (panel) {
        case Panel::Picture2:
            return Picture2;
        case Panel::Picture3:
            return Picture3;
        case Panel::Picture4:
            return Picture4;
        case Panel::Picture6:
            break;
    }
    return Picture6;
}

// ---------------------------------------------------------------- buttons

void Game::Command1Click() {
    LevelCompleteLabel.shown = false;
    const std::string& caption = Command1.caption;
    const std::string_view lastTwo =
        std::string_view(caption).substr(caption.size() >= 2 ? caption.size() - 2 : 0);
    Level.caption = std::to_string(NumericValue(lastTwo));
    if (GameRunning == 0) {
        StartLevel();
        return;
    }
    OpenPanel(Panel::Picture3);
}

void Game::Command2Click() {
    ClosePanel(Panel::Picture2);
}
void Game::Command3Click() {
    OpenPanel(Panel::Picture2);
}
void Game::Command4Click() {
    CloseRequested = true;
}

void Game::Command5Click() {
    if (Command5.caption == "Pause") {
        SetTimer1Interval(0);
        GameRunning = 2;
        Command5.caption = "Continue";
        PauseLabel.shown = true;
    } else {
        Command5.caption = "Pause";
        GameRunning = 1;
        PauseLabel.shown = false;
        RestoreFallSpeed();
    }
    ++PlayfieldFocusRequests;
}

void Game::Command6Click() {
    Picture3.shown = false;
    EnableButtons();
    GameRunning = 1;
    StartLevel();
}

void Game::Command7Click() {
    ClosePanel(Panel::Picture3);
}
void Game::Command8Click() {
    OpenPanel(Panel::Picture4);
}
void Game::Command9Click() {
    ClosePanel(Panel::Picture4);
}
void Game::Command10Click() {
    ClosePanel(Panel::Picture6);
}

// ---------------------------------------------------------------- procedures

void Game::NewBrick() {
    RotationState = 1;
    FastDrop = 0;
    const int level = CurrentLevel();
    if (level >= 1 && level <= 10) {
        BrickKind = static_cast<Int16>(DrawIndex(kKindsInPlay[level], ports_.random.Next()));
    }
    if (BrickKind >= 1 && BrickKind <= kKinds)
        LoadShape(kCatalogue[BrickKind]);
    DrawBrick();
}

void Game::LoadShape(const Shape& shape) {
    for (int i = 1; i <= shape.height; ++i)
        BrickRows[i] = shape.rows[i - 1];
    BrickHeight = shape.height;
    BrickWidth = shape.width;
}

void Game::CheckDown() {
    BlockedBelow = 0;
    if (BrickY + BrickHeight == kFloorRow + 1) {
        BlockedBelow = 1;
        return;
    }
    for (int i = 1; i <= BrickHeight; ++i) {
        for (int j = 1; j <= BrickWidth; ++j) {
            if (BrickRows[i][j - 1] != '0' && !IsFree(Grid[BrickY + i][BrickX + j - 1])) {
                BlockedBelow = 1;
            }
        }
    }
}

// The side tests look at every cell of the brick, not only at the outermost column of its
// bounding box: a cell further in may stand beside a landed cell that the brick would cover.
void Game::CheckRight() {
    if (BrickX + BrickWidth > kLastColumn) {
        BlockedSide = 1;
        return;
    }
    for (int i = 1; i <= BrickHeight; ++i) {
        for (int j = 1; j <= BrickWidth; ++j) {
            if (BrickRows[i][j - 1] != '0' && !IsFree(Grid[BrickY + i - 1][BrickX + j])) {
                BlockedSide = 1;
            }
        }
    }
}

void Game::CheckLeft() {
    if (BrickX == kFirstColumn)
        BlockedSide = 1;
    // At the wall this reads column 0, which is never empty: blocked either way.
    for (int i = 1; i <= BrickHeight; ++i) {
        for (int j = 1; j <= BrickWidth; ++j) {
            if (BrickRows[i][j - 1] != '0' && !IsFree(Grid[BrickY + i - 1][BrickX + j - 2])) {
                BlockedSide = 1;
            }
        }
    }
}

void Game::RotateBrick() {
    RotationState = static_cast<Int16>(RotationState + 1);
    if (RotationState == 5)
        RotationState = 1;
    if (BrickKind >= 1 && BrickKind <= kKinds && RotationState >= 1) {
        const Shape& next = kOrientations[BrickKind][RotationState - 1];
        if (next.height > 0)
            LoadShape(next);
    }
    RotationBlocked = 0;
    if (BrickY + BrickHeight > kFloorRow + 1)
        RotationBlocked = 1;
    if (BrickX + BrickWidth > kLastColumn + 1)
        RotationBlocked = 1;
    if (RotationBlocked == 1)
        return;
    for (int i = 1; i <= BrickHeight; ++i) {
        for (int j = 1; j <= BrickWidth; ++j) {
            if (BrickRows[i][j - 1] != '0' && !IsFree(Grid[BrickY + i - 1][BrickX + j - 1])) {
                RotationBlocked = 1;
            }
        }
    }
}

void Game::CheckLines() {
    std::array<bool, kGridRows> rowFull{};
    bool lineFound = false;
    for (int r = 1; r < kGridRows; ++r) {
        int c = kFirstColumn;
        while (c <= kLastColumn && !IsFree(Grid[r][c]))
            ++c;
        if (c > kLastColumn) {
            rowFull[r] = true;
            lineFound = true;
        }
    }
    if (!lineFound)
        return;

    PlayCue(Cue::RowsCleared);
    for (int r = 1; r < kGridRows; ++r) {
        if (!rowFull[r])
            continue;
        LinesLeft.caption = std::to_string(NumericValue(LinesLeft.caption) - 1);
        for (int k = r; k >= 1; --k) {
            for (int c = kFirstColumn; c <= kLastColumn; ++c)
                Grid[k][c] = Grid[k - 1][c];
        }
    }

    DrawY = static_cast<Int16>(CellOriginY(1));
    for (int r = 1; r < kGridRows; ++r) {
        DrawX = static_cast<Int16>(CellOriginX(kFirstColumn));
        for (int c = kFirstColumn; c <= kLastColumn; ++c) {
            const int v = Digit(Grid[r][c]);
            PaintCell(DrawX, DrawY, v == 0 ? kLightYellow : v);
            DrawX = static_cast<Int16>(DrawX + kCellPitch);
        }
        DrawY = static_cast<Int16>(DrawY + kCellPitch);
    }

    if (NumericValue(LinesLeft.caption) > 0)
        return;
    SetTimer1Interval(0);
    LinesLeft.caption = "0";
    const int next = CurrentLevel() + 1;
    Command1.caption = "Start Level " + std::to_string(next);
    Command5.caption = "Pause";
    Command5.enabled = false;
    GameRunning = 0;
    LevelCompleteLabel.shown = true;
    PlayCue(Cue::LevelComplete);
    if (next != 11)
        return;

    ports_.waiter.Sleep(kFinishWait);
    Command1.caption = "Start Level 1";
    PlayCue(Cue::Finished);
    FinishShade = 0;
    for (int i = 400; i >= 0; --i) {
        ports_.painter.Fill(Surface::Picture6, TwipRect{0, 10 * i, 3750, 10 * i + 5},
                            ClampedRgb(FinishShade, 55, FinishShade));
        FinishShade = static_cast<Int16>(FinishShade + 1);
    }
    Picture6.shown = true;
}

void Game::StartLevel() {
    PauseLabel.shown = false;
    GameRunning = 1;
    Command1.caption = "Restart Level " + Level.caption;
    const int level = CurrentLevel();
    if (level >= 1 && level <= 10)
        LinesLeft.caption = std::to_string(kQuota[level]);
    ports_.painter.Clear(Surface::Picture1);
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = kFirstColumn; c <= kLastColumn; ++c)
            Grid[r][c] = kEmptyCell;
    }
    Landed = 1;
    BrickX = 6;
    BrickY = 0;
    GameOverLabel.shown = false;
    Command5.caption = "Pause";
    Command5.enabled = true;
    SetSpeed();
    Command1.enabled = true;
    Command3.enabled = true;
    Command4.enabled = true;
    Command5.enabled = true;
    ++PlayfieldFocusRequests;
}

void Game::GameOver() {
    GameRunning = 0;
    BrickPixelX = -25;
    BrickPixelY = 0;
    DrawY = 0;
    for (int r = 0; r < kGridRows; ++r) {
        DrawX = BrickPixelX;
        for (int c = kFirstColumn; c <= kLastColumn; ++c) {
            PaintCell(DrawX, DrawY, DrawIndex(13, ports_.random.Next()));
            DrawX = static_cast<Int16>(DrawX + kCellPitch);
        }
        DrawY = static_cast<Int16>(DrawY + kCellPitch);
    }
    PlayCue(Cue::GameOver);
    GameOverLabel.shown = true;
    SetTimer2Interval(kBlinkInterval);
    Command1.enabled = true;
    std::string_view level = Level.caption;
    while (!level.empty() && level.front() == ' ')
        level.remove_prefix(1);
    while (!level.empty() && level.back() == ' ')
        level.remove_suffix(1);
    Command1.caption = "Restart Level " + std::string(level);
    Command5.enabled = false;
}

void Game::SetSpeed() {
    const int interval = SpeedFor(Level.caption);
    if (interval != 0)
        SetTimer1Interval(interval);
}

void Game::RestoreFallSpeed() {
    if (FastDrop == 0) {
        SetSpeed();
    } else {
        SetTimer1Interval(kFastDropInterval);
    }
}

void Game::OpenPanel(Panel panel) {
    SetTimer1Interval(0);
    Command1.enabled = false;
    Command3.enabled = false;
    Command4.enabled = false;
    Command5.enabled = false;
    Command8.enabled = false;
    PanelFor(panel).shown = true;
}

void Game::ClosePanel(Panel panel) {
    PanelFor(panel).shown = false;
    // The finished-game panel leaves the buttons behind it enabled, so About or Help can be
    // opened underneath it. Closing it then must not enable the buttons of the panel still open:
    // that panel's own "OK" does so.
    if (Picture2.shown || Picture3.shown || Picture4.shown)
        return;
    EnableButtons();
}

void Game::EnableButtons() {
    const Int16 running = GameRunning;
    if (running == 0) {
        Command5.enabled = false;
    } else if (running == 1) {
        RestoreFallSpeed();
        Command5.enabled = true;
    } else if (running == 2) {
        Command5.enabled = true;
    }
    Command1.enabled = true;
    Command3.enabled = true;
    Command4.enabled = true;
    Command8.enabled = true;
    ++PlayfieldFocusRequests;
}

// ---------------------------------------------------------------- painting and sound

void Game::PaintCell(int x, int y, int colour) {
    const TwipRect square{x + kCellInset, y + kCellInset, x + kCellExtent, y + kCellExtent};
    ports_.painter.Fill(Surface::Picture1, square, kPalette[colour]);
    if (colour != kLightYellow)
        ports_.painter.Outline(Surface::Picture1, square, kPalette[kBlack]);
}

void Game::PaintBrick(bool erase) {
    DrawY = BrickPixelY;
    for (int i = 1; i <= BrickHeight; ++i) {
        DrawX = BrickPixelX;
        for (int j = 1; j <= BrickWidth; ++j) {
            const int d = Digit(BrickRows[i][j - 1]);
            if (d != 0)
                PaintCell(DrawX, DrawY, erase ? kLightYellow : d);
            DrawX = static_cast<Int16>(DrawX + kCellPitch);
        }
        DrawY = static_cast<Int16>(DrawY + kCellPitch);
    }
}

void Game::DrawBrick() {
    PaintBrick(false);
}
void Game::EraseBrick() {
    PaintBrick(true);
}

void Game::PlayCue(Cue cue) {
    ports_.sound.Play(cue);
}

void Game::SetTimer1Interval(int milliseconds) {
    Timer1Interval = milliseconds;
    ports_.timers.SetInterval(TimerId::Timer1, milliseconds);
}

void Game::SetTimer2Interval(int milliseconds) {
    Timer2Interval = milliseconds;
    ports_.timers.SetInterval(TimerId::Timer2, milliseconds);
}

// ---------------------------------------------------------------- queries

std::string_view Game::BrickRow(int i) const {
    return std::string_view(BrickRows[i].data(), static_cast<std::size_t>(BrickWidth));
}

bool Game::BrickOverlaps() const {
    for (int i = 1; i <= BrickHeight; ++i) {
        for (int j = 1; j <= BrickWidth; ++j) {
            if (BrickRows[i][j - 1] != '0' && !IsFree(Grid[BrickY + i - 1][BrickX + j - 1])) {
                return true;
            }
        }
    }
    return false;
}

bool Game::IsConsistent(std::string* why) const {
    auto fail = [why](const char* text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    for (int r = 0; r < kGridRows; ++r) {
        if (Grid[r][0] != kUnwrittenCell)
            return fail("column 0 was written");
        for (int c = kFirstColumn; c <= kLastColumn; ++c) {
            const Cell cell = Grid[r][c];
            if (cell != kUnwrittenCell && (cell < '0' || cell > '9')) {
                return fail("a board cell is not a digit");
            }
        }
    }
    if (GameRunning < 0 || GameRunning > 2)
        return fail("GameRunning is not 0, 1 or 2");
    if (GameRunning != 0 && Landed == 0) {
        if (BrickWidth < 1 || BrickHeight < 1 || BrickX < kFirstColumn ||
            BrickX + BrickWidth - 1 > kLastColumn || BrickY < 0 ||
            BrickY + BrickHeight - 1 > kFloorRow) {
            return fail("the falling brick is outside the board");
        }
        if (BrickPixelX != CellOriginX(BrickX) || BrickPixelY != CellOriginY(BrickY)) {
            return fail("the brick's twips do not match its cells");
        }
        if (BrickY != kSpawnY && BrickOverlaps()) {
            return fail("the falling brick overlaps landed cells");
        }
    }
    if (LinesLeft.caption.empty() ||
        !std::all_of(LinesLeft.caption.begin(), LinesLeft.caption.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return fail("LinesLeft is not a non-negative number");
    }
    const int level = CurrentLevel();
    if (std::to_string(level) != Level.caption || level < 1 || level > 10) {
        return fail("Level is not a number from 1 to 10");
    }
    if (Timer1Interval != 0 && Timer1Interval != kFastDropInterval &&
        Timer1Interval != SpeedFor(Level.caption)) {
        return fail("Timer1 runs at an interval that is neither 0, 7 nor the level's speed");
    }
    const std::string& c1 = Command1.caption;
    const bool start = c1.starts_with("Start Level ");
    const bool restart = c1.starts_with("Restart Level ");
    if (!start && !restart)
        return fail("Command1 names neither a start nor a restart");
    const std::string number = c1.substr(start ? 12 : 14);
    const int named = NumericValue(number);
    if (std::to_string(named) != number || named < 1 || named > 10) {
        return fail("Command1 does not name a level from 1 to 10");
    }
    // The five main buttons, as the pause and panel rules leave them.
    const bool panelOpen = Picture2.shown || Picture3.shown || Picture4.shown;
    if (panelOpen) {
        if (Command1.enabled || Command3.enabled || Command4.enabled || Command5.enabled ||
            Command8.enabled) {
            return fail("a main button is enabled while a panel is open");
        }
        if (Timer1Interval != 0)
            return fail("Timer1 runs while a panel is open");
    } else {
        if (!Command1.enabled || !Command3.enabled || !Command4.enabled || !Command8.enabled) {
            return fail("a main button is disabled while no panel is open");
        }
        if (Command5.enabled != (GameRunning != 0)) {
            return fail("Command5 is enabled exactly when a level is in play or paused");
        }
        if (GameRunning == 2 && Timer1Interval != 0)
            return fail("Timer1 runs while paused");
        if (GameRunning == 0 && Timer1Interval != 0)
            return fail("Timer1 runs with no level");
        if (GameRunning == 1 && Timer1Interval == 0)
            return fail("Timer1 is stopped in play");
    }
    if ((Command5.caption == "Continue") != (GameRunning == 2)) {
        return fail("Command5 reads \"Continue\" exactly while paused");
    }
    if (PauseLabel.shown != (GameRunning == 2)) {
        return fail("PauseLabel shows exactly while paused");
    }
    return true;
}

}  // namespace engine
