// The follow camera of the focus unit: the scene's camera tracks the unit's head.
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/game/entities/EntityCamera.h"

void Unit::UpdateFollowCameraTarget()
{
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    camera->SetTargetCam(CTargetParam(), 0);
    camera->SetTargetCamActor(this, "Bip01_Head", nullptr, 1);
    camera->Update(1);
}
