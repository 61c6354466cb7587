// What the server says of game items on a unit: its sprint factor, the title it shows, the eyes
// of a unit an item hit.
#include "Game/game/entities/Actors/GameUnit.h"

#include "Game/data/CreatureRows.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"

namespace {

// Column 6: 2 for an aura that lasts until the server ends it.
constexpr uint32_t kAuraEffectKind = 2;

} // namespace

void GameUnit::SetSprintValue(float value, bool fromItem)
{
    Hero* hero = ObjectMgr::FindHero();
    const bool isHero = hero && hero == this;
    if (value != m_sprint) {
        if (fromItem && value <= 1 && SprintItemIsAura())
            CreateGameItemEffect(1, 5, true);
        if (fromItem && value > 1 && isHero) {
            hero->m_speedUpRunning = true;
            m_sprintOn = true;
            m_sprinting = true;
            hero->StartSpeedUp();
        }
        ShowTrailsForSprint(value);
        m_sprint = value;
    }
    if (m_sprint <= 1 && isHero) {
        m_sprintOn = false;
        m_sprinting = false;
        hero->m_speedUpRunning = false;
        hero->FinishSpeedUp(true);
    }
}

void GameUnit::DisplayTitle(std::string& text)
{
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->StartSysInfoText(text.c_str(), eng::video::SColor(0xFF00FFFF), 0);
}

void GameUnit::SetExpressionOnHitByItem(int item)
{
    const NPCPrototype* row = ItemRow(item);
    if (!row)
        return;
    const int expression = 4 + int(row->flags & 1);
    SetUpdateStatus(expression, row->c6_9[0] != kAuraEffectKind);
    SetCurExpression(expression, false);
}

void GameUnit::UnSetExpressionOnHitByItem(int)
{
    if (!GetUpdateStatus(5))
        SetCurExpression(0, false);
}
