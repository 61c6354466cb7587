/*
 * Shows how a fish is synthesised: its attributes and turnable card, the materials with owned and
 * needed counts, and the button that opens the confirmation dialog. SetShowData fills the page
 * through SetFishInfo and SetMaterialInfo, and the latter also rebuilds m_costs, which has one
 * entry per visible material slot in slot order. Clicks rely on that order to get from a slot back
 * to its material. Clicking a fish material opens its source information or, when there are too
 * few, asks whether to show that fish's own page. Update redraws the page when the exchange
 * manager asks for a refresh.
 */
#include "Game/menu/gallery/CFishGalShow.h"

#include "Game/app/UIColors.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAfterSelectFish.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgExchangeSure.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/utils/kqvString.h"
#include "eng/core/quaternion.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kShowExchangeSureSlot = 51;
constexpr int kShowConfirmButtons = 30;
constexpr int kShowConfirmCode = 10;
constexpr int kShowAttributeLabels[4] = {1484, 1495, 1496, 1360};
// The create info's columns of hit points, speed, endurance and anger.
constexpr int kShowAttributeColumns[4] = {16, 12, 13, 14};
constexpr const char* kShowSynText = "SYNTHe";
constexpr const char* kShowTipText = "will consume";
constexpr const char* kShowAskText = "%s???";

fplayer::character* ShowFind(fplayer::character* parent, const char* name)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

CGalExchangeMgr* ShowExchanges()
{
    return CGalExchangeMgr::s_instance.get();
}

} // namespace

// m_pClip must be set beforehand; without it the part pointers keep their old values. The slot
// starts hidden and is shown by SetMaterialInfo when a material falls on it.
void CFishGalShow::_st_material::init(BaseMenu* menu)
{
    m_pMenu = menu;
    if (!m_pClip)
        return;
    m_pCount = ShowFind(m_pClip, "txt");
    m_pName = ShowFind(m_pClip, "text");
    m_pDC = ShowFind(m_pClip, "callbackyu");
    m_pPlus = ShowFind(m_pClip, "jiahao");
    m_pBtn = ShowFind(m_pClip, "btn");
    m_pTipBtn = ShowFind(m_pClip, "btntanhao");
    m_pTip = ShowFind(m_pClip, "tanchu");
    m_pTipText = ShowFind(m_pClip, "tanchu.txt");
    SetClipVisible(m_pClip, false);
}

// Slots 0 to 2 form a row of three and those from 3 on a row of four, and the start is chosen to
// centre the materials. One goes to slot 1, two go to 4 and 5, three fill 0 to 2 and four fill 3
// to 6.
int CFishGalShow::FirstSlotFor(int n)
{
    switch (n) {
    case 1: return 1;
    case 2: return 4;
    case 4: return 3;
    default: return 0;
    }
}

bool CFishGalShow::Init()
{
    DlgBase::Init();
    m_card.m_pMenu = m_pMenu;
    m_card.m_pClip = FindUnder("hechengka");
    if (m_card.m_pClip) {
        m_card.m_pBtn = ShowFind(m_card.m_pClip, "btn");
        m_card.m_pDC = ShowFind(m_card.m_pClip, "displaycallback");
        m_card.m_pName = ShowFind(m_card.m_pClip, "txt2");
        m_card.m_pColour = m_card.m_pClip;
        StopClipOnFrame(m_card.m_pColour, 0);
    }
    m_pBtnSyn = FindUnder("btnhechenganniu");
    StopClipOnFrame(m_pBtnSyn, BTN_ENABLED);
    for (int k = 1; k <= 4; ++k)
        setAnimFrame(FindUnder(NumberedName("bgline%02d.bgattribute", k).c_str()), k - 1);
    for (int i = 0; i < kSlots; ++i) {
        const bool three = i < 3;
        // The two rows are separate clips that both number from 01: slot 0 is
        // "hechengyujia02.hechengyu01" and slot 3 is "hechengyujia01.hechengyu01".
        m_slots[i].m_pClip = FindUnder(
            NumberedName(three ? "hechengyujia02.hechengyu%02d" : "hechengyujia01.hechengyu%02d", three ? i + 1 : i - 2)
                .c_str());
        m_slots[i].init(m_pMenu);
    }
    SetMaterialInfo(0);
    _InitText();
    Show(false);
    return true;
}

void CFishGalShow::_InitText()
{
    for (int k = 1; k <= 4; ++k)
        SetText(FindUnder(NumberedName("bgline%02d.text", k).c_str()), MenuText(kShowAttributeLabels[k - 1]));
    SetText(FindUnder("btnhechenganniu.txt"), kShowSynText);
    SetText(FindUnder("btnhechenganniu.text"), "");
    for (_st_material& slot : m_slots)
        SetText(slot.m_pTipText, kShowTipText);
}

