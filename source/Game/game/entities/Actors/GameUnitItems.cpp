// Game items acting on a unit: the item's effects in its six slots, the aura bits and the flags
// they sum to, the per-item behaviours on trigger and destroy, the local hit report (2397) and
// the pick-up and combo texts.
#include "Game/game/entities/Actors/GameUnit.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/SoundRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>
#include <iterator>
#include <initializer_list>
#include <string>

namespace {

// Applies game items to a unit and takes them off again. A trigger looks up the item's row, sets
// its aura bit, sums the held auras into state flags, creates effects and then runs the per-item
// behaviour; HandleDestroyItem undoes this. The m_aura state fields are derived from m_auraFlags,
// so a changed bit needs a call to UpdateGameUnitFlagByAuraFlag afterwards. Lasting effects are
// kept by handle in m_itemEffects, while one-shots end by themselves. A temporary body borrows the
// saved body's extra models until UnbindLogicalExModels hands them back.
constexpr uint32_t kItemTextColour = 0xFF00FFFF;
// Column 6 kinds and column 44 flags.
constexpr uint32_t kItemAura = 2;
constexpr uint32_t kItemOneShot = 0;
constexpr uint32_t kItemNegative = 0x1;
constexpr uint32_t kItemQuiet = 0x4000;
// Column 52 bits the aura summary reads.
constexpr uint32_t kAuraFrozen = 0x80000;
constexpr uint32_t kAuraNoEat = 0x100000;
constexpr uint32_t kAuraProtect = 0x200000;
constexpr uint32_t kAuraUnbeatable = 0x400000;
constexpr uint32_t kAuraHold = 0x800000;

bool ItemIn(int item, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), item) != set.end();
}

int ItemsGameMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool ItemsBigFishMode(int mode)
{
    return ItemIn(mode, {27, 28, 30, 36});
}

// Without a font manager or a text the handle is left alone, so the caller keeps its earlier one.
void DrawItemText(const char* text, int& handle)
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts || !text)
        return;
    handle = fonts->autoDraw2dText(text, {float(SCREEN_WIDTH) * 0.5f, float(SCREEN_HEIGHT) * 0.2f, 0},
                                   eng::video::SColor(kItemTextColour), 18, 0.75f, 3, FontMgr::FONT(1), FONT_STYLE(1),
                                   eng::video::SColor(0xFF000000), true, 0);
}

void ItemSysInfo(const std::string& text, int delayMs)
{
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->StartSysInfoText(text.c_str(), eng::video::SColor(kItemTextColour), delayMs);
}

// The last combo score text, replaced by the next.
int s_scoreTextHandle = 0;

// The text of a special item the player used, by the game item it triggers (0 none).
int SpecialItemTextId(int item)
{
    if (ItemIn(item, {11, 62}))
        return 442;
    if (ItemIn(item, {43, 60}))
        return 1046;
    return item == 56 ? 1049 : item == 57 ? 1048 : 0;
}

} // namespace

// Negative items on this list get past the unbeatable and immortal test in
// SendTriggerGameItemEffect. A gone or dying unit is still stopped by the test after it.
bool GameUnit::ItemReachesProtected(int item)
{
    return ItemIn(item, {29, 30, 31, 32, 33, 35, 36, 41, 48, 50, 51, 52, 53, 54, 69, 70, 72, 83, 85, 88, 89, 90});
}

// Null can mean an index out of range (logged), no playground, a list shorter than kGameItems or
// an empty entry, so callers must test for it. A row that is not null also proves that the index
// fits m_itemEffects.
const NPCPrototype* GameUnit::ItemRow(int item)
{
    if (item < 0 || item >= kGameItems) {
        LOG_W("game item %d outside 0..%d ignored", item, kGameItems - 1);
        return nullptr;
    }
    const PlayGround* ground = MatchPlayGround();
    if (!ground || size_t(item) >= ground->m_itemList.size())
        return nullptr;
    return ground->m_itemList[size_t(item)];
}

