// The fish panel's static side: a fish's attribute totals, the lines and stars that show them,
// and the tank's capacity line and purchase prompt.
#include "Game/menu/DlgAfterSelectFish.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/SpellRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <string>

namespace {

// Every row of the threshold table has this many steps, so a level runs from 0 to 10.
constexpr int kFishAttrLevels = 10;
// Each attribute's bar thresholds; defense has none.
constexpr int kFishAttrThresholds[4][kFishAttrLevels] = {
    {1000, 1050, 1150, 1300, 1500, 1700, 2200, 3000, 5200, 8000},
    {800, 850, 900, 950, 1000, 1100, 1200, 1600, 2200, 3500},
    {100, 105, 110, 120, 130, 140, 150, 200, 250, 300},
    {100, 105, 110, 120, 130, 140, 150, 200, 250, 300},
};
// In the attribute order used by all the arrays here: hp, speed, endurance, anger, defense.
const char* const kFishAttrBarNames[DlgAfterSelectFish::kAttributes] = {"bghp", "bgSpeed", "bgEndurance", "bgAnger",
                                                                       "bgDefense"};
constexpr int kFishAttrBarClips = 5;
constexpr int kFishCapacityMaxText = 66;
constexpr int kFishCapacityPriceText = 63;
constexpr int kFishPremiumMoney = 3;

// The race's base value of an enhancement kind (speed, endurance, anger, hp).
int FishRaceBase(const PlayerCreateInfo& info, int kind)
{
    // Indexed by enhancement kind, which is a different order from the panel's attributes. The
    // columns are not consecutive: hp, kind 3, is read from column 6. A kind outside 0 to 3 has no
    // base value and gives 0.
    static constexpr int kColumn[4] = {2, 3, 4, 6};
    return kind >= 0 && kind < 4 ? int(info.c10_20[kColumn[kind]]) : 0;
}

// Every attribute's effect of one skill, added to both sums.
void AddFishSkill(const SpellPrototype& skill, int (&flat)[DlgAfterSelectFish::kAttributes],
                  int (&second)[DlgAfterSelectFish::kAttributes])
{
    for (int i = 0; i < DlgAfterSelectFish::kAttributes; ++i) {
        // Reset for each attribute, so one attribute's second value cannot carry over into the
        // next.
        int effect = 0;
        flat[i] += SpellEffectMgr::GetSkillProperty(ATTRIBUTES(DlgAfterSelectFish::propertyType[0][i]), skill, &effect);
        second[i] += effect;
    }
}

// Fetches the skill that the marriage grants. False means that there is no marriage or no such
// skill, and then the caller must not use the prototype.
bool FishMarriageSkill(SpellPrototype& out)
{
    const CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    if (!marriage || !(marriage->m_state & CMarriageMgr::kMarried))
        return false;
    return CMarriageMgr::GetMarriageSkillProto(marriage->GetMarriageSkillId(), out);
}

} // namespace

bool g_bShowFishDance = false;

// One column per attribute, and one row per source of a value: the ids asked of a skill, the
// enhancement kinds, the avatar states, and the unit fields that hold the enhancement of a visited
// tank's fish. The columns must stay in the same order in every row, since GetFishTotalAttribute
// reads them with one index.
const int DlgAfterSelectFish::propertyType[4][kAttributes] = {
    {1, 26, 27, 28, 0},
    {TRAIN_ATTR_HP, TRAIN_ATTR_SPEED, TRAIN_ATTR_ENDURANCE, TRAIN_ATTR_ANGER, TRAIN_ATTR_SPEED},
    {1, 12, 13, 14, 0},
    {88, 85, 86, 87, 0},
};
const int DlgAfterSelectFish::s_labelIds[kAttributes] = {1484, 1495, 1496, 1360, -1};

// The first record of the fish decides, even when its value list is too short for the kind; that
// case gives 0, as do an unknown fish, a negative kind and a missing game.
int GetStrengthenAddAttribute(unsigned fish, TRAIN_ATTR kind)
{
    Game* game = Game::getInstance();
    if (!game || kind < 0)
        return 0;
    for (const Game::st_strengthen_info& info : game->m_vecStrengthenInfo) {
        if (info.characterId != fish)
            continue;
        return size_t(kind) < info.values.size() ? int32_t(info.values[size_t(kind)]) : 0;
    }
    return 0;
}