// The texts are written again at each showing. _InitText also blanks the price beside the button,
// so SetShowData has to come after Show(true) for the price to be seen.
void CFishGalShow::Show(bool show)
{
    DlgBase::Show(show);
    if (show)
        _InitText();
}

// A negative race is remembered but draws nothing, and Update then skips its refresh as well.
void CFishGalShow::SetShowData(int race, int entryId)
{
    m_race = race;
    m_entryId = entryId;
    if (race < 0)
        return;
    SetFishInfo(race);
    SetMaterialInfo(race);
}

void CFishGalShow::SetFishInfo(int race)
{
    PlayerCreateInfo info;
    if (Game* game = Game::getInstance())
        game->GetCreateInfoItem(unsigned(race), info);
    for (int k = 0; k < 4; ++k) {
        const int column = kShowAttributeColumns[k];
        DlgAfterSelectFish::SetFishAttri(m_pMenu, FindUnder(NumberedName("bgline%02d", k + 1).c_str()),
                                         int(info.c10_20[column - 10]), k);
    }
    DlgFishGallery::SetGalCardAndModel(m_pMenu, m_card, race, false, "");
    // Both rotations are reset so the newly shown fish doesn't take over the turn given to the one
    // before.
    m_pressRotation = {0, 0, 0};
    m_rotation = {0, 0, 0};
    CharacterRace row;
    CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
    // If the race has no row, the name already on the card stays.
    if (!races || !races->GetEntry(race, &row))
        return;
    std::string name;
    CDbStringMgr<String_Creature>::GetUtf8String(int(row.nameId), name, DatabaseMgr::m_curLang.load(), false);
    if (name.size() > 127)
        name.resize(127);
    SetText(m_card.m_pName, name.c_str());
}

// Places the recipe that yields this fish on the slots. Without a manager or a recipe n is 0, so
// the slots are hidden, the price is blank, m_costs stays empty and the button is disabled.
void CFishGalShow::SetMaterialInfo(int race)
{
    m_costs.clear();
    CGalExchangeMgr* exchange = ShowExchanges();
    const uint32_t id = exchange ? exchange->GetSkillIdByResultFish(race) : 0;
    const exchange_skill* recipe = exchange ? exchange->GetSkillById(id) : nullptr;
    const int n = recipe ? int(recipe->itemCost.size()) : 0;
    // Set to 0 when there is no recipe, so the manager doesn't keep the skill of a fish shown
    // earlier.
    if (exchange)
        exchange->m_curSkillId = recipe ? id : 0;
    fplayer::character* price = FindUnder("btnhechenganniu.text");
    const kqv::string_t<256> money = recipe ? exchange->GetSkillCostMoneyText(id) : kqv::string_t<256>();
    SetText(price, money.c_str()[0] ? FillText("cost %s", {money.c_str()}, 256).c_str() : "");
    const int first = FirstSlotFor(n);
    for (int i = 0; i < kSlots; ++i) {
        _st_material& slot = m_slots[i];
        if (!slot.m_pClip)
            continue;
        // With two materials first is 4, so slots 4 and 5 take itemCost[0] and itemCost[1] and the
        // others are hidden.
        if (!recipe || i < first || i >= first + n) {
            SetClipVisible(slot.m_pClip, false);
            continue;
        }
        const exchange_skill::ItemCost& e = recipe->itemCost[size_t(i - first)];
        SetClipVisible(slot.m_pClip, true);
        // The plus sign joins a material to the next one, so the last has none.
        SetClipVisible(slot.m_pPlus, i != first + n - 1);
        // The slot is reused between recipes, so the old picture and model key are dropped before
        // the new ones are filled in.
        slot.m_model = ModelInfo();
        exchange->CreatSkillModel(e.id, unsigned(e.type), slot.m_model);
        const int owned = exchange->GetOwnedNum(int(e.id), e.type);
        // The owned number is capped at the needed one: 7 owned of 3 needed reads (3/3), while 1
        // owned reads (1/3) and marks the slot as short.
        const int shown = std::min(owned, e.num);
        slot.m_bEnough = shown >= e.num;
        char count[48];
        std::snprintf(count, sizeof count, "(%d/%d)", shown, e.num);
        if (m_pMenu && slot.m_pCount)
            m_pMenu->SetSWFText(slot.m_pCount, count, FontClr[slot.m_bEnough ? 3 : 4]);
        kqv::string_t<512> name;
        exchange->GetSkillItemName(e.id, unsigned(e.type), name);
        SetText(slot.m_pName, name.c_str());
        SetClipVisible(slot.m_pTipBtn, false);
        SetClipVisible(slot.m_pTip, false);
        st_cost cost;
        cost.id = e.id;
        cost.needed = e.num;
        cost.kind = e.type;
        // A fish material is one whose preview is a creature, or one listed as a fish.
        const bool creature = slot.m_model.m_render.m_key.type == 0;
        cost.isFish = creature || e.type == GAL_GOODS_FISH;
        // A creature preview names the race in its model key, and that is used before the item's
        // id. Materials that aren't fish get 0, which ClickMaterial doesn't use because it turns
        // them away by isFish.
        cost.raceId = cost.isFish ? (creature ? slot.m_model.m_render.m_key.identity : int(e.id)) : 0;
        cost.enough = slot.m_bEnough;
        cost.name = name.c_str();
        // Slots skipped above add no entry, and MaterialIndexOf leaves the same ones out when it
        // counts. The two must keep to the same rule, or clicks pick the wrong material.
        m_costs.push_back(cost);
    }
    // all_of is true for an empty list, so without the first test the button would be enabled for
    // a fish that has no recipe.
    const bool all = !m_costs.empty() &&
                     std::all_of(m_costs.begin(), m_costs.end(), [](const st_cost& c) { return c.enough; });
    StopClipOnFrame(m_pBtnSyn, all ? BTN_ENABLED : BTN_DISABLED);
}

