// Game items from the wire: sprint changes, pick-ups, item effects starting and ending, hits on
// protected units, aura hints, thrown items reaching a unit and energy changes.
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/TuitionParser.h"
#include "Game/strings/MenuText.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <iterator>
#include <string>

// Text and outline colours of the hit-kind texts (kinds 0 to 2).
const uint32_t g_clrUp[3] = {0xFFFFFFFF, 0xFFFCFF00, 0xFF0DF6FF};
// Read with the same index as g_clrUp, but DrawHitKindText checks only the size of g_clrUp, so
// both arrays must keep the same length.
const uint32_t g_clrUnder[3] = {0xFF0000FF, 0xFF9F9F9F, 0xFF0000FF};

void DrawHitKindText(const Unit& unit, const std::string& text, float rise, int hitKind)
{
    // Tested first because the kind indexes both colour arrays: 0 to 2 pass, while -1 or 3 is
    // logged and dropped.
    if (hitKind < 0 || hitKind >= int(std::size(g_clrUp))) {
        LOG_W("hit kind %d has no colours, its text is not shown", hitKind);
        return;
    }
    FontMgr* fonts = FontMgr::s_instance.get();
    eng::core::vector2d<float> at;
    // A position that cannot be projected to the screen has no place for the text, so nothing is
    // drawn.
    if (!fonts || !Get2DPointFrom3DPosition(unit.GetPosition(), at))
        return;
    // Subtracting moves the text up: a unit at screen height 400 with a rise of 130 gets its text
    // at 270.
    fonts->autoDraw2dText(text.c_str(), {at.X, at.Y - rise, 0}, eng::video::SColor(g_clrUp[hitKind]), 24, 1.0f, 1,
                          FontMgr::FONT_TTF, FONT_STYLE_OUTLINE, eng::video::SColor(g_clrUnder[hitKind]), true, 0);
}

namespace {

// Item ids index the units' 256-entry item tables: anything else is dropped before use.
bool ItemIdUsable(uint32_t item, uint16_t code)
{
    // The id is compared unsigned, so no negative index can slip through; the first one dropped is
    // kGameItems itself.
    if (item < uint32_t(GameUnit::kGameItems))
        return true;
    LOG_W("game packet %u: item id %u out of range, dropped", unsigned(code), item);
    return false;
}

GameUnit* ItemsDrawnGameUnit(uint64_t guid)
{
    // An unknown guid and a unit of another class both give null, so one check by the caller
    // covers both.
    return dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid));
}

// A game unit either registry knows (the hero may be only drawn).
GameUnit* ItemsKnownGameUnit(uint64_t guid)
{
    // The upper 32 bits of a guid carry its kind: for 0x0000000500000012 the value tested is 5.
    // Guids of other kinds are turned away before any lookup.
    if (!IsKindOf(uint32_t(guid >> 32), KIND_UNIT))
        return nullptr;
    // The server-side registry comes first and the drawn units are the fallback.
    Unit* unit = ObjectServer::FindUnit(guid);
    return dynamic_cast<GameUnit*>(unit ? unit : ObjectMgr::FindUnit(guid));
}

bool ItemsIsGameUnit(uint64_t guid)
{
    return IsKindOf(uint32_t(guid >> 32), KIND_UNIT);
}

bool ItemsIsPlayer(uint64_t guid)
{
    return IsKindOf(uint32_t(guid >> 32), KIND_PLAYER);
}

uint64_t ItemsFocusGuid()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // Without an object manager the result is 0, so callers must not take a guid of 0 as a match.
    return objects ? objects->GetFocusHeroGuid() : 0;
}

uint64_t ItemsHeroGuid()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetHeroGuid() : 0;
}