const SoundSolution* GameUnit::ItemSound(int item)
{
    const PlayGround* ground = MatchPlayGround();
    if (!ground || item < 0 || size_t(item) >= ground->m_itemSoundList.size())
        return nullptr;
    return ground->m_itemSoundList[size_t(item)];
}

// Either source is enough: the frozen bit summed from the auras or the unit's own state flag. The
// hold bit in m_auraHold[1] does not count as frozen.
bool GameUnit::IsFrozen() const
{
    return m_auraHold[0] || HasOneOfFlag(UNIT_STATE_FLAGS, 0x4);
}

void GameUnit::EndHeroSpeedUp()
{
    if (!IsLocalHero())
        return;
    if (Hero* hero = dynamic_cast<Hero*>(this))
        hero->EndSpeedUp();
}

// The columns from 68 on hold six node names followed by six effect files, so slot 1 reads entry 1
// for the node and entry 7 for the file. With once set, the effect is destroyed when it finishes
// and its handle is merely returned; otherwise the handle is kept in m_itemEffects and has to be
// released. A result of -1 means nothing was created, also when the slot's lasting effect is still
// alive.
int GameUnit::CreateGameItemEffect(int item, int slot, bool once)
{
    const NPCPrototype* row = ItemRow(item);
    EffectManager* effects = EffectManager::s_instance.get();
    if (!row || !effects || slot < 0 || slot >= kItemEffectSlots)
        return -1;
    if (once && m_pModel && m_culled)
        return -1;
    const std::string& file = row->c68_79[6 + slot];
    int& kept = m_itemEffects[item][slot];
    if (file.empty() || (kept >= 0 && effects->IsAlive(kept)))
        return -1;
    const std::string& nodeName = row->c68_79[slot];
    eng::scene::ISceneNode* node = nullptr;
    if (m_pModel)
        node = nodeName.empty() ? m_pModel->GetRootNode() : m_pModel->FindNamedNode(nodeName);
    // A lasting effect needs its named node, so a missing node cancels it. A one-shot goes on and
    // plays at the unit's position instead.
    if (!once && !nodeName.empty() && !node)
        return -1;
    const int handle = effects->CreateEffectInstance(file.c_str());
    if (handle < 0)
        return -1;
    effects->SetVisible(handle, true);
    effects->SetDestroyWhenFinish(handle, once);
    if (!once)
        kept = handle;
    // Effects in slots 2 and 3 are placed in the world at the unit's scale and do not follow the
    // body. A node is found only through m_pModel, so the model is set inside this branch.
    if (node && slot != 2 && slot != 3) {
        effects->AttachToNode(handle, node);
        m_pModel->AttachEffect(handle);
    } else {
        effects->SetScale(handle, m_appliedScale);
        effects->SetPosition(handle, GetPosition());
    }
    return handle;
}

// The slot is cleared even when the effect manager is gone, so a stale handle is not destroyed a
// second time.
void GameUnit::ReleaseItemEffect(int item, int slot)
{
    if (item < 0 || item >= kGameItems || slot < 0 || slot >= kItemEffectSlots)
        return;
    int& handle = m_itemEffects[item][slot];
    if (handle >= 0)
        if (EffectManager* effects = EffectManager::s_instance.get())
            effects->DestoryEffectInstance(handle);
    handle = -1;
}

void GameUnit::ReleaseAllItemEffects()
{
    for (int item = 0; item < kGameItems; ++item)
        for (int slot = 0; slot < kItemEffectSlots; ++slot)
            if (m_itemEffects[item][slot] >= 0)
                ReleaseItemEffect(item, slot);
}

// Serves both sides: HandleTriggerGameItemEffect also calls it for an aura without the negative
// bit.
void GameUnit::HandleHitNegativeUnit(int item)
{
    ReleaseItemEffect(item, 4);
    CreateGameItemEffect(item, 4, true);
}