void CFishGalShow::Update(int ms)
{
    DlgBase::Update(ms);
    CGalExchangeMgr* exchange = ShowExchanges();
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    // The refresh is put off while a wait is running; the flag stays set and is tried again on the
    // next Update.
    if (exchange && exchange->m_needRefresh && waits && !waits->IsWaiting()) {
        exchange->m_needRefresh = false;
        if (IsShow() && m_race >= 0) {
            SetFishInfo(m_race);
            SetMaterialInfo(m_race);
        }
    }
    for (_st_material& slot : m_slots) {
        if (!slot.m_bTipShown)
            continue;
        // Clicking the tip button sets this time back to 0, so a second click keeps the tip up for
        // the full kTipMs again.
        slot.m_tipTime += ms;
        if (slot.m_tipTime > kTipMs) {
            slot.m_bTipShown = false;
            slot.m_tipTime = 0;
            SetClipVisible(slot.m_pTip, false);
        }
    }
}

// The id is the one given in RegisterDisplayCallback: 0 is the card and i + 1 is slot i. Other
// values draw nothing.
void CFishGalShow::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 0) {
        DrawFishCardPreview(m_card.m_model, ModelRendering::EulerQuaternion(m_rotation), false,
                            eng::core::rect<int>(x, y, x + w, y + h));
        return;
    }
    if (id < 1 || id > kSlots)
        return;
    _st_material& slot = m_slots[id - 1];
    ModelPool* pool = ModelPool::s_instance.get();
    const bool pooled = pool && pool->GetModel(slot.m_model.m_render.m_key);
    // With neither a picture nor a model in the pool there is nothing to draw yet; a model that
    // enters the pool later appears on a following call.
    if (slot.m_model.m_picture.empty() && !pooled)
        return;
    // A material the player has too few of is drawn in the dark colour. A pooled model also gets
    // the colour in its render data.
    eng::video::SColor colour = slot.m_bEnough ? g_normal_model_color : g_dark_model_color;
    if (pooled)
        slot.m_model.m_render.m_colour = colour;
    DlgChestShop::RenderModel(slot.m_model, x, y, w, h, &colour, slot.m_pDC, 1.5f, 1.0f, nullptr, false, 1.0f, false);
}

void CFishGalShow::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_card.m_pDC, 0);
    for (int i = 0; i < kSlots; ++i)
        AddDisplayCallback(callback, m_slots[i].m_pDC, i + 1);
}

// While an effect plays or any wait is shown, presses, releases and clicks are dropped. Dragging
// doesn't ask, so the card can still be turned.
bool CFishGalShow::Blocked() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return EffectRunning() || (waits && waits->IsWaiting());
}

// The pressed frame counts as live because onPressed moves the button there. Without it, the
// release and click that follow would no longer recognise the button.
bool CFishGalShow::ButtonLive() const
{
    if (!m_pBtnSyn)
        return false;
    const int frame = m_pBtnSyn->get_current_frame();
    return frame == BTN_ENABLED || frame == BTN_PRESSED;
}

