#pragma once
// Steps of the runs that tap the home tank's decorations: where a decoration is drawn, whether it
// shows, and a tap on a point of the tank.
#include "EndToEndRun.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"

#include <cstdint>

namespace homedecorations {

// The lobby's trophy screen.
constexpr unsigned kTrophyScreenSlot = 62;

inline int KindOf(const GameUnit* unit)
{
    return unit && unit->GetProto() ? int(unit->GetProto()->id) : 0;
}

inline bool Shown(const GameUnit* unit)
{
    return unit && unit->GetModel() && unit->GetModel()->IsVisible();
}

// Where a decoration's body is drawn, `lift` units above its foot: in screen pixels, and in the
// points the window's touches use.
inline bool ScreenPointOf(const GameUnit* unit, float lift, eng::core::vector2d<float>& pixels, float& x, float& y)
{
    Game* game = Game::s_instance.get();
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    if (!unit || !scene || !Get2DPointFrom3DPosition(*scene, unit->GetPosition() + eng::core::vector3d<float>(0, lift, 0), pixels))
        return false;
    x = pixels.X / Screen_Scale;
    y = pixels.Y / Screen_Scale;
    return true;
}

// A tap on a point of the tank: the finger lifts two frames after the press; a tap the tank did
// not take (a server wait holds touches back) may be made again 40 frames on.
struct TankTap {
    uint64_t pressed = 0;
    float x = 0, y = 0;
    int taps = 0;

    // Lifts the finger on time; true while a new press may come.
    bool Step(uint64_t frame)
    {
        if (pressed && frame == pressed + 2)
            testkit::EndToEndRun::Touch(false, x, y);
        else if (pressed && frame > pressed + 40)
            pressed = 0;
        return pressed == 0;
    }
    void Press(uint64_t frame, float atX, float atY)
    {
        pressed = frame;
        x = atX;
        y = atY;
        ++taps;
        testkit::EndToEndRun::Touch(true, x, y);
    }
};

} // namespace homedecorations
