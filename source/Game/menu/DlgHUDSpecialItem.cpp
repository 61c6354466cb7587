// The special item and the game-mode function (a paid heal) on the HUD: set up at each show,
// used by a click or the hero's controller, and the cool-down both share shown on their buttons.
#include "Game/menu/DlgHUD.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/GameItemIcon.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "Game/strings/MenuText.h"

#include <algorithm>
#include <cmath>

namespace {

// Decides at each show whether the player gets the special item or the paid heal, never both, and
// then runs the chosen button. A press pays or takes one item from the stock, tells the session
// and starts a cool-down held in the game object, not in this dialog. The update methods read that
// cool-down and move the buttons between their ready and cooling frames, while the progress of the
// cooling animation is fed in separately. A dead or missing focus hero overrides the cool-down and
// keeps the buttons locked.
constexpr int kButtonCoolingFrame = 2;
constexpr int kTextHealPrice = 1202;
constexpr const char* kItemIconDir = "ui/icons/item/";
// The health picture inline in a text.
const char* const kHealthMark = "\x12img src='texture/2d/symbol/hp.png'/\x13";
const char* const kSpecialItemUseSound = "sound/sfxmenuplay.wav";

// The PvE modes that offer the paid heal.
bool OffersHeal(int mode)
{
    return hudmodes::In(mode, {8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 23, 25, 26, 27, 28, 29, 30, 32, 33, 38, 39,
                               40, 41});
}

// An unknown item gives an empty name, which DrawSpecialItemIcon takes as nothing to draw.
std::string SpecialItemIcon(uint32_t itemId)
{
    CTableCache<ItemDisplayInfo>* table = DatabaseMgr::GetTable<ItemDisplayInfo>(true, false, false);
    const ItemDisplayInfo* row = table ? table->GetEntry(int(itemId)) : nullptr;
    return row ? row->icon : std::string();
}

_st_use_special_item* SpecialItemState()
{
    Game* game = Game::getInstance();
    return game ? &game->m_specialItem : nullptr;
}

// Having no focus hero counts as down, so the buttons are locked until there is one.
bool FocusHeroDown()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const Player* focus = objects ? objects->GetFocusHero() : nullptr;
    return !focus || focus->IsDead();
}

} // namespace

// Shows at most one of the two buttons. An observer, or a movie without the item button, gets no
// set-up at all, not even for the heal.
void DlgHUD::SetUpSpecialButtons()
{
    if (IsGameObserver() || !m_specialItem)
        return;
    StopClipOnFrame(m_specialItem, 0);
    Game* game = Game::getInstance();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    const int mode = hudmodes::Mode();
    // The HUD can outlive a match: what this one offers is decided afresh, its icon included.
    m_specialItemUsable = m_modeFunctionUsable = false;
    m_specialItemIcon.clear();
    // The game is tested first because the mode is -1 without one and must not reach the index. A
    // mode with special items enabled never falls through to the heal, even when the player has
    // selected nothing or has none left.
    if (game && game->m_mapSpecialItemEnabled[mode]) {
        const int id = user ? user->m_selectedSpecialItem : 0;
        const int count = user ? user->m_selectedSpecialItemCount : 0;
        m_specialItemUsable = game->IsSpecialItemEnable(id) && count >= 1 && id != 0;
        SetClipVisible(m_specialItem, m_specialItemUsable);
        SetClipVisible(m_letters[1], m_specialItemUsable);
        SetText(FindUnder("bgitemnumber.text", m_specialItem), FillText("%d", {count}).c_str());
        if (m_specialItemUsable)
            m_specialItemIcon = SpecialItemIcon(uint32_t(id));
    } else if (OffersHeal(mode) && _call_func_cost_num > 0) {
        m_modeFunctionUsable = true;
        SetClipVisible(m_modeFunction, true);
        SetUpHealText();
    }
}

