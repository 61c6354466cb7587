/*
 * Owns the players that the waiting room displays and prepares each for display when it is added.
 * Every player sits in a ViewFish that deletes it when its entry goes, so removing or clearing
 * entries destroys the players. Lookups compare the player's current GUID and scan the list in
 * order.
 */
#include "Game/menu/WaitingRoomViewModel.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/entities/Actors/Player.h"

#include <algorithm>

ViewFish::ViewFish(Player* player) : m_player(player) {}

ViewFish::~ViewFish()
{
    // Null after Release, and deleting null does nothing; that is how an entry can be dropped
    // while its player lives on.
    delete m_player;
}

unsigned long long ViewFish::GetId() const
{
    return m_player ? m_player->GetGUID() : 0;
}

void WaitingRoomViewModel::AddViewFish(Player* player, bool load)
{
    if (!player)
        return;
    player->SetUnitSpeed(kIdleSpeed);
    // A player handed in again is moved to the end, not destroyed while it is being added.
    auto held = std::find_if(m_fish.begin(), m_fish.end(), [player](const auto& f) { return f->GetPlayer() == player; });
    // Release must come before erase, because erasing the entry would delete the very player being
    // added. The other branch destroys a different player that has the same GUID.
    if (held != m_fish.end()) {
        (*held)->Release();
        m_fish.erase(held);
    } else {
        RemoveViewFish(player->GetGUID());
    }
    auto entry = std::make_unique<ViewFish>(player);
    if (load)
        player->LoadModelsAndAnimations();
    // The player may still hang under a node of a scene, so it is detached before the view keeps
    // it.
    if (player->m_parent)
        player->m_parent->DetachChild(player);
    player->SetScale({kViewScale, kViewScale, kViewScale});
    m_fish.push_back(std::move(entry));
    if (CGameSession* session = CGameSession::s_instance.get())
        session->RefreshRoom();
}

void WaitingRoomViewModel::RemoveViewFish(unsigned long long id)
{
    auto it = std::find_if(m_fish.begin(), m_fish.end(), [id](const auto& f) { return f->GetId() == id; });
    if (it != m_fish.end())
        m_fish.erase(it);
}

Player* WaitingRoomViewModel::GetViewFish(unsigned long long id) const
{
    for (const auto& f : m_fish)
        if (f->GetId() == id)
            return f->GetPlayer();
    return nullptr;
}

Model* WaitingRoomViewModel::GetViewModel(unsigned long long id) const
{
    Player* player = GetViewFish(id);
    return player ? player->GetModel() : nullptr;
}

void WaitingRoomViewModel::ResetRotation()
{
    for (const auto& f : m_fish)
        if (Model* model = f->GetPlayer()->GetModel())
            model->SetRotation(eng::core::quaternion(0, 0, 0, 1));
}

void WaitingRoomViewModel::UpdateViewFish(int dt)
{
    for (const auto& f : m_fish)
        if (ExpressionStateManager* expressions = f->GetPlayer()->GetExpressionMgr())
            expressions->UpdateWaitingRoomExpression(dt);
}

void WaitingRoomViewModel::Clear()
{
    m_fish.clear();
}