void DlgAfterSelectFish::GetSkillExtended(int (&flat)[kAttributes], int (&second)[kAttributes])
{
    // Cleared before the returns below, so the callers can add the sums without checking whether a
    // skill applied.
    for (int i = 0; i < kAttributes; ++i)
        flat[i] = second[i] = 0;
    const Game* game = Game::getInstance();
    // The marriage is the player's own, so its skill must not raise the fish in someone else's
    // tank.
    if (game && game->m_bVisitingOtherAquarium)
        return;
    SpellPrototype skill;
    if (FishMarriageSkill(skill))
        AddFishSkill(skill, flat, second);
    // The bag's items add nothing: no column of an item row names the spells they would carry.
}

// Adds up skill, enhancement, avatar state and race base for each attribute. All totals are zeroed
// first and stay 0 when the fish has no unit or its race has no table row, so a caller cannot tell
// a missing fish from one without values.
void DlgAfterSelectFish::GetFishTotalAttribute(unsigned fish, int (&total)[kAttributes])
{
    for (int& t : total)
        t = 0;
    auto* unit = dynamic_cast<Player*>(ObjectMgr::FindUnit(Aquarium::kFishKind | fish));
    if (!unit)
        return;
    // Brings the avatar state up to date before it is read in the sum below.
    unit->UpdateAvatarState();
    CharacterRace race;
    CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
    if (!races || !races->GetEntry(int(unit->GetUInt32Value(5)), &race))
        return;
    Game* game = Game::getInstance();
    PlayerCreateInfo base;
    if (game)
        game->GetCreateInfoItem(race.id, base);
    int flat[kAttributes], second[kAttributes];
    GetSkillExtended(flat, second);
    const bool visiting = game && game->m_bVisitingOtherAquarium;
    for (int i = 0; i < kAttributes; ++i) {
        const int kind = propertyType[1][i];
        // The strengthen list covers the player's own fish, so for a visited tank the bonus is
        // read from the unit's fields instead.
        const int bonus = visiting ? unit->GetInt32Value(size_t(propertyType[3][i]))
                             : GetStrengthenAddAttribute(fish, TRAIN_ATTR(kind));
        // Signed 32-bit sums, wrapping as the totals always did.
        const uint32_t sum = uint32_t(flat[i]) + uint32_t(bonus) +
                             uint32_t(unit->GetAvatarState(unsigned(propertyType[2][i]))) +
                             uint32_t(FishRaceBase(base, kind));
        // The unsigned addition avoids signed overflow, which is undefined, and still handles
        // negative parts: 1000 plus a bonus of -50 comes back as 950.
        total[i] = int32_t(sum);
    }
}

void DlgAfterSelectFish::GetFishStrengthAttribute(unsigned fish, int (&bonus)[kAttributes])
{
    bonus[0] = GetStrengthenAddAttribute(fish, TRAIN_ATTR_HP);
    bonus[1] = GetStrengthenAddAttribute(fish, TRAIN_ATTR_SPEED);
    bonus[2] = GetStrengthenAddAttribute(fish, TRAIN_ATTR_ENDURANCE);
    bonus[3] = GetStrengthenAddAttribute(fish, TRAIN_ATTR_ANGER);
    bonus[4] = 0;
}

// Counts the thresholds that the value reaches, each one inclusive. For hp, 999 gives 0, 1000
// gives 1 and 1200 gives 3 (1000, 1050 and 1150); 8000 or more gives 10. Defense and any index out
// of range give 0.
int DlgAfterSelectFish::AttributeLevel(int index, int value)
{
    if (index < 0 || index >= 4)
        return 0;
    int level = 0;
    for (int threshold : kFishAttrThresholds[index])
        level += threshold <= value ? 1 : 0;
    return level;
}

