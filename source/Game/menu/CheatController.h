#pragma once
// The hidden developer switch of the world introduction: four touches on screen corners in a
// fixed order turn developer mode on for the rest of the run.
#include "base/thread/Singleton.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>

class CheatController : public Singleton<CheatController> {
public:
    static constexpr int CLICK_REGINE_SIZE = 100;
    static constexpr float RES_WIDTH = 960.0f;
    static constexpr float RES_HEIGHT = 640.0f;
    // Corner indices: 0 top-left, 1 top-right, 2 bottom-left.
    static constexpr int CLICK_ORDER[4] = {2, 2, 0, 0};

    struct Region {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    void Init();
    void OnClick(const RoradeVO::Cursor& cursor);
    bool IsPass() const { return m_passed != 0; }
    void Update(int) {}

    const Region& GetRegion(int i) const { return m_regions[i]; }
    int GetPosition() const { return m_position; }

private:
    bool Inside(int region, const RoradeVO::Cursor& cursor) const;

    int m_position = 0;
    uint8_t m_armed = 0;
    uint8_t m_passed = 0;
    Region m_regions[3];
};