void GameUnit::DestroyItemUsingEffects(int item)
{
    ReleaseItemEffect(item, 0);
}

// Rebuilds the flags from nothing, so after one aura is removed a state stays on while another
// held aura carries its bit. m_expressionLocked follows just the lowest-numbered held aura that
// has a row. Without an item list the old flags stay as they are.
void GameUnit::UpdateGameUnitFlagByAuraFlag()
{
    const PlayGround* ground = MatchPlayGround();
    if (!ground || ground->m_itemList.empty())
        return;
    uint32_t bits = 0;
    bool locked = false, lockTaken = false;
    const size_t items = std::min(ground->m_itemList.size(), m_auraFlags.size());
    for (size_t i = 0; i < items; ++i) {
        const NPCPrototype* row = ground->m_itemList[i];
        if (!row || !m_auraFlags.test(i))
            continue;
        bits |= row->c45_60[52 - 45];
        if (!lockTaken) {
            locked = (row->flags & kItemNegative) != 0;
            lockTaken = true;
        }
    }
    m_auraHold[0] = (bits & kAuraFrozen) != 0;
    m_auraNoEat = (bits & kAuraNoEat) != 0;
    m_auraProtect = (bits & kAuraProtect) != 0;
    m_auraUnbeatable = (bits & kAuraUnbeatable) != 0;
    m_auraHold[1] = (bits & kAuraHold) != 0;
    m_expressionLocked = locked;
    // A top-level big fish shakes off the transformation that would hold it.
    if ((m_auraHold[0] || m_auraHold[1]) && IsKind(KIND_PLAYER) && HasEffect(50) &&
        ItemsBigFishMode(ItemsGameMode()) && m_level >= kTopLevel) {
        // The bit has to go before the second call. The rebuild then drops what aura 50
        // contributed, and HasEffect(50) must be false by then or the calls would not end.
        removeAuraFlag(50);
        UpdateGameUnitFlagByAuraFlag();
    }
}

void GameUnit::RemoveGameItemAura(int item)
{
    removeAuraFlag(item);
    UpdateGameUnitFlagByAuraFlag();
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (item != 34 || !mgr || const_cast<ObjectMgr*>(mgr)->GetFocusHero() != this)
        return;
    ui::Hud().PlayBombRainTip(false);
}

// States run from 0 to 13 and a sound id of zero means silence. A trigger uses state 0, an expiry
// 3 and another ending 4.
void GameUnit::PlayItemSound(int item, int state)
{
    const SoundSolution* sound = ItemSound(item);
    if (sound && state >= 0 && state < 14 && sound->sounds[state] != 0)
        Play3DSfx(int(sound->sounds[state]));
}

// The aura bit and its sum come before TriggerItemBehaviour, because branches there ask IsFrozen.
// The HUD is told of the item even when it has no row. The applied argument matters just to the
// big fish reactions further down the chain.
void GameUnit::HandleTriggerGameItemEffect(int item, bool applied)
{
    if (!MatchPlayGround())
        return;
    ui::Hud().ItemTriggered(item);
    const NPCPrototype* row = ItemRow(item);
    if (!row)
        return;
    const bool negative = (row->flags & kItemNegative) != 0;
    int text = 0;
    if (!(row->flags & kItemQuiet)) {
        PlayItemSound(item, 0);
        text = FinishSpecialItemUse(item);
    }
    if (row->c6_9[0] == kItemAura) {
        addAuraFlag(item);
        UpdateGameUnitFlagByAuraFlag();
        // Released first, since CreateGameItemEffect refuses a slot whose effect is still alive; a
        // repeated trigger thus starts the aura's effect anew.
        ReleaseItemEffect(item, 1);
        CreateGameItemEffect(item, 1, false);
        // A negative aura gets this effect further down, together with the other negative items,
        // so it is left out here to play once.
        if (!negative)
            HandleHitNegativeUnit(item);
    } else if (row->c6_9[0] == kItemOneShot && !negative) {
        EffectManager* effects = EffectManager::s_instance.get();
        const int shot = m_itemEffects[item][0];
        if (!(effects && shot >= 0 && effects->IsAlive(shot))) {
            ReleaseItemEffect(item, 4);
            CreateGameItemEffect(item, 0, true);
        }
    }
    // In the big fish modes a unit that is gone or at the top level gets neither the expression
    // nor the tip text.
    if (!(ItemsBigFishMode(ItemsGameMode()) && (m_level >= kTopLevel || m_gone)))
        SetFreezeModeTipOperation(item);
    if (negative)
        HandleHitNegativeUnit(item);
    TriggerItemBehaviour(item, *row, applied);
    if (text)
        DrawItemText(CStringManager::GetString(text), m_itemInfoText);
}

