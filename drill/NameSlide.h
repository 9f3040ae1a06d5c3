#pragma once

// The note-name panel slides out from behind the staff picture and back,
// 3 px a tick. Pure arithmetic, so the slide runs in a test without a window.
namespace notara::drill {

// The left that both slots share while the panel is closed.
constexpr int pictureCentreLeft(int staffHomeLeft, int nameHomeLeft, int staffWidth)
{
    return staffHomeLeft + (nameHomeLeft - staffHomeLeft - staffWidth) / 2 + staffWidth / 2;
}

struct NameSlideStep {
    int staffLeft;
    int nameLeft;
    bool stop;     // the slots were already at the target: disable the timer
    bool hideName; // closing has ended: the name slot goes out of sight
};

NameSlideStep nameSlideStep(bool shown, int staffLeft, int nameLeft, int staffHomeLeft, int nameHomeLeft,
                            int centreLeft);

} // namespace notara::drill
