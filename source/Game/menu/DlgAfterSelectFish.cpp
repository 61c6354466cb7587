/*
 * Shows the fish that is picked in the aquarium, with its name, grade and attribute totals, and
 * lets the player turn it, page to another, choose it or take it to other screens. The pick itself
 * lives in Aquarium, and PickedFish and PickedUnit read it afresh. Show sets the buttons by the
 * dialog the panel came from, so SetLastDlg has to run before it. Screens opened from here get
 * this panel as their last dialog, and Update finishes the animations of the chosen mark and the
 * fold.
 */
#include "Game/menu/DlgAfterSelectFish.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/StrengthenWindow.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/core/quaternion.h"
#include "vkrn_client/ClientSettings.h"

#include <cmath>
#include <cstdio>

namespace {

// Feature numbers go to IsFunctionTypeUnlocked and tip numbers to ShowLockedTip. The two sets are
// separate: the break button checks feature 11 but explains itself with tip 13.
constexpr int kPanelBreakFeature = 11;
constexpr int kPanelEnhanceFeature = 12;
constexpr int kPanelShopFeature = 14;
constexpr int kPanelBreakTip = 13;
constexpr int kPanelEnhanceTip = 4;
constexpr int kPanelShopTip = 8;
constexpr int kPanelLockedFishText = 2067;
constexpr int kPanelShopEquipTab = 2;
constexpr unsigned kPanelPhotoSlot = 36;
constexpr unsigned kPanelExchangeSlot = 67;

template <class D>
D* PanelLobbyDlg(unsigned slot)
{
    // Null when there is no LGM or when the slot holds a dialog of another type, so callers test
    // the result.
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

void PanelText(BaseMenu* menu, fplayer::character* field, const char* text)
{
    if (menu && field)
        menu->SetSWFText(field, text ? text : "", eng::video::SColor(0));
}

void PanelUiText(BaseMenu* menu, fplayer::character* field, int id)
{
    PanelText(menu, field, CStringManager::GetString(id));
}

// The orientation of a turn given in the panel's angles (x, y, z).
eng::core::quaternion PanelTurn(const eng::core::vector3d<float>& r)
{
    // A unit quaternion holds half of the turn, hence the divisions by 2. For a turn about y alone
    // the sines of a and c are 0 and the result is (0, sb, 0, cb); three zero angles give (0, 0,
    // 0, 1).
    const float a = r.X / 2, b = r.Y / 2, c = r.Z / 2;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                sc = std::sin(c);
    eng::core::quaternion q(sa * cb * cc - ca * sb * sc, ca * sb * cc + sa * cb * sc, ca * cb * sc - sa * sb * cc,
                            ca * cb * cc + sa * sb * sc);
    const float squared = q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W;
    // Rounding can leave the length slightly off 1, which could scale the model as well as turn
    // it; the test for more than 0 keeps the division from a zero length.
    if (squared != 1.0f && squared > 0) {
        const float n = std::sqrt(squared);
        q = eng::core::quaternion(q.X / n, q.Y / n, q.Z / n, q.W / n);
    }
    return q;
}

} // namespace

// A fish without a record counts as locked until the server says otherwise.
bool DlgAfterSelectFish::IsFishLocked(uint32_t fish)
{
    Game* game = Game::getInstance();
    if (!game)
        return true;
    _st_exchange_info fresh;
    fresh.locked = true;
    // try_emplace stores the locked record when the fish has none and leaves an existing one
    // untouched, so a mere query can add an entry to the map.
    return game->m_mapExchangeInfo.try_emplace(fish, fresh).first->second.locked;
}

DlgAfterSelectFish::DlgAfterSelectFish(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

DlgAfterSelectFish::~DlgAfterSelectFish() = default;

bool DlgAfterSelectFish::Init()
{
    DlgBase::Init();
    m_btnEmpty = FindChildCharacter("btn_empty");
    m_btnBreak = FindChildCharacter("btnBreakfish");
    m_btnPhoto = FindChildCharacter("btnphoto");
    m_btnShop = FindChildCharacter("btnshopchest");
    m_btnRotate = FindChildCharacter("btnRotateFish");
    m_txtName = FindChildCharacter("txtattribute");
    m_btnPrev = FindChildCharacter("btnpage03");
    m_btnNext = FindChildCharacter("btnpage04");
    m_btnLineUp = FindChildCharacter("btnswitching");
    m_btnEnhance = FindChildCharacter("btnjinhua");
    m_chosenMark = FindChildCharacter("bgchoosestate");
    m_btnChoose = FindChildCharacter("btnchoosefish");
    m_explain = FindChildCharacter("bgshuomin");
    m_explainClose = m_explain ? FindUnder("btnWindowClose", m_explain) : nullptr;
    m_explainTip = m_explain ? FindUnder("btntip", m_explain) : nullptr;
    m_explainCancel = m_explain ? FindUnder("btnCancel", m_explain) : nullptr;
    m_attrTip = FindChildCharacter("bgshuxing.btntip");
    m_btnFold = FindChildCharacter("btnbihe");
    m_foldAnim = FindChildCharacter("animzhankai");
    for (fplayer::character* button : {m_btnBreak, m_btnPhoto, m_btnShop, m_btnPrev, m_btnNext, m_btnLineUp,
                                       m_btnEnhance, m_btnChoose, m_btnFold})
        StopClipOnFrame(button, 0);
    StopClipOnFrame(m_chosenMark, 0);
    SetClipVisible(m_explain, false);
    SetClipVisible(FindChildCharacter("bggroup.bgline05"), false);
    SetClipVisible(FindChildCharacter("bgskillsball01"), false);
    SetClipVisible(FindChildCharacter("bgskillsball02"), false);
    if (_app_sale_channel == "android_tencent")
        SetClipVisible(m_btnPhoto, false);
    RegisterChNewPos(m_btnLineUp, ADJUST_TOP_LEFT);
    RegisterChNewPos(m_btnPrev, ADJUST_LEFT);
    RegisterChNewPos(m_btnNext, ADJUST_RIGHT);
    RegisterChNewPos(FindChildCharacter("bgblack"), ADJUST_TOP_LEFT);
    RegisterChNewPos(FindChildCharacter("txtinfo"), ADJUST_TOP_LEFT);
    RegisterChNewPos(FindChildCharacter("bgshuxing"), ADJUST_BOTTOM_LEFT);
    RegisterChNewPos(m_foldAnim, ADJUST_BOTTOM_RIGHT);
    m_expression = std::make_unique<ExpressionStateManagerForDLG>(nullptr, nullptr, m_pMenu);
    _InitText();
    // The base version is called because this class's own Show(false) would also hand the picked
    // fish's pose to the tank and switch its dimmer.
    DlgBase::Show(false);
    return true;
}

void DlgAfterSelectFish::_InitText()
{
    if (m_btnChoose)
        PanelUiText(m_pMenu, FindUnder("text", m_btnChoose), 1464);
    if (m_btnLineUp)
        PanelUiText(m_pMenu, FindUnder("txtdilatation", m_btnLineUp), 1111);
    if (!m_explain)
        return;
    PanelUiText(m_pMenu, FindUnder("textname", m_explain), 1937);
    static constexpr int kExplainTexts[4] = {1926, 1927, 1928, 1929};
    // Label numbers start at 1: i = 0 writes text 1926 to bgshuxing01 and i = 3 writes 1929 to
    // bgshuxing04. The fifth label gets no text and is hidden below.
    for (int i = 0; i < 4; ++i) {
        fplayer::character* label = FindUnder(NumberedName("bgshuxing%02d.textname", i + 1).c_str(), m_explain);
        PanelUiText(m_pMenu, label, kExplainTexts[i]);
    }
    SetClipVisible(FindUnder("bgshuxing05.textname", m_explain), false);
    if (m_explainCancel)
        PanelUiText(m_pMenu, FindUnder("txtSure", m_explainCancel), 20);
}

uint64_t DlgAfterSelectFish::PickedFish() const
{
    const Aquarium* tank = Aquarium::s_instance.get();
    return tank ? tank->GetSelectedIdleFish() : 0;
}

GameUnit* DlgAfterSelectFish::PickedUnit() const
{
    const uint64_t fish = PickedFish();
    // Null also when the guid does not lead to a GameUnit, so callers must test the result even
    // after PickedFish gave a fish.
    return fish ? dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(fish)) : nullptr;
}

void DlgAfterSelectFish::Show(bool show)
{
    Aquarium* tank = Aquarium::s_instance.get();
    // Besides hiding the panel when the aquarium is gone, this return guarantees that tank is not
    // null in the hide branch further down.
    if (!tank && !show) {
        DlgBase::Show(false);
        return;
    }
    if (show) {
        SetClipVisible(m_explain, false);
        Game* game = Game::getInstance();
        // The enhance data is asked for while the list is still empty, so paging, which runs
        // Show(true) again, does not repeat the request once it is filled.
        if (!game || game->m_vecStrengthenInfo.empty())
            SendEnhanceQuery();
        g_bChooseAquarium = true;
        // The break, shop, line-up, enhance and fold buttons belong to a panel opened from
        // DlgAquarium; with another last dialog they are hidden.
        const bool fromHome = dynamic_cast<DlgAquarium*>(m_pLastDlg) != nullptr;
        for (fplayer::character* button : {m_btnBreak, m_btnShop, m_btnLineUp, m_btnEnhance, m_btnFold})
            SetClipVisible(button, fromHome);
        SetClipVisible(m_btnPrev, true);
        SetClipVisible(m_btnNext, true);
        if (m_fromVisit) {
            SetClipVisible(m_btnChoose, false);
            SetClipVisible(m_chosenMark, false);
        } else {
            const TuitionMgr* tuition = TuitionMgr::s_instance.get();
            const bool hero = tank && tank->IsSelectedFishHero();
            // The hero fish shows the mark in place of the choose button, except while the tuition
            // is shown: then the button stays so that it can be pressed.
            const bool chosen = hero && !(tuition && tuition->IsShow());
            SetClipVisible(m_btnChoose, !chosen);
            SetClipVisible(m_chosenMark, chosen);
            StopClipOnFrame(m_chosenMark, hero ? kChosenFrame : 0);
        }
        _InitText();
        // Done before ShowFishAttribute, which reads the pick and would blank the name without
        // one.
        if (tank && !PickedFish())
            tank->ResetSelectFish();
        ShowFishAttribute(true);
        if (IsTuitionMode())
            m_foldTarget = 0;
        // m_foldTarget outlives a hide, so the fold comes back in its target state with no
        // animation; in tuition mode it starts from 0.
        StopClipOnFrame(m_foldAnim, m_foldTarget);
        SetFoldMarks(m_foldTarget == kFoldOpenFrame);
    } else if (GameUnit* unit = PickedUnit()) {
        // Leaving hands the fish's rotation and position to the tank, so that a turn made here is
        // known there.
        tank->SetSelectFishRotateAndPos(unit->GetRotation(), unit->GetPosition());
    }
    if (tank)
        tank->ShowDimmer(show);
    DlgBase::Show(show);
}

void DlgAfterSelectFish::ShowFishAttribute(bool)
{
    GameUnit* unit = PickedUnit();
    if (!unit) {
        PanelText(m_pMenu, m_txtName, "");
        return;
    }
    // The fish is put on expression 0 and its expression manager is stopped while the panel shows
    // it; BackToLastDlg starts the manager again.
    unit->SetCurExpression(0, false);
    if (ExpressionStateManager* eyes = unit->GetExpressionMgr())
        eyes->m_enabled = false;
    CharacterRace race;
    CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
    // Field 5 of the unit is the key of its race row. If the row is missing, the name is blanked
    // and the stars and attributes are not refreshed.
    if (!races || !races->GetEntry(int(unit->GetUInt32Value(5)), &race)) {
        PanelText(m_pMenu, m_txtName, "");
        return;
    }
    m_raceName.clear();
    CDbStringMgr<String_Creature>::GetUtf8String(int(race.nameId), m_raceName, DatabaseMgr::m_curLang.load(), false);
    PanelText(m_pMenu, m_txtName, m_raceName.c_str());
    ShowStar(m_pMenu, m_pDlgChr, int(race.gradeHalves));
    int totals[kAttributes];
    GetFishTotalAttribute(unsigned(unit->GetGUID()), totals);
    for (int i = 0; i < kAttributes; ++i) {
        SetFishAttri(m_pMenu, FindChildCharacter(NumberedName("bggroup.bgline%02d", i + 1).c_str()), totals[i], i);
        if (s_labelIds[i] < 0)
            continue;
        fplayer::character* label = FindChildCharacter(NumberedName("bgshuxing.bgline%02d.text", i + 1).c_str());
        PanelUiText(m_pMenu, label, s_labelIds[i]);
    }
    // Both sets of angles start afresh for the newly shown fish, so the first drag does not go on
    // from the last fish's turn. This sets the panel's angles and does not turn the unit.
    m_rotation = m_pressRotation = {0, 90, 0};
}

void DlgAfterSelectFish::Update(int ms)
{
    // onClicked starts the mark from frame 0; once that run is over it is parked on the frame that
    // Show uses for a chosen fish.
    if (m_chosenMark && m_chosenMark->get_play_state() == fplayer::character::PLAY &&
        RoradeVO::IsAnimOver(m_chosenMark))
        StopClipOnFrame(m_chosenMark, kChosenFrame);
    DlgBase::Update(ms);
    UpdateFold();
}

bool DlgAfterSelectFish::BackToLastDlg()
{
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->FishSwimBack();
    if (GameUnit* unit = PickedUnit())
        if (ExpressionStateManager* eyes = unit->GetExpressionMgr())
            eyes->m_enabled = true;
    s_is_selecting_fish = false;
    if (m_pLastDlg)
        m_pLastDlg->Show(true);
    Show(false);
    return true;
}

void DlgAfterSelectFish::SetLastDlg(DlgBase* dlg)
{
    // Another kind of dialog leaves m_fromVisit as it was, so the panel still knows whether it is
    // showing the player's own tank or a visited one.
    if (dynamic_cast<DlgAquarium*>(dlg))
        m_fromVisit = false;
    else if (dynamic_cast<DlgOtherAquarium*>(dlg))
        m_fromVisit = true;
    DlgBase::SetLastDlg(dlg);
}

// ---- the fold ----

void DlgAfterSelectFish::SetFoldMarks(bool open)
{
    if (!m_btnFold)
        return;
    SetClipVisible(FindUnder("bgzhankai", m_btnFold), open);
    SetClipVisible(FindUnder("bgbihe", m_btnFold), !open);
}

void DlgAfterSelectFish::ToggleFold()
{
    if (!m_foldAnim)
        return;
    const int frame = m_foldAnim->get_current_frame();
    // The clip is one timeline: 0 to kFoldOpenFrame opens, kFoldOpenFrame to the last frame
    // closes. With 30 frames, closing runs to 29, where UpdateFold puts the clip back to 0 so that
    // the next click opens again. A click between these rest frames starts no run and leaves the
    // target as it is.
    if (frame == 0) {
        m_foldTarget = kFoldOpenFrame;
        RoradeVO::GotoFrame(m_foldAnim, 0, true, m_foldTarget);
        SetFoldMarks(true);
    } else if (frame == kFoldOpenFrame) {
        m_foldTarget = m_foldAnim->get_frame_count() - 1;
        RoradeVO::GotoFrame(m_foldAnim, kFoldOpenFrame, true, m_foldTarget);
        SetFoldMarks(false);
    } else {
        SetFoldMarks(m_foldTarget != kFoldOpenFrame);
    }
}

void DlgAfterSelectFish::UpdateFold()
{
    // Our player stops a clip on its target frame by itself, so reaching the target counts
    // whether or not the clip still plays.
    if (!m_foldAnim || m_foldAnim->get_current_frame() != m_foldTarget)
        return;
    StopClipOnFrame(m_foldAnim, m_foldTarget);
    if (m_foldTarget == m_foldAnim->get_frame_count() - 1) {
        m_foldTarget = 0;
        StopClipOnFrame(m_foldAnim, 0);
    }
}

// ---- touches ----

bool DlgAfterSelectFish::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    if (ch == m_btnRotate) {
        if (PickedUnit()) {
            // The drag is measured from this cursor and these angles, so both must be taken
            // together at the press.
            m_pressCursor = cursor;
            m_pressRotation = m_rotation;
        }
        return true;
    }
    if (m_explainCancel && ch == m_explainCancel) {
        StopClipOnFrame(FindUnder("animSure", m_explainCancel), 1);
        return true;
    }
    if (ch == m_btnEmpty || ch == m_explainTip)
        return false;
    if (!IsChildOf(ch))
        return false;
    StopClipOnFrame(const_cast<fplayer::character*>(ch), 1);
    return true;
}