int GameUnit::FinishSpecialItemUse(int item)
{
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (!game || !mgr || const_cast<ObjectMgr*>(mgr)->GetFocusHero() != this)
        return 0;
    const GameRoomUser* user = game->GetCurUser();
    _st_use_special_item& use = game->m_specialItem;
    if (!user || user->m_selectedSpecialItem == 0 || !use.isDuringCD() || !use.hasRequestedUse())
        return 0;
    // The request is closed before the row is checked, so it is used up even when a different item
    // triggered and no text results.
    use.finishRequestUse();
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    const ItemPrototype* proto = table ? table->GetEntry(uint32_t(user->m_selectedSpecialItem)) : nullptr;
    // Column 9 of a special item's row names the game item it triggers.
    if (!proto || proto->subKind != 0 || proto->kind != 9 || int(proto->c4_13[5]) != item)
        return 0;
    return SpecialItemTextId(item);
}

// An expiry picks effect slot 5 and sound 3, another ending slot 3 and sound 4. The aura is
// removed first, so the behaviour below runs with flags that no longer include this item.
void GameUnit::HandleDestroyItem(int item, bool byExpiry)
{
    const NPCPrototype* row = ItemRow(item);
    if (!row)
        return;
    RemoveGameItemAura(item);
    if (row->c6_9[0] == kItemAura) {
        ReleaseItemEffect(item, 1);
        CreateGameItemEffect(item, byExpiry ? 5 : 3, true);
    }
    DestroyItemBehaviour(item, *row);
    if (MatchPlayGround())
        PlayItemSound(item, byExpiry ? 3 : 4);
}

void GameUnit::TriggerItemBehaviour(int item, const NPCPrototype& row, bool applied)
{
    // These items leave early and so also skip the frozen check that closes the chain.
    if (ItemIn(item, {0, 21, 64}))
        return;
    if (item == 1) {
        m_sprintOn = true;
    } else if (ItemIn(item, {4, 38, 44, 72, 92})) {
        ApplyInk(true);
    } else if (ItemIn(item, {5, 17, 23, 37, 45, 69, 71, 84, 89})) {
        EndHeroSpeedUp();
    } else if (item == 7 || item == 16) {
        // A gone unit in its dying show keeps its body, and a row without a model file changes
        // nothing. For item 16 the trails are swapped before the body.
        if (!(m_gone && m_bFakeDeathCinematic) && !row.c81_82[0].empty()) {
            if (item == 16)
                SwapTrails("Effects/didiver/player/ghost_swim.beff", "Effects/didiver/item/ghost_spup.beff");
            ChangeModelBegin(row.c81_82[0].c_str());
        }
    } else if (item == 11 || item == 62) {
        // The bonus is not added here: UpdateEnergy picks it up for the hero and caps the sum at
        // the level's maximum.
        m_energyBonusPending = true;
        m_energyBonus = int(row.c41);
    } else if (ItemIn(item, {14, 15, 73, 76})) {
        if (IsLocalHero())
            m_speedLevel = 0;
    } else if (item == 42) {
        const ObjectMgr* mgr = ObjectMgr::s_instance.get();
        if (mgr && const_cast<ObjectMgr*>(mgr)->GetFocusHero() == this)
            DrawItemText(CStringManager::GetString(1047), m_itemInfoText);
    } else if (item == 43 || item == 60) {
        ShowInvisibleLook(true);
    } else if (item == 50) {
        const ObjectMgr* mgr = ObjectMgr::s_instance.get();
        const bool focus = mgr && const_cast<ObjectMgr*>(mgr)->GetFocusHero() == this;
        if (applied && ItemsBigFishMode(ItemsGameMode()) && focus && m_level <= 4)
            ItemSysInfo(MenuText(1161), _play_transform_delay);
        EndHeroSpeedUp();
    } else if (ItemIn(item, {51, 52, 53, 54, 70})) {
        ReactToBigFishItem(applied);
    } else if (IsFrozen()) {
        // An item without a branch of its own still ends the hero's speed-up if the unit is
        // frozen. The aura sum is already up to date at this point.
        EndHeroSpeedUp();
    }
}

