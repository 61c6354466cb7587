// The follow camera of the focus unit: the scene's camera tracks the unit's head at a distance
// that grows with the unit, and a unit given the camera turns to face away from it.
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/game/entities/EntityCamera.h"

namespace {
EntityCamera* FollowCamera()
{
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return scene ? scene->GetActiveCamera() : nullptr;
}
} // namespace

void Unit::UpdateFollowCameraTarget()
{
    EntityCamera* camera = FollowCamera();
    if (!camera)
        return;
    camera->SetTargetCam(CTargetParam(), 0);
    camera->SetTargetCamActor(this, "Bip01_Head", nullptr, 1);
    camera->Update(1);
}

GameUnit::FollowCameraFigures GameUnit::FollowCameraFor(float scale, int mode, bool ipad)
{
    FollowCameraFigures figures{ipad ? _camDistDefaultIpad + _camDistScaleUnitIpad * scale
                                     : _camDistDefault + _camDistScaleUnit * scale,
                                camAngle};
    if (auto angle = _camAngleModeMap.find(uint32_t(mode)); angle != _camAngleModeMap.end())
        figures.angle = angle->second;
    if (auto distance = _camDistanceModeMap.find(uint32_t(mode)); distance != _camDistanceModeMap.end())
        figures.distance = distance->second;
    if ((mode >= 12 && mode <= 15) || mode == 18)
        figures.distance = camDist + scale * 3.1f;
    return figures;
}

void GameUnit::UpdateFollowCamera()
{
    EntityCamera* camera = m_bFocus ? FollowCamera() : nullptr;
    if (!camera)
        return;
    const FollowCameraFigures figures =
        FollowCameraFor(m_scaleCurrent, Game::getInstance()->GetGameModeID(), IsDevice_iPad());
    camera->SetTargetCamDist(figures.distance);
    camera->SetTargetCamVerticalAngle(360.0f - figures.angle);
}

void GameUnit::ResetCameraAngle()
{
    vec3 facing(0, 0, 1);
    EntityCamera* camera = FollowCamera();
    // In the two-goal modes a fish beyond the camera faces back towards it.
    const int mode = Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
    if (camera && IsKind(KIND_PLAYER) && mode >= 31 && mode <= 33 && GetPosition().Z > camera->GetPosition().Z)
        facing = vec3(0, 0, -1);
    SetDirection(facing, 0);
    m_physics.direction = facing;
    m_physics.yaw = DPhysicsInfo::YawOf(facing);
    m_physics.pitch = DPhysicsInfo::PitchOf(facing);
    m_forceGroundUpdate = true;
    UpdatePosition(16);
    UpdateFollowCameraTarget();
    UpdateModel(0);
}