bool CFishGalShow::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (ch && ch == m_pBtnSyn && ButtonLive())
        StopClipOnFrame(m_pBtnSyn, BTN_PRESSED);
    else if (ch && ch == m_card.m_pBtn) {
        // onDragged works from this starting rotation and cursor, not from the previous drag step,
        // so both are stored together at the press.
        m_pressRotation = m_rotation;
        m_pressCursor = cursor;
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool CFishGalShow::onReleased(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (ch && ch == m_pBtnSyn && ButtonLive())
        StopClipOnFrame(m_pBtnSyn, BTN_ENABLED);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool CFishGalShow::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_card.m_pBtn)
        return false;
    ModelOperation::Rotate(m_pressCursor, cursor, m_pressRotation, m_rotation, true);
    return true;
}

// Counts the visible slots before this one. With two materials on slots 4 and 5, slot 5 has one
// before it and gives 1, the second entry of m_costs. A hidden slot gives -1, which ClickMaterial
// rejects. The slot number itself isn't checked and must be within the array.
int CFishGalShow::MaterialIndexOf(int slot) const
{
    int index = 0;
    for (int i = 0; i < slot; ++i)
        if (m_slots[i].m_pClip && m_slots[i].m_pClip->m_visible)
            ++index;
    return m_slots[slot].m_pClip && m_slots[slot].m_pClip->m_visible ? index : -1;
}

bool CFishGalShow::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (ch && ch == m_pBtnSyn && ButtonLive()) {
        LGM* lgm = LGM::s_instance.get();
        // The mode is set before the dialog is shown. The click counts as taken even when the
        // dialog isn't there.
        if (auto* sure = lgm ? dynamic_cast<DlgExchangeSure*>(lgm->GetDlg(kShowExchangeSureSlot)) : nullptr) {
            sure->SetType(DlgExchangeSure::MODE_SYNTHESIS, nullptr);
            sure->Show(true);
        }
        return true;
    }
    // The test of ch matters because a slot's tip button or button may be null, and a null ch
    // would match it.
    for (int i = 0; ch && i < kSlots; ++i) {
        _st_material& slot = m_slots[i];
        if (!slot.m_pClip || !slot.m_pClip->m_visible)
            continue;
        if (ch == slot.m_pTipBtn) {
            slot.m_bTipShown = true;
            slot.m_tipTime = 0;
            SetClipVisible(slot.m_pTip, true);
        } else if (ch == slot.m_pBtn) {
            ClickMaterial(MaterialIndexOf(i));
        }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// Only fish materials react. With enough owned it opens the attribute dialog on the item's
// sources; otherwise it asks whether to switch the page to that fish.
void CFishGalShow::ClickMaterial(int material)
{
    if (material < 0 || material >= int(m_costs.size()) || !m_costs[size_t(material)].isFish)
        return;
    const st_cost& cost = m_costs[size_t(material)];
    if (cost.enough) {
        LGM* lgm = LGM::s_instance.get();
        auto* info = lgm ? dynamic_cast<DlgAttributeInfo*>(lgm->GetDlg(LGM::DLG_ATTRIBUTE_INFO)) : nullptr;
        if (info) {
            info->Show(true);
            info->ShowGalSourceGroup(true);
            info->setInfoForExchange(int(cost.id), cost.kind);
        }
        return;
    }
    // The message box answers later and hands over only its result code, so the chosen material is
    // remembered here.
    m_msgMaterial = material;
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box)
        return;
    const std::string text = FillText(kShowAskText, {cost.name}, 256);
    box->ShowMsg(text.c_str(), new CallbackFuncMember<CFishGalShow>(&CFishGalShow::CallbackShowMaterialGal, this),
                 kShowConfirmButtons, 2, 1, false, false, true, false, false, "", "", false, false);
}

// Only the confirm code, 10, goes on; a null result or another code leaves the page as it is.
void CFishGalShow::CallbackShowMaterialGal(void* result)
{
    if (!result || *static_cast<int*>(result) != kShowConfirmCode)
        return;
    // Checked again because a refresh in Update may have rebuilt m_costs, possibly shorter, while
    // the box was open.
    if (m_msgMaterial < 0 || m_msgMaterial >= int(m_costs.size()))
        return;
    // Taken out before SetMaterialInfo runs, since that clears m_costs.
    const int race = m_costs[size_t(m_msgMaterial)].raceId;
    m_entryId = 0;
    m_race = race;
    if (race < 0)
        return;
    SetFishInfo(race);
    // The page now shows the material's own recipe, so the player can follow a chain of fish
    // downwards by the same clicks.
    SetMaterialInfo(race);
}