// Fills in the button's text and icon only. The caller has already made the heal usable, so a
// missing row leaves the button working but without a new text or icon.
void DlgHUD::SetUpHealText()
{
    // The heal is an entry of the match's item list; its value column is what it restores.
    const NPCPrototype* heal = GameUnit::ItemRow(_call_func_use_item);
    if (!heal) {
        LOG_W("the heal's game item %d is not in the match's item list", _call_func_use_item);
        return;
    }
    const std::string gain = FillText("+%d%s", {int(heal->c41), kHealthMark});
    // The coin switch is numbered 2 or 3 for the text but 0 or 1 for IsMoneyEnough, so the two
    // calls cannot share one value.
    const auto price = GetMoneyTextOrAvatarName(_b_call_func_use_coin ? 2 : 3, _call_func_cost_num);
    SetText(m_modeFunction ? FindUnder("text01", m_modeFunction) : nullptr,
            FillText(MenuText(kTextHealPrice), {gain, price.c_str()}).c_str());
    const std::string icon = GameItemIconPath(_call_func_use_item);
    // DrawSpecialItemIcon puts the directory in front again, so it is cut off here:
    // "ui/icons/item/a.png" is kept as "a.png". The path has to begin with that directory, as the
    // cut goes by length alone.
    if (!icon.empty())
        m_specialItemIcon = icon.substr(std::string(kItemIconDir).size());
}

// Returns false when the use is refused, either by the game for the item or for lack of money for
// the heal. The cool-down starts at once, without waiting for an answer to the message sent.
bool DlgHUD::UseSpecialButton()
{
    Game* game = Game::getInstance();
    _st_use_special_item* state = SpecialItemState();
    if (!game || !state || (m_specialItemUsable && !game->IsCanUseSpecialItem()))
        return false;
    if (m_modeFunctionUsable) {
        if (!IsMoneyEnough(_b_call_func_use_coin ? 0 : 1, _call_func_cost_num, false, this, nullptr))
            return false;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendCallGameModeFunction(_b_call_func_use_coin, _call_func_cost_num, hudmodes::Mode());
        state->startCD();
        if (VurSoundManager* sound = VurSoundManager::s_instance.get())
            sound->Play2D(kSpecialItemUseSound, 0, false, 2, 0, false);
    }
    if (m_specialItemUsable) {
        GameRoomUser* user = game->GetCurUser();
        if (user && user->m_selectedSpecialItemCount >= 1 && user->m_selectedSpecialItem != 0) {
            // The local count drops together with the request, so the button is right immediately.
            // With one item left it becomes 0, left is false below, and both the button and its
            // letter disappear.
            --user->m_selectedSpecialItemCount;
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendUseAccountItems(user->m_userId, unsigned(user->m_selectedSpecialItem));
            state->startCD();
            state->requestUse();
        }
        const bool left = user && user->m_selectedSpecialItemCount >= 1 && user->m_selectedSpecialItem != 0;
        SetClipVisible(m_specialItem, left);
        SetClipVisible(m_letters[1], left);
        SetText(m_specialItem ? FindUnder("bgitemnumber.text", m_specialItem) : nullptr,
                FillText("%d", {user ? user->m_selectedSpecialItemCount : 0}).c_str());
    }
    return true;
}

// Stricter than a click: it also refuses during the cool-down and while the hero is dead.
void DlgHUD::useSpecialItem()
{
    const _st_use_special_item* state = SpecialItemState();
    if (!state || state->isDuringCD() || FocusHeroDown())
        return;
    UseSpecialButton();
}

bool DlgHUD::ClickSpecialButton()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects && objects->GetFocusHero() && UseSpecialButton();
}

bool DlgHUD::SpecialItemCooling() const
{
    const _st_use_special_item* state = SpecialItemState();
    return state && state->isDuringCD();
}

// Safe to repeat on every update: a button already on the cooling frame is left alone, so its
// animation is not reset. The button must not be null. The frame is changed before "anim" is
// looked up, because a Flash clip holds only the children of its current frame.
void DlgHUD::CoolButton(int slot, fplayer::character* button)
{
    if (button->get_current_frame() == kButtonCoolingFrame)
        return;
    StopClipOnFrame(button, kButtonCoolingFrame);
    m_coolDownAnim[slot] = FindUnder("anim", button);
    StopClipOnFrame(m_coolDownAnim[slot], 0);
}

