#pragma once
// Positions of texts wider than their boxes, scrolling them left frame by frame; the dialogs draw
// and clip the texts themselves and ask for the position each frame.
#include "base/thread/Singleton.h"

#include <array>

class RollTextMgr : public Singleton<RollTextMgr> {
public:
    static constexpr int kSlots = 32;
    static constexpr int kPause = 3000;
    static constexpr int kLastSerial = 16383;
    static constexpr int kRunning = 1 << 14;
    static constexpr int kInUse = 1 << 16;
    static constexpr int kPauseMode = 1 << 17;

    struct RollSlot {
        float originX = 0;
        float boxRight = 0;
        float textWidth = 0;
        int elapsed = 0;
        float x = 0;
        int flags = 0;
    };

    RollTextMgr() = default;
    virtual ~RollTextMgr() = default;

    // Handle (serial | slot << 16), or -1 when every slot rolls.
    int StartRollText(float x, float boxWidth, float textWidth, bool pauseMode, bool centre);
    bool GetXPosValue(int& handle, float& x);
    void StopRollText(int& handle);
    void Update(int dtMs);

private:
    RollSlot* Live(int handle);
    static void Step(RollSlot& slot, int dt, float step);

    int rollSerial = 0;
    std::array<RollSlot, kSlots> slots{};
};
