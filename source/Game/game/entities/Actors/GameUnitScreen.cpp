// Where a unit shows on the screen for the overlay's edge marks: its projection, held inside the
// screen by a margin, with the angle of the edge it was pushed to.
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "eng/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

eng::core::vector2d<float> GameUnit::GetScreenPos(float margin, float& angle) const
{
    angle = 0;
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    eng::scene::ICameraSceneNode* camera = scene ? scene->GetActiveCameraSceneNode() : nullptr;
    if (!camera)
        return {0, 0};
    const eng::core::CMatrix4<float> m = camera->getProjectionMatrix() * camera->getViewMatrix();
    const vec3 p = GetPosition();
    // A point behind the camera projects mirrored; w of at least 1 keeps it on its side of the view.
    const float w = std::max(p.X * m[3] + p.Y * m[7] + p.Z * m[11] + m[15], 1.0f);
    float x = (p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12]) / w;
    float y = (p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13]) / w;
    const float extent = std::max(std::fabs(x), std::fabs(y));
    if (extent > 1) {
        x /= extent;
        y /= extent;
    }
    const eng::core::rect<int>& vp = scene->GetViewPort();
    const float edge = float(int(scaling_X * margin));
    eng::core::vector2d<float> out(float(vp.UpperLeftCorner.X) + (x + 1) * 0.5f * float(vp.getWidth()),
                                   float(vp.UpperLeftCorner.Y) + (1 - y) * 0.5f * float(vp.getHeight()));
    if (out.X < edge) {
        out.X = edge;
        angle = 270;
    } else if (out.X > float(SCREEN_WIDTH) - edge - 2) {
        out.X = float(SCREEN_WIDTH) - edge - 2;
        angle = 90;
    }
    if (out.Y > float(SCREEN_HEIGHT) - 2 - edge) {
        out.Y = float(SCREEN_HEIGHT) - 2 - edge;
        angle = 0;
    } else if (out.Y < edge) {
        out.Y = edge;
        angle = 180;
    }
    return out;
}

bool GameUnit::ProjectsInsideScreen(bool& known) const
{
    known = false;
    const SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    if (!scene || !scene->GetActiveCameraSceneNode())
        return false;
    known = true;
    eng::core::vector2d<float> at;
    if (!Get2DPointFrom3DPosition(*scene, GetPosition(), at))
        return false;
    return at.X >= 0 && at.Y >= 0 && at.X <= float(SCREEN_WIDTH) && at.Y <= float(SCREEN_HEIGHT);
}