void GameUnit::DestroyItemBehaviour(int item, const NPCPrototype& row)
{
    if (item == 1) {
        m_sprintOn = false;
    } else if (ItemIn(item, {4, 38, 44, 72, 92})) {
        ApplyInk(false);
    } else if (item == 7 || item == 16) {
        // The same test as on trigger: during the dying show neither the trails nor the body are
        // put back from here.
        if (m_gone && m_bFakeDeathCinematic)
            return;
        if (item == 16)
            SwapTrails("Effects/didiver/player/swim.beff", "Effects/didiver/item/speed_up.beff");
        ChangeModelEnd();
    } else if (ItemIn(item, {14, 15, 73, 76})) {
        if (IsLocalHero())
            m_speedLevel = 8;
    } else if (item == 43 || item == 60) {
        ShowInvisibleLook(false);
    }
    (void)row;
}

// Ink covers the screen for the local hero, and for an observer when the inked unit is the focus
// hero.
bool GameUnit::InkShowsOnScreen() const
{
    if (IsLocalHero())
        return true;
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    return g_bObserverMode && mgr && const_cast<ObjectMgr*>(mgr)->GetFocusHero() == this;
}

// Paints the shown and the saved body alike, so a change of body under ink keeps the look. An
// m_tint of 0 also holds the danger and bitten hints still. A frozen unit takes no ink and merely
// has its speed-up ended.
void GameUnit::ApplyInk(bool on)
{
    if (on && IsFrozen()) {
        EndHeroSpeedUp();
        return;
    }
    m_tint = on ? 0 : 255;
    for (Model* model : {m_pModel, m_savedModel}) {
        if (!model)
            continue;
        // The alpha is carried through the repaint, so a see-through unit stays as see-through as
        // it was.
        const eng::u32 alpha = model->m_fadeColor.getAlpha();
        if (on) {
            model->SwitchTechnique(TECH_ALPHA);
            model->SetFadeColor(eng::video::SColor(0, 0, 0, alpha));
        } else {
            model->SetFadeColor(eng::video::SColor(255, 255, 255, alpha));
            model->SwitchTechnique(alpha < 255 ? TECH_ALPHA : TECH_0);
        }
    }
    if (!InkShowsOnScreen())
        return;
    // Set just for the unit whose ink is on the screen; SetChatBubbleText refuses new text while
    // it is on.
    m_inkOn = on;
    ui::Hud().InkChanged(on);
}

