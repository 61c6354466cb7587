#include "Game/game/entities/Actors/GameUnit.h"

#include "Game/game/Game.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "base/thread/Logger.h"


GameUnit::GameUnit(int kind) : Unit(kind)
{
    SetPlayGround(ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr);
}

GameUnit::~GameUnit()
{
    if (m_pPlayGround) {
        m_pPlayGround->RemoveUnit(this);
        m_pPlayGround->Detach(this);
    }
}

void GameUnit::Init()
{
    Unit::Init();
    if (m_pPlayGround)
        m_pPlayGround->AddUnit(this);
}

void GameUnit::SetPlayGround(PlayGround* ground)
{
    if (ground == m_pPlayGround)
        return;
    if (m_pPlayGround) {
        m_pPlayGround->RemoveUnit(this);
        m_pPlayGround->Detach(this);
    }
    m_pPlayGround = ground;
    if (ground)
        ground->Attach(this);
}

void GameUnit::SetSafeStatusRing(int status)
{
    if (status == m_safeRingStatus)
        return;
    m_safeRingStatus = status;
    m_safeRingState = status < 0 ? 0 : (status == 0 ? 1 : 2);
    ShowSafeStatusRing(true);
}

void GameUnit::ShowSafeStatusRing(bool show)
{
    m_safeRingShown = show;
    for (int i = 0; i < 3; ++i)
        if (m_safeRingModels[i])
            m_safeRingModels[i]->SetVisible(show && i == m_safeRingState);
}

int GameUnit::CreateEffectOnUnit(const char* file, const char*)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || !file)
        return -1;
    const int handle = effects->CreateEffectInstance(file);
    if (handle < 0)
        return -1;
    effects->SetPosition(handle, GetPosition());
    effects->SetVisible(handle, true);
    effects->SetDestroyWhenFinish(handle, true);
    return handle;
}

bool GameUnit::CastsShadow() const
{
    if (!Unit::CastsShadow() || m_gone || m_bFakeDeathCinematic)
        return false;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    return mode < 31 || mode > 33;
}

bool GameUnit::NeedSmooth(const eng::core::vector3d<float>&, const eng::core::vector3d<float>&) const
{
    // The on-screen projection of a unit in a match needs the camera, which units do not reach yet.
    return m_pModel != nullptr;
}

void GameUnit::SetFocus()
{
    m_bFocus = true;
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->SetFocusUnit(this);
}