int ItemsModeId()
{
    // Without a game the mode is 0, which is in none of the mode lists tested below.
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

// The unit's sound of a sound state, at its position.
void ItemsStateSound(Unit& unit, int state)
{
    unit.Play3DSfx(int(unit.GetSoundIDByState(state)));
}

// Items 9 and 63 hit without a title, a sound or a defence.
bool IsQuietItem(uint32_t item)
{
    return item == 9 || item == 63;
}

// Items whose hits the item-battle modes mark with a floating text.
bool MarksHitKind(uint32_t item)
{
    static const uint32_t kMarked[] = {29, 30, 31, 32, 33, 35, 36, 41, 48, 50, 51,
                                       52, 53, 54, 69, 70, 72, 83, 85, 88, 89, 90};
    return std::find(std::begin(kMarked), std::end(kMarked), item) != std::end(kMarked);
}

// The thrower's view of its hit: the tutorial's count, the title, its sound and the hit-kind text.
void ThrowerSeesHit(uint64_t hitGuid, uint32_t item, uint64_t throwerGuid, uint32_t hitKind)
{
    if (TuitionParser* parser = TuitionParser::s_instance.get()) {
        // The tutorial is told of every hit, quiet items included; only the title and the sound
        // are held back for those.
        parser->m_itemHitType = int(item);
        parser->UseItemHitTargetSuc(int(item));
    }
    if (!IsQuietItem(item)) {
        if (Hero* hero = ObjectMgr::FindHero()) {
            std::string title = MenuText(456);
            hero->DisplayTitle(title);
        }
        // The sound comes from the thrower's own position, so the thrower must be a player that is
        // currently drawn.
        if (Unit* thrower = ItemsIsPlayer(throwerGuid) ? ObjectMgr::FindUnit(throwerGuid) : nullptr)
            ItemsStateSound(*thrower, 3);
    }
    const int mode = ItemsModeId();
    // All three conditions are needed. In mode 21, item 29 with kind 1 shows text 901; kind 0, or
    // the same hit in another mode, shows none.
    if ((mode != 21 && mode != 22) || !MarksHitKind(item) || (hitKind != 1 && hitKind != 2))
        return;
    if (Unit* hit = ObjectMgr::FindUnit(hitGuid))
        DrawHitKindText(*hit, MenuText(hitKind == 1 ? 901 : 900), 130.0f, int(hitKind));
}

// The hit player's own view: a defence (or, for big fish in the eating modes, a bite) against
// a harmful thrown item, else only the hit sound.
void HitPlayerSeesHit(GameUnit& hit, uint32_t item)
{
    // Units that are not players, and players in fake death, show no reaction.
    if (!ItemsIsPlayer(hit.GetGUID()) || hit.IsInFakeDeath())
        return;
    PlayGround* ground = MatchPlayGround();
    const NPCPrototype* row = nullptr;
    // The list is indexed by item id and may be shorter than the id range or hold empty rows;
    // either way the row stays null and only the sound plays.
    if (ground && item < ground->m_itemList.size())
        row = ground->m_itemList[item];
    // Of the four masked bits only 0x4 may be set: flags 0x14 pass, 0x104 do not. The first c6_9
    // value must be 1 as well, or the hit ends with its sound.
    if (!row || (row->flags & 0x30C) != 4 || row->c6_9[0] != 1) {
        ItemsStateSound(hit, 3);
        return;
    }
    const int mode = ItemsModeId();
    // Below level 5, or in other modes, the same hit is answered with the defence animation.
    if ((mode == 27 || mode == 28 || mode == 30 || mode == 36) && hit.GetLevel() >= 5) {
        CSoundUtility::PlaySoundItem(CSoundUtility::GetSoundItemByName("sound/sfxgameeat.wav", nullptr), nullptr, 0,
                                     true, 1.0f);
        hit.SetPrimAnm("eat");
    } else {
        ItemsStateSound(hit, 3);
        hit.SetPrimAnm("defense");
    }
    // Needed after either animation was set above; the sound-only path has already returned.
    hit.UpdateAnim(0);
}

} // namespace

void CGameSession::HandleSprintChange(INetPacket& p)
{
    uint64_t guid = 0;
    float value = 0;
    uint8_t fromItem = 0;
    // Fields must be read in the packet's order, and each variable's type decides how much is
    // taken, so neither can change alone.
    p >> guid >> value >> fromItem;
    // Looks in both registries, so a unit that is not drawn yet still gets its new value.
    if (GameUnit* unit = ItemsKnownGameUnit(guid))
        unit->SetSprintValue(value, fromItem != 0);
}

void CGameSession::HandleGetNewItem(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t item = 0;
    p >> guid >> item;
    if (!ItemIdUsable(item, p.GetOpcode()))
        return;
    Hero* hero = ObjectMgr::FindHero();
    // The item display follows the hero in focus, while the tutorial below follows the player's
    // own hero; the two guids are compared separately.
    if (hero && guid == ItemsFocusGuid()) {
        hero->DisplayGetItemInfo(int(item));
        if (item == 34)
            ui::Match().BombRainTipShown();
    }
    // The zero check matters because ItemsHeroGuid gives 0 without an object manager, and a packet
    // guid of 0 would then match.
    if (guid == ItemsHeroGuid() && guid != 0 && ui::Match().TutorialShown()) {
        if (TuitionParser* parser = TuitionParser::s_instance.get()) {
            parser->AddGetItemNum(int(item), 1);
            parser->m_gotItemType = int(item);
        }
    }
}