// Gives the look at once and without regard to distance. While the unit's invisibility flags are
// set, UpdateInvisibility then refreshes the alpha and brings in the distance for opponents.
void GameUnit::ShowInvisibleLook(bool on)
{
    if (!m_pModel)
        return;
    float alpha = 1.0f;
    if (on) {
        const ObjectMgr* mgr = ObjectMgr::s_instance.get();
        const Player* focus = mgr ? const_cast<ObjectMgr*>(mgr)->GetFocusHero() : nullptr;
        int value = _invisible_alpha_value_far;
        if (focus == this)
            value = _invisible_alpha_value_near;
        else if (focus && focus->GetTeamId() == GetTeamId())
            value = _invisible_alpha_value_tm;
        // The settings count in tenths: 3 gives 0.3 and an alpha byte of 76.
        alpha = float(value) * 0.1f;
    }
    const int a = std::clamp(int(alpha * 255.0f), 0, 255);
    m_pModel->m_alphaFactor = alpha;
    m_pModel->SwitchTechnique(a == 255 ? TECH_MC : TECH_ALPHA);
    eng::video::SColor colour = m_pModel->m_fadeColor;
    colour.setAlpha(eng::u32(a));
    m_pModel->SetFadeColor(colour);
    if (auto* player = dynamic_cast<Player*>(this))
        player->ShowPlayerAuraEffect(!on);
}

// The local call from SendTriggerGameItemEffect passes applied as false and so plays nothing here.
// The focus hero is left out; another player in a big fish mode plays the eating animation at the
// top level and the defending one below it.
void GameUnit::ReactToBigFishItem(bool applied)
{
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const bool focus = mgr && const_cast<ObjectMgr*>(mgr)->GetFocusHero() == this;
    if (!applied || !IsKind(KIND_PLAYER) || focus || !ItemsBigFishMode(ItemsGameMode()))
        return;
    const bool top = m_level >= kTopLevel;
    SetPrimAnm(top ? "eat" : "defense");
    if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
        sounds->Play2D(top ? "sound/sfxgameeat.wav" : "sound/sfxbuyfailed.wav", 0, false, 2, 0, false);
    UpdateAnim(0);
}

void GameUnit::SwapTrails(const char* swim, const char* sprint)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    for (auto [handle, file] : {std::pair<int*, const char*>{&m_swimEffect, swim}, {&m_speedUpEffect, sprint}}) {
        if (*handle < 0 || !effects->IsAlive(*handle))
            continue;
        // Parent and visibility have to be read before the old effect is destroyed, because the
        // new one takes them over.
        eng::scene::ISceneNode* parent = effects->GetParentNode(*handle);
        const bool shown = effects->IsVisible(*handle);
        effects->DestoryEffectInstance(*handle);
        *handle = effects->CreateEffectInstance(file);
        if (*handle < 0)
            continue;
        effects->SetScale(*handle, m_appliedScale);
        effects->SetVisible(*handle, shown);
        if (parent)
            effects->AttachToNode(*handle, parent);
    }
}

void GameUnit::SetFreezeModeTipOperation(int item)
{
    SetExpressionOnHitByItem(item);
    Hero* hero = ObjectMgr::FindHero();
    if (item == 16 && hero != this) {
        ItemSysInfo(FillText(CStringManager::GetString(302), {m_name}, 256), 0);
        return;
    }
    if (item != 17 || !hero || GetTeamId() != hero->GetTeamId())
        return;
    const PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    // One teammate besides the hero without aura 17 is enough to hold the text back. The hero's
    // own state is not looked at.
    for (const GameUnit* unit : ground->m_unitList)
        if (unit && unit != hero && unit->GetTeamId() == hero->GetTeamId() && !unit->HasEffect(17))
            return;
    ItemSysInfo(MenuText(306), 0);
}