// Writes the value and draws its level on five bar clips worth two levels each. An hp of 1200 is
// level 3: the first clip is shown on frame 0 as full, the second on frame 1 as half, and the rest
// are hidden. Without a menu the text is set directly on the clip.
void DlgAfterSelectFish::SetFishAttri(BaseMenu* menu, fplayer::character* line, int value, int index)
{
    if (!line)
        return;
    if (fplayer::character* number = RoradeVO::Find("txthp", line)) {
        const std::string text = DlgBase::GetNumTxtWest(value);
        if (menu)
            menu->SetSWFText(number, text.c_str(), eng::video::SColor(0));
        else
            RoradeVO::SetText(number, text.c_str(), false);
    }
    const int level = AttributeLevel(index, value);
    const char* bar = kFishAttrBarNames[index >= 0 && index < 4 ? index : 4];
    for (int k = 1; k <= kFishAttrBarClips; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", bar, k);
        fplayer::character* clip = RoradeVO::Find(name, line);
        // The clips are numbered without gaps, so the first one missing ends the bar.
        if (!clip)
            break;
        clip->m_visible = level >= 2 * k - 1;
        if (clip->m_visible)
            StopClipOnFrame(clip, level >= 2 * k ? 0 : 1);
    }
}

// Each star takes two halves. For 5 halves the first two stars stop on frame 1, the third, with
// one half left, on frame 0, and the others on frame 2. A missing star still uses up its two
// halves, so those after it keep their meaning.
void DlgAfterSelectFish::ShowStar(BaseMenu*, fplayer::character* root, int halves)
{
    int left = halves;
    for (int k = 1; k <= kStars; ++k, left -= 2) {
        const std::string name = NumberedName("bgstargroup.bgstar%02d", k);
        fplayer::character* star = root ? RoradeVO::Find(name.c_str(), root) : nullptr;
        if (!star)
            continue;
        star->m_visible = true;
        StopClipOnFrame(star, left >= 2 ? 1 : left == 1 ? 0 : 2);
    }
}

void DlgAfterSelectFish::SetCapacityNumber(BaseMenu* menu, fplayer::character* clip)
{
    fplayer::character* field = clip ? RoradeVO::Find("bgnumber.txtnumber", clip) : nullptr;
    Aquarium* tank = Aquarium::s_instance.get();
    Game* game = Game::getInstance();
    if (!menu || !field || !tank || !game)
        return;
    const int count = tank->GetFishNum(false);
    const int capacity = game->m_aquariumCapacity;
    std::string shown = DlgBase::GetNumTxtWest(count);
    // A full tank counts as red already, for example 20 of 20. The literals are split because a
    // hex escape takes every hex digit that follows: "\x12f" would swallow the f of "font".
    if (count >= capacity)
        shown = "\x12" "font color='#ff0000'" "\x13" + shown + "\x12" "/font" "\x13";
    const std::string text = shown + "/" + DlgBase::GetNumTxtWest(capacity);
    menu->SetSWFText(field, text.c_str(), eng::video::SColor(0));
}

// Takes ownership of the callback: it is deleted here when no extension is offered, and otherwise
// passed on with the offer. The caller must not use or delete it afterwards.
void DlgAfterSelectFish::ExtendCapacity(CallbackFuncBase* onConfirm)
{
    Game* game = Game::getInstance();
    if (!game || game->m_aquariumCapacity >= g_aquarium_capacity_max_num) {
        delete onConfirm;
        sessionui::ShowNotice(MenuText(kFishCapacityMaxText));
        return;
    }
    // The first extension has its own price, recognised by the capacity still being at its initial
    // value.
    const int price =
        game->m_aquariumCapacity == aquarium_init_capacity ? first_add_capacity_moneyNum : add_capacity_moneyNum;
    const std::string priceText = GetMoneyTextOrAvatarName(kFishPremiumMoney, price).c_str();
    // The order of the values matters: the price fills the text's first place and the added
    // capacity its second.
    const std::string text =
        FillText(MenuText(kFishCapacityPriceText), {priceText, add_capacity_addCap});
    sessionui::ShowOffer(text, onConfirm);
}
