#pragma once

// ToggleHourglass: flips the mouse pointer between the hourglass and the default pointer and lets
// pending window events run (paints, timers), so the windows stay drawn during slow work. Callers
// use it in pairs around the work. Input events wait until the work is done, so a click cannot
// start a second command in the middle of the first.
void ToggleHourglass();

// The default pointer again, however many hourglasses are pending. Error handlers use it, as an
// error can leave a pair half done.
void HourglassOff();

bool isHourglass();

// While one lives, ToggleHourglass switches the pointer only and lets no events run, so that the
// windows paint what the work changed once, when it returns to the event loop, rather than a
// half-done state at each switch. A record's Update holds one: its work is short, and painting
// both record windows in the middle of it cost more than the work itself.
class PaintOnceAfterwards {
public:
    PaintOnceAfterwards();
    ~PaintOnceAfterwards();
    PaintOnceAfterwards(const PaintOnceAfterwards&) = delete;
    PaintOnceAfterwards& operator=(const PaintOnceAfterwards&) = delete;
};
