/*
 * Passes the frame step to the touch pad.
 */
#include "Game/engine/event/CVisualKeyService.h"

#include "Game/engine/CTouchPad.h"
#include "Game/engine/event/CEventManager.h"

CVisualKeyService::CVisualKeyService(CEventManager* owner) : m_owner(owner), m_enabled(false) {}

void CVisualKeyService::Update(int frameMs)
{
    // The enabled flag plays no part here, so touches still update.
    if (m_owner && m_owner->IsHoldOn())
        CTouchPad::Update(frameMs);
}