bool DlgAfterSelectFish::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch == m_btnRotate || ch == m_btnEmpty)
        return false;
    if (m_explainCancel && ch == m_explainCancel) {
        StopClipOnFrame(FindUnder("animSure", m_explainCancel), 0);
        return true;
    }
    if (ch == m_explainTip || !IsChildOf(ch))
        return false;
    StopClipOnFrame(const_cast<fplayer::character*>(ch), 0);
    return true;
}

bool DlgAfterSelectFish::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                                 const RoradeVO::Cursor& cursor)
{
    // A finger that slides off must also put the button back to frame 0, or it would stay pressed.
    return onReleased(path, ch, controller, cursor);
}

bool DlgAfterSelectFish::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_btnRotate)
        return false;
    TurnFish(cursor);
    return true;
}

void DlgAfterSelectFish::TurnFish(const RoradeVO::Cursor& cursor)
{
    GameUnit* unit = PickedUnit();
    if (!unit)
        return;
    // The turn is worked out from the values saved at the press; m_rotation takes the result,
    // which is also handed to the photo mode and is the start of the next drag.
    ModelOperation::Rotate(m_pressCursor, cursor, m_pressRotation, m_rotation, false);
    unit->SetRotation(PanelTurn(m_rotation));
}

bool DlgAfterSelectFish::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    Aquarium* tank = Aquarium::s_instance.get();
    if (ch == m_btnChoose) {
        if (tank)
            tank->SaveSelectedFish(0);
        SetClipVisible(m_btnChoose, false);
        SetClipVisible(m_chosenMark, true);
        RoradeVO::GotoFrame(m_chosenMark, 0, true, -1);
        return false;
    }
    if (ch == m_btnBreak) {
        ClickBreak();
        return true;
    }
    if (ch == m_btnPhoto) {
        ClickPhoto();
        return true;
    }
    if (ch == m_btnShop) {
        ClickShop();
        return true;
    }
    if (ch == m_btnEmpty)
        return BackToLastDlg();
    if (ch == m_btnPrev || ch == m_btnNext) {
        if (tank)
            ch == m_btnPrev ? tank->PrevSelectFish() : tank->NextSelectFish();
        // Paging changes the pick in the tank; showing again is what refreshes the name,
        // attributes, buttons and angles for the new fish.
        Show(true);
        return true;
    }
    if (ch == m_btnLineUp) {
        ClickBackToTank();
        return true;
    }
    if (ch == m_btnEnhance) {
        ClickEnhance();
        return false;
    }
    if (ch == m_attrTip) {
        SetClipVisible(m_explain, true);
        return false;
    }
    if ((m_explainClose && ch == m_explainClose) || (m_explainCancel && ch == m_explainCancel)) {
        SetClipVisible(m_explain, false);
        return false;
    }
    if (ch == m_btnFold)
        ToggleFold();
    return false;
}