// A parameter of 0 sends the packet alone. Another value first plays the trigger locally, with
// applied false, and then reports it; in that case a gone or dying unit sends nothing, and a
// protected one sends no negative item unless ItemReachesProtected lists it.
void GameUnit::SendTriggerGameItemEffect(int item, uint64_t source, int timing, int parameter, int power)
{
    const NPCPrototype* row = ItemRow(item);
    const bool negative = row && (row->flags & kItemNegative) != 0;
    const bool outOfPlay = m_gone || m_bFakeDeathCinematic;
    if (negative && parameter != 0) {
        const bool canReact = !m_auraUnbeatable && !m_immortal && !outOfPlay;
        if (!canReact && !ItemReachesProtected(item))
            return;
    }
    if (parameter != 0) {
        if (outOfPlay)
            return;
        HandleTriggerGameItemEffect(item, false);
        CreateItemByEffect(item);
    }
    SendTriggerPacket(item, source, timing, parameter, power);
}

void GameUnit::DisplayGetItemInfo(int item)
{
    if (!ui::Hud().ItemTipsShown())
        return;
    const std::string text = ItemInfoText(item);
    if (text.empty())
        return;
    FontMgr* fonts = FontMgr::s_instance.get();
    if (fonts && m_itemInfoText)
        fonts->ForceRemoveAutoText(m_itemInfoText);
    DrawItemText(text.c_str(), m_itemInfoText);
}

// Items 19 and 20 fill a number into their string, and the rest take the first table entry that
// lists them. An item found nowhere gives an empty text, which DisplayGetItemInfo takes as nothing
// to show.
std::string GameUnit::ItemInfoText(int item)
{
    static const struct {
        std::initializer_list<int> items;
        int string;
    } kTexts[] = {
        {{5, 17, 23, 37, 45}, 436}, {{3, 22, 46}, 437}, {{9}, 438},   {{4, 38, 44, 92}, 439}, {{13}, 440},
        {{7}, 441},                 {{11}, 442},        {{24, 55}, 432}, {{21}, 445},        {{25}, 433},
        {{26}, 434},                {{39}, 935},        {{40}, 936},  {{42}, 1045},         {{43, 60}, 1046},
        {{64, 65}, 1814},
    };
    std::string text;
    if (item == 19) {
        text = FillText(CStringManager::GetString(435), {_free_lotto_cost}, 128);
    } else if (item == 20) {
        const NPCPrototype* row = ItemRow(20);
        // Only whole thousands of column 12 reach the text: 15000 and 15999 both give 15, and a
        // missing row gives 0.
        text = FillText(CStringManager::GetString(432), {int(row ? row->c12 / 1000 : 0)}, 128);
    } else {
        for (const auto& entry : kTexts)
            if (ItemIn(item, entry.items)) {
                text = MenuText(entry.string);
                break;
            }
    }
    if (text.size() > 127)
        text.resize(127);
    return text;
}

// A combo of 1 or more goes out as one system line and leaves the score text alone: a score of 200
// with a bonus of 50 ends in +200+50. Without a combo the bonus is not shown, and the new score
// replaces the last one on the screen.
void GameUnit::DisplayGetComboBreakScore(int combo, int score, int bonus)
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts)
        return;
    if (combo >= 1) {
        ItemSysInfo(std::to_string(combo) + " " + MenuText(457) + " +" + std::to_string(score) + "+" +
                        std::to_string(bonus),
                    0);
        return;
    }
    // A plain score of 1 shows nothing, while 0 is drawn as 0 and a loss brings its own minus
    // sign.
    if (score == 1)
        return;
    const std::string text = (score > 0 ? "+" : "") + std::to_string(score);
    if (s_scoreTextHandle)
        fonts->ForceRemoveAutoText(s_scoreTextHandle);
    const int mode = ItemsGameMode();
    eng::core::vector3d<float> at(float(SCREEN_WIDTH) * 0.5f, float(SCREEN_HEIGHT) * 0.7f, 0);
    using eng::video::SColor;
    if (mode == 18) {
        s_scoreTextHandle = fonts->autoDraw2dText(text.c_str(), at, SColor(0xFFFFFFFF), 26, 1.5f, 12, FontMgr::FONT(1),
                                                  FONT_STYLE(1), SColor(0xFF0000FF), true, 0);
    } else if (ItemsBigFishMode(mode) && m_level > 4) {
        // This branch is tested before the mode 36 placement below, so a unit above level 4 in
        // mode 36 is drawn here.
        at.Y = float(SCREEN_HEIGHT) * 0.2f;
        s_scoreTextHandle = fonts->autoDraw2dText(text.c_str(), at, SColor(0xFFFFFFFF), 24, 0.75f, 2, FontMgr::FONT(1),
                                                  FONT_STYLE(1), SColor(0xFF0000FF), true, 0);
    } else {
        if (mode == 36) {
            at.X = float(SCREEN_WIDTH) * 0.32f;
            at.Y = float(SCREEN_HEIGHT) * 0.07f + 12.0f;
        }
        s_scoreTextHandle = fonts->autoDraw2dText(text.c_str(), at, SColor(kItemTextColour), 24, 0.75f, 3,
                                                  FontMgr::FONT(1), FONT_STYLE(1), SColor(0xFF000000), true, 0);
    }
}

