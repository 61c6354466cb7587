// The floating numbers of the combat log over a unit, and the bite a number between two fish shows.
#include "Game/app/UIColors.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/thread/System.h"

#include <cstring>
#include <string>

namespace {
constexpr uint32_t kCombatLogShifted = 0x8000;
constexpr const char* kCombatLogHpSymbol = "\x12img src='texture/2d/symbol/hp.png'/\x13";
constexpr size_t kCombatLogDrawnChars = 1024;

bool CombatLogTypeIn(int32_t type, std::initializer_list<uint32_t> plain)
{
    const uint32_t t = uint32_t(type) & ~kCombatLogShifted;
    for (uint32_t p : plain)
        if (t == p)
            return true;
    return false;
}

int CombatLogTeamOf(uint64_t guid)
{
    const auto* unit = dynamic_cast<const GameUnit*>(ObjectServer::FindUnit(guid));
    return unit ? unit->GetTeamId() : -1;
}

// The fish with the higher level bites the other, when neither is kept from it.
void ShowCombatLogBite(GameUnit& source, GameUnit& target, const Unit* focus)
{
    if (source.GetLevel() <= target.GetLevel() || (focus != &source && focus != &target))
        return;
    if (!source.CanEat() || target.IsProtected() || target.m_inFakeTeleport || target.IsInFakeDeath())
        return;
    if (!source.m_primPlaying)
        source.SetPrimAnm("eat");
    if (!target.m_primPlaying)
        target.SetPrimAnm("defense");
    target.CreateEffectOnUnit("Effects/didiver/player/eat_blood.beff", nullptr);
    const eng::core::vector3d<float> at = target.GetPosition();
    if (const unsigned bitten = target.GetSoundIDByState(0); bitten > 0)
        CSoundUtility::PlaySoundItem(bitten, &at, 0, false, 1.0f);
    target.StartBittenHint();
}

float CombatLogRise(const Unit& unit)
{
    if (!unit.IsKind(KIND_PLAYER))
        return 60.0f + float(int(System::Randf(0, 40)));
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    return (mode == 27 || mode == 28 || mode == 30 || mode == 36) ? 120.0f : 80.0f;
}
} // namespace

void Unit::HandleCombatLogString(CombatLog* log)
{
    log->displayState = 0;
    const std::string text = CombatNumberText(uint32_t(log->logType), log->value, log->text);
    std::strncpy(log->text, text.c_str(), sizeof(log->text) - 1);
    log->text[sizeof(log->text) - 1] = '\0';
}

void Unit::DisplayCombatLog(CombatLog* log, bool flag)
{
    ++m_combatLogsShown;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (!log || !mgr)
        return;
    const Unit* focus = mgr->GetFocusHero();
    const uint64_t focusGuid = focus ? focus->GetGUID() : 0;
    const bool ours = (focusGuid && log->thirdGuid == focusGuid) || (focus && (focus == this || focusGuid == log->sourceGuid)) ||
                      CombatLogTeamOf(log->targetGuid) == mgr->GetFocusHeroTeamId();
    if (!ours)
        return;
    HandleCombatLogString(log);
    if (log->value == 0)
        return;
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    eng::core::vector2d<float> point;
    if (!scene || !Get2DPointFrom3DPosition(*scene, GetPosition() + GetNamePlateOffset(), point))
        return;
    const uint32_t outline = CombatLogTypeIn(log->logType, {14, 16, 19}) ? 0xFF2FF808u : flag ? 0xFF00FFFFu : 0xFFFFFFFFu;
    auto* source = dynamic_cast<GameUnit*>(mgr->GetUnit(log->sourceGuid));
    auto* target = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(log->targetGuid));
    if (source && target && source->IsKind(KIND_UNIT) && target->IsKind(KIND_UNIT))
        ShowCombatLogBite(*source, *target, focus);
    std::string text = std::string(log->text) + kCombatLogHpSymbol;
    if (text.size() > kCombatLogDrawnChars)
        text.resize(kCombatLogDrawnChars);
    if (uint32_t(log->logType) & kCombatLogShifted)
        point.X -= 50;
    point.Y -= CombatLogRise(*this);
    if (point.Y <= 40)
        point.Y = System::Randf(40, 70);
    point.X += System::Randf(0, 10);
    const bool friendly = CombatLogTeamOf(log->targetGuid) == mgr->GetFocusHeroTeamId();
    const eng::video::SColor colour = log->value > 0 ? FontClr[1] : friendly ? FontClr[4] : FontClr[2];
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->autoDraw2dText(text.c_str(), {point.X, point.Y, 0}, colour, 26, 1.0f, log->displayState == 1 ? 3 : 8,
                              FontMgr::FONT_TTF, FONT_STYLE_SHADOW, eng::video::SColor(outline), false, 0);
}