void DlgAfterSelectFish::ClickBreak()
{
    if (!IsFunctionTypeUnlocked(kPanelBreakFeature)) {
        ShowLockedTip(kPanelBreakTip);
        return;
    }
    const uint64_t fish = PickedFish();
    Game* game = Game::getInstance();
    if (!game || IsFishLocked(uint32_t(fish))) {
        sessionui::ShowNotice(MenuText(kPanelLockedFishText));
        return;
    }
    Show(false);
    if (auto* exchange = PanelLobbyDlg<DlgFishExchange>(kPanelExchangeSlot)) {
        exchange->m_fishGuid = fish;
        exchange->SetLastDlg(this);
        exchange->Show(true);
    }
}

void DlgAfterSelectFish::ClickPhoto()
{
    auto* photo = PanelLobbyDlg<DlgHeadCapturer>(kPanelPhotoSlot);
    if (photo)
        photo->SetLastDlg(this);
    Show(false);
    if (!photo)
        return;
    GameUnit* unit = PickedUnit();
    Model* model = unit ? unit->GetModel() : nullptr;
    ModelOwner owner{unit, 0};
    // The photo mode gets the fish as it stands: angles, position, expression and the running
    // animation with its time. Without a model it gets a default position, an empty animation name
    // and time 0.
    photo->Show(true, owner, m_raceName.c_str(), m_rotation, model ? model->GetPosition() : eng::core::vector3d<float>(),
                m_expression ? m_expression->GetButtonIndex() : 0, model ? model->GetCurAnimName() : "",
                model ? model->GetAnimCtrlTime() : 0);
    // Without a model to pose the photo mode stays closed: the panel comes back.
    if (!photo->IsShow())
        Show(true);
}