// ---- extra models bound to a temporary model ----

namespace {
// The node of `model` that an extra model of `slot` hangs on: its dummy, or the root.
eng::scene::ISceneNode* BoundExModelNode(Model& model, int slot)
{
    eng::scene::ISceneNode* root = model.GetRootNode();
    // The result is null when the model has no root node at all.
    eng::scene::ISceneNode* dummy = root ? root->getSceneNodeFromUID(CAvatarModel::m_modelExNode[slot]) : nullptr;
    return dummy ? dummy : root;
}
} // namespace

void GameUnit::UpdateModel(int dt)
{
    SubstanceObject::UpdateModel(dt);
    UpdateLogicalBindingExModels(dt);
}

// While a temporary body is shown, the extra models still belong to the saved avatar but hang on
// the shown model's nodes. m_boundExModels records which ones were moved, so the reparenting is
// done once and not on every update.
void GameUnit::UpdateLogicalBindingExModels(int)
{
    if (!m_pModel)
        return;
    auto* saved = dynamic_cast<CAvatarModel*>(m_savedModel);
    auto* shown = dynamic_cast<CAvatarModel*>(m_pModel);
    // Only a unit whose own body is an avatar has extra models to keep.
    if (m_savedModel ? !saved : !shown)
        return;
    for (size_t i = 0; i < std::size(CAvatarModel::LogicalBindingItemTypes); ++i) {
        const int slot = CAvatarModel::GetExModelIndex(CAvatarModel::LogicalBindingItemTypes[i], false);
        Model* extra = nullptr;
        if (saved) {
            extra = saved->GetExModel(slot);
            if (extra && !m_boundExModels[i]) {
                extra->AddToParentNode(BoundExModelNode(*m_pModel, slot));
                m_boundExModels[i] = true;
            }
        } else {
            extra = shown->GetExModel(slot);
        }
        // Visibility follows the shown body, so the blink of an immortal unit takes its extra
        // models along.
        if (extra)
            extra->SetVisible(m_pModel->IsVisible());
    }
}

// Has to run while m_savedModel is still set. Without it the marks are cleared, but the extra
// models stay on the temporary body's nodes.
void GameUnit::UnbindLogicalExModels()
{
    auto* saved = dynamic_cast<CAvatarModel*>(m_savedModel);
    for (size_t i = 0; i < std::size(CAvatarModel::LogicalBindingItemTypes); ++i) {
        if (!m_boundExModels[i])
            continue;
        m_boundExModels[i] = false;
        const int slot = CAvatarModel::GetExModelIndex(CAvatarModel::LogicalBindingItemTypes[i], false);
        if (Model* extra = saved ? saved->GetExModel(slot) : nullptr)
            extra->AddToParentNode(BoundExModelNode(*saved, slot));
    }
}