void CGameSession::HandleDestroyItem(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t item = 0;
    uint8_t byExpiry = 0;
    p >> guid >> item >> byExpiry;
    if (!ItemIdUsable(item, p.GetOpcode()))
        return;
    if (GameUnit* unit = ItemsDrawnGameUnit(guid)) {
        // The effect's end and the expression put on by the hit are separate, so both have to be
        // undone.
        unit->HandleDestroyItem(int(item), byExpiry != 0);
        unit->UnSetExpressionOnHitByItem(int(item));
    }
}

void CGameSession::HandleTriggerGameItemEffect(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t effect = 0;
    p >> guid >> effect;
    // Effect ids share the item id range, so the same check guards them.
    if (!ItemIdUsable(effect, p.GetOpcode()))
        return;
    GameUnit* unit = ItemsDrawnGameUnit(guid);
    if (!unit) {
        // Known but not drawn yet: the effect waits for the model.
        if (auto* known = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(guid)))
            known->AddUsingGameItemAfterLoadModel(int(effect));
        return;
    }
    bool apply = true;
    // Effects 64 and 65 are applied in any state. Others are dropped in fake death and in a
    // cinematic, except during a fake teleport, where all but effect 9 go through. So 12 works in
    // a fake teleport, 9 does not, and 64 works even in fake death.
    if (effect != 64 && effect != 65) {
        if (unit->IsInFakeDeath())
            apply = false;
        else if (unit->IsCinematic())
            apply = unit->m_fakeTeleportCinematic && effect != 9;
    }
    if (apply)
        unit->HandleTriggerGameItemEffect(int(effect), true);
}

void CGameSession::HandleHitUnbeatableUnit(INetPacket& p)
{
    uint64_t guid = 0, other = 0;
    uint32_t item = 0;
    p >> guid >> item >> other;
    if (!ItemIdUsable(item, p.GetOpcode()))
        return;
    GameUnit* unit = ItemsDrawnGameUnit(guid);
    if (!unit)
        return;
    // These two steps are for every item; only item 7 goes on to the tutorial and the sound.
    unit->HandleHitNegativeUnit(int(item));
    unit->SetExpressionOnHitByItem(int(item));
    if (item != 7)
        return;
    if (TuitionParser* parser = TuitionParser::s_instance.get()) {
        parser->m_itemHitType = 7;
        parser->UseItemHitTargetSuc(7);
    }
    Hero* hero = ObjectMgr::FindHero();
    const uint64_t heroGuid = ItemsHeroGuid();
    // The sound plays when the hero is either of the two units named in the packet. A hero guid of
    // 0 is excluded, so empty guids cannot match.
    if (hero && heroGuid != 0 && (other == heroGuid || guid == heroGuid))
        ItemsStateSound(*hero, 3);
}

void CGameSession::HandleAuraHint(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t aura = 0;
    p >> guid >> aura;
    if (!ItemsIsGameUnit(guid))
        return;
    if (GameUnit* unit = ItemsDrawnGameUnit(guid))
        unit->StartAuraHint(int(aura));
}

void CGameSession::HandleHitBullet(INetPacket& p)
{
    uint64_t hitGuid = 0, throwerGuid = 0;
    uint32_t item = 0, hitKind = 0;
    p >> hitGuid >> item >> throwerGuid;
    // The last two fields are optional and read by what remains: with 4 bytes left only the hit
    // kind is present, with 8 the bullet follows. A missing hit kind stays 0, which shows no text.
    if (p.Remaining() >= 4)
        p >> hitKind;
    if (p.Remaining() >= 4) {
        uint32_t bullet = 0;
        p >> bullet;
        // Done before the hero check, so the bullet disappears even when there is no hero to show
        // the hit for.
        if (ObjectMgr* objects = ObjectMgr::s_instance.get())
            objects->CheckRemoveGameItemBullet(bullet);
    }
    if (!ObjectMgr::FindHero())
        return;
    const uint64_t focus = ItemsFocusGuid();
    // A hit kind of 3 or more is turned into 0, so the hit still counts but shows no floating
    // text.
    if (throwerGuid == focus && hitGuid != 0)
        ThrowerSeesHit(hitGuid, item, throwerGuid, hitKind < 3 ? hitKind : 0);
    // Not an alternative to the thrower's view: a focus hero hit by its own item gets both.
    if (hitGuid == focus && !IsQuietItem(item))
        if (GameUnit* hit = ItemsDrawnGameUnit(hitGuid))
            HitPlayerSeesHit(*hit, item);
}

void CGameSession::HandleModifyEnergy(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t energy = 0;
    p >> guid >> energy;
    if (GameUnit* unit = ItemsKnownGameUnit(guid)) {
        // Set with every packet, even when the value stays the same. Both energy fields get the
        // same number, so they cannot drift apart here.
        unit->m_energyChanged = true;
        unit->m_energy = unit->m_energyF = float(energy);
    }
}