void DlgHUD::ReadyButton(int slot, fplayer::character* button)
{
    if (button->get_current_frame() != kButtonCoolingFrame)
        return;
    // The animation is stopped and forgotten before the button leaves the cooling frame. That
    // frame change can remove the child, and SetSpecialItemAnimFrame would otherwise go on using
    // its pointer.
    StopClipOnFrame(m_coolDownAnim[slot], 0);
    m_coolDownAnim[slot] = nullptr;
    StopClipOnFrame(button, 0);
}

// Shared by the special item (slot 0) and the heal (slot 1): true when the caller may make the
// button ready again.
bool DlgHUD::UpdateButtonCoolDown(int slot, fplayer::character* button)
{
    _st_use_special_item* state = SpecialItemState();
    // A hero that is down ends the running cool-down, yet the button keeps its cooling look with
    // the animation at frame 0. When the hero is back, the button can become ready without waiting
    // out the rest.
    if (FocusHeroDown()) {
        if (state)
            state->endCD();
        if (button->get_current_frame() == kButtonCoolingFrame) {
            if (m_coolDownAnim[slot] && m_coolDownAnim[slot]->get_current_frame() != 0)
                StopClipOnFrame(m_coolDownAnim[slot], 0);
        } else {
            CoolButton(slot, button);
        }
        return false;
    }
    if (state && state->isDuringCD()) {
        CoolButton(slot, button);
        return false;
    }
    return true;
}

// A hidden button is not updated, which covers the case where the last item was just used up.
void DlgHUD::UpdateSpecialItemCD()
{
    if (!m_specialItemUsable || !m_specialItem || !m_specialItem->m_visible)
        return;
    if (UpdateButtonCoolDown(0, m_specialItem))
        ReadyButton(0, m_specialItem);
}

void DlgHUD::UpdateRecoverHPCD()
{
    if (!m_modeFunctionUsable || !m_modeFunction || !m_modeFunction->m_visible)
        return;
    if (!UpdateButtonCoolDown(1, m_modeFunction))
        return;
    // The cooling look also serves when there is nothing to heal: after the cool-down the button
    // stays dimmed until the unit has lost health.
    if (HealedUnitHurt())
        ReadyButton(1, m_modeFunction);
    else
        CoolButton(1, m_modeFunction);
}

// In the item-slot modes the heal is for the tower last passed to DisplayTowerHp, elsewhere for
// the focus hero. It answers false before the match has begun, without a play ground, or when the
// unit is not found.
bool DlgHUD::HealedUnitHurt() const
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const Unit* unit = nullptr;
    if (objects && hudmodes::IsItemSlotMode(hudmodes::Mode()))
        unit = m_towerGuid ? objects->GetUnit(m_towerGuid) : nullptr;
    else if (objects)
        unit = objects->GetFocusHero();
    const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
    return unit && ground && ground->m_matchBegun &&
           unit->GetInt32Value(UNIT_HEALTH) != unit->GetInt32Value(UNIT_MAX_HEALTH);
}

// Applies to whichever buttons are cooling; the others have no animation stored. With 40 frames, a
// progress of 0.5 gives frame 20, while 1.0 would give 40 and is held at 39, the last one.
void DlgHUD::SetSpecialItemAnimFrame(float progress)
{
    m_specialItemAnimFrame = progress;
    for (fplayer::character* anim : m_coolDownAnim) {
        if (!anim)
            continue;
        const int n = anim->get_frame_count();
        StopClipOnFrame(anim, std::min(int(std::lround(float(n) * progress)), n - 1));
    }
}

// The same icon field serves the item and the heal, since only one of them is offered at a time.
void DlgHUD::DrawSpecialItemIcon(int x, int y, int w, int h, eng::video::SColor* colour)
{
    if (!m_specialItemIcon.empty())
        DrawImage(("ui/icons/item/" + m_specialItemIcon).c_str(), x, y, w, h, colour);
}

void DlgHUD::DrawGameItemIcon(int x, int y, int w, int h, eng::video::SColor* colour)
{
    const Hero* hero = ObjectMgr::FindHero();
    // -1 stands for no item and is also used when there is no hero; in both cases nothing is
    // drawn.
    const int item = hero ? hero->GetItemTypeInUI(0) : -1;
    const std::string icon = item != -1 ? GameItemIconPath(item) : std::string();
    if (!icon.empty())
        DrawImage(icon.c_str(), x, y, w, h, colour);
}