void DlgAfterSelectFish::ClickShop()
{
    if (!IsFunctionTypeUnlocked(kPanelShopFeature)) {
        ShowLockedTip(kPanelShopTip);
        return;
    }
    auto* shop = PanelLobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
    // A shop already shown is left alone. Otherwise the fish and the way back are set before
    // DisplayChest is called with tab 2.
    if (shop && !shop->IsShow()) {
        shop->SetViewFish(PickedFish());
        shop->SetLastDlg(this);
        shop->DisplayChest(kPanelShopEquipTab);
    }
    Show(false);
}

void DlgAfterSelectFish::ClickBackToTank()
{
    if (Aquarium* tank = Aquarium::s_instance.get()) {
        tank->RecalculateCurPage();
        tank->ResetSelectedIdleFish();
    }
    g_bChooseAquarium = false;
    g_bShowFishDance = false;
    BackToLastDlg();
    // Looked at after BackToLastDlg, since that call may be the one that shows the aquarium
    // dialog.
    auto* home = PanelLobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    if (home && home->IsShow())
        home->ShowTipAndBtns(false);
}

void DlgAfterSelectFish::ClickEnhance()
{
    if (!IsFunctionTypeUnlocked(kPanelEnhanceFeature)) {
        ShowLockedTip(kPanelEnhanceTip);
        return;
    }
    auto* screen = PanelLobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN);
    if (screen)
        screen->SetLastDlg(this);
    // The guid is read before the panel hides and handed over before the other screen is shown;
    // SetLastDlg gives that screen its way back.
    const uint64_t fish = PickedFish();
    Show(false);
    if (!screen)
        return;
    screen->SetIfShowTarFish(true, fish);
    screen->Show(true);
}
