// The boss match's ranking list, its pictures and the count-down that hands on to the next result.
#include "Game/menu/DlgGameBossResult.h"

#include "Game/app/UIColors.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGameOver.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>
#include <string>

namespace {

// Shows the ranking of a finished boss match as a scrolled list and closes itself when the match's
// waiting time runs low. Init looks up the clips, and Show(true) rebuilds the list book, which is
// handed FillListSlot and ClearListSlot as its callbacks. Texts are written when a slot is filled,
// while heads, trophies, item previews and gold icons are drawn in displayCallback for the book's
// first row plus the slot index. The results stay in Game and are looked up again at each use. The
// button and the count-down both end in Close, which passes control to the game-over dialog.
constexpr int kTextLeave = 20, kTextLabel02 = 152, kTextLabel01 = 1885;
constexpr int kSoundOpen = 71;
constexpr float kSnapStepLimit = 1000.0f, kSnapSpeed = 0.6f;
constexpr int kVerticalBar = 2;
constexpr const char* kGoldIcon = "ui/icons/money/gold.png";

// The vector belongs to Game. Null means there is no game, which the two helpers below turn into
// an empty list.
const std::vector<Game::_st_boss_result>* BossResults()
{
    Game* game = Game::getInstance();
    return game ? &game->m_vecBossResult : nullptr;
}

int BossResultCount()
{
    const std::vector<Game::_st_boss_result>* results = BossResults();
    return results ? int(results->size()) : 0;
}

const Game::_st_boss_result* BossResult(int row)
{
    const std::vector<Game::_st_boss_result>* results = BossResults();
    // Both ends are checked before the cast to size_t, because a negative row would wrap to a huge
    // index. Null tells the callers to hide the slot or draw nothing.
    return results && row >= 0 && row < int(results->size()) ? &(*results)[size_t(row)] : nullptr;
}

// A colour of the shared five; an index the table does not hold shows white.
eng::video::SColor FontColour(int index)
{
    return index >= 0 && index < kFontColours ? g_fontcolors[index] : g_fontcolors[kFontColourWhite];
}

std::string Counted(int n)
{
    return FillText("x%s", {DlgBase::GetNumTxtWest(n)});
}

} // namespace

// ---- one row slot ----

void DlgGameBossResult::st_item::Init(BaseMenu* owner, fplayer::character* clip)
{
    menu = owner;
    slot = clip;
    // Without a clip the pointers below keep their null defaults, so there is no search from a
    // null root.
    if (!slot)
        return;
    head = RoradeVO::Find("displayCallbackhead", slot);
    item = RoradeVO::Find("displayCallback01", slot);
    gold = RoradeVO::Find("displayCallback02", slot);
    score = RoradeVO::Find("text03", slot);
    name = RoradeVO::Find("text04", slot);
    amount = RoradeVO::Find("text05", slot);
    goldText = RoradeVO::Find("text06", slot);
    badge = RoradeVO::Find("bgnumber", slot);
    label02 = RoradeVO::Find("text02", slot);
    label01 = RoradeVO::Find("text01", slot);
}

void DlgGameBossResult::st_item::InitTxt()
{
    if (!menu)
        return;
    // A slot is refilled with other rows as the list moves, so the old values are emptied first. A
    // value that FillListSlot has no data for then stays blank and does not show the previous
    // player's.
    for (fplayer::character* text : {score, name, amount, goldText})
        if (text)
            menu->SetSWFText(text, "", eng::video::SColor(0));
    if (label01)
        menu->SetSWFText(label01, CStringManager::GetString(kTextLabel01), g_fontcolors[0]);
    if (label02)
        menu->SetSWFText(label02, CStringManager::GetString(kTextLabel02), g_fontcolors[kFontColourWhite]);
}

// ---- the screen ----

DlgGameBossResult::DlgGameBossResult(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgGameBossResult::Init()
{
    DlgBase::Init();
    InitButtonChr(m_pButton, "btnanniu", m_pDlgChr, true, ADJUST_NONE);
    // The text clip is looked up beneath the button, so the button has to be found first.
    InitTextChr("text", m_pButton, "", &m_pButtonText, true);
    for (int k = 0; k < kSlots; ++k) {
        st_item& item = m_items[k];
        // Clip names count from 1 with two digits: slot 0 is bgitem01 and slot 7 is bgitem08.
        item.Init(m_pMenu, FindUnder(NumberedName("bgplayerrank.group.anim.bgitem%02d", k + 1).c_str()));
        item.InitTxt();
        SetClipFrame(item.badge, k);
    }
    m_pGroup = FindUnder("bgplayerrank.group");
    m_pScrollBar = FindUnder("bgplayerrank.bgScrollbargroup");
    m_book.m_pTouchArea = FindUnder("bgplayerrank.btnscroll");
    _InitText();
    Show(false);
    return true;
}

bool DlgGameBossResult::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgGameBossResult::Show(bool show)
{
    if (show) {
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kSoundOpen), m_pDlgChr, 0);
        // The list is rebuilt before the dialog turns visible, so it matches the results Game
        // holds at this moment.
        InitListBook();
    }
    DlgBase::Show(show);
}

void DlgGameBossResult::InitListBook()
{
    // The touch area found in Init is kept across ResetBook and put back, since the touch handlers
    // compare the touched clip with it.
    fplayer::character* touchArea = m_book.m_pTouchArea;
    m_book.ResetBook();
    m_book.m_pTouchArea = touchArea;
    m_book.SetCommonInfo(m_pMenu, this, &DlgGameBossResult::FillListSlot, &DlgGameBossResult::ClearListSlot, false);
    AddBook(&m_book);
    const int count = BossResultCount();
    m_book.SetItemCount(count);
    // The previews were made for the rows of the former list. No row equals -1, so displayCallback
    // builds each model again.
    for (int& row : m_modelRows)
        row = -1;
    if (count > 0) {
        SetClipVisible(m_pGroup, true);
        SetClipVisible(m_pScrollBar, true);
    }
    SetClipFrame(m_pGroup, 0);
    m_book.SetAxis(kVerticalBar);
    m_book.m_pListClip = m_pGroup;
    m_book.m_pSlotClip0 = m_items[0].slot;
    m_book.m_pSlotClip1 = m_items[1].slot;
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kVisibleRows;
    // There is one slot more than the seven visible rows, which leaves a spare for a row that is
    // only partly scrolled in.
    m_book.m_slotCount = m_book.m_slotRows = kSlots;
    m_book.m_pScrollBarClip = m_pScrollBar;
    m_book.m_snapStepLimit = kSnapStepLimit;
    m_book.m_snapSpeed = kSnapSpeed;
    ClearListSlot();
    if (!m_pGroup || !m_items[0].slot || !m_items[1].slot) {
        // Without the list's clips the slots show the first rows unscrolled.
        for (int k = 0; k < kSlots; ++k)
            FillListSlot(k, k, 1);
        return;
    }
    // The distance between the first two slots is the height of a row. With a pitch of 40 and 10
    // results the bar is given 280 for the visible part and 400 for the whole list.
    const float pitch = GetClipMember(m_items[1].slot, "_y") - GetClipMember(m_items[0].slot, "_y");
    m_book.m_scrollBar.Init(kVerticalBar, m_pMenu, m_pScrollBar, pitch * kVisibleRows, pitch * float(count));
    m_book.UpdateAnimstartAndItemwidth();
    m_book.InitAnimStart();
    m_book.InitFirstItemIdx();
    m_book.UpdateMoveScope();
    m_book.Rebind();
    // Even a list that fits shows its bar.
    SetClipVisible(m_pScrollBar, count > 0);
}

// Returns the following row in every case, also for a bad slot or a row without a result, so the
// caller can keep counting. The last argument is not needed because a slot holds one row.
int DlgGameBossResult::FillListSlot(int slot, int row, int)
{
    if (slot < 0 || slot >= kSlots)
        return row + 1;
    st_item& item = m_items[slot];
    item.InitTxt();
    const Game::_st_boss_result* result = BossResult(row);
    if (!result) {
        SetClipVisible(item.slot, false);
        return row + 1;
    }
    SetClipVisible(item.slot, true);
    PlayGround* ground = MatchPlayGround();
    if (ground)
        for (const ScoreBoardMember& member : ground->m_scoreBoard) {
            // The result holds only the player's id, so score and name come from the scoreboard
            // entry with the same id. Without a match ground or a matching entry both texts stay
            // blank from InitTxt.
            if (!(member.userId == result->player))
                continue;
            if (item.score)
                m_pMenu->SetSWFText(item.score, GetNumTxtWest(member.score).c_str(), g_fontcolors[0]);
            if (item.name)
                m_pMenu->SetSWFText(item.name, SanitizePlayerText(member.name).c_str(),
                                    g_fontcolors[kFontColourWhite]);
            break;
        }
    if (item.amount)
        m_pMenu->SetSWFText(item.amount, Counted(result->goods.goodsAmount[0]).c_str(), FontColour(result->valueB));
    // A gold value of 0 leaves the text empty instead of showing a zero count.
    if (item.gold && item.goldText && result->valueA != 0)
        m_pMenu->SetSWFText(item.goldText, Counted(result->valueA).c_str(), g_fontcolors[kFontColourWhite]);
    // A row beyond the badge's last frame uses frame 0, so a frame that does not exist is not
    // asked for. With 8 frames, row 7 shows frame 7 and row 8 shows frame 0.
    if (item.badge)
        SetClipFrame(item.badge, row < item.badge->get_frame_count() ? row : 0);
    return row + 1;
}

void DlgGameBossResult::ClearListSlot()
{
    for (st_item& item : m_items)
        SetClipVisible(item.slot, false);
}

int DlgGameBossResult::FirstShownRow() const
{
    return m_book.m_firstItemIdx;
}

void DlgGameBossResult::Update(int ms)
{
    PlayGround* ground = MatchPlayGround();
    // Whole seconds left, less the 10 kept in reserve. For a wait of 30000 ms with 5500 passed
    // this is 24 - 10 = 14. At exactly 10000 ms left it is 0 and still shown; at 9999 it is -1 and
    // the screen closes.
    const int seconds = (_default_result_wait_time - (ground ? ground->m_sinceGameOver : 0)) / 1000 -
                        kCloseBeforeMs / 1000;
    if (seconds < 0) {
        Close();
        return;
    }
    if (m_pButtonText)
        SetText(m_pButtonText, FillText("%s(%d)", {CStringManager::GetString(kTextLeave), seconds}).c_str());
    DlgBase::Update(ms);
}

void DlgGameBossResult::Close()
{
    Show(false);
    IGM* igm = IGM::s_instance.get();
    auto* over = igm ? dynamic_cast<DlgGameOver*>(igm->GetDlg(IGM::DLG_GAME_OVER)) : nullptr;
    if (!over)
        return;
    // The flag is cleared before ShowNextDlg so that the call already finds it false. This screen
    // was hidden first, so it goes away even when there is no game-over dialog.
    over->m_overShown = false;
    over->ShowNextDlg();
}

// ---- touches ----

bool DlgGameBossResult::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    return ch && (ch == m_book.m_pTouchArea || ch == m_pButton);
}

bool DlgGameBossResult::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    return ch && (ch == m_book.m_pTouchArea || ch == m_pButton);
}

bool DlgGameBossResult::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Only the list area can be dragged; the button answers to presses, releases and clicks.
    return ch && ch == m_book.m_pTouchArea;
}

bool DlgGameBossResult::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    if (ch == m_pButton) {
        Close();
        return true;
    }
    return ch == m_book.m_pTouchArea;
}

// ---- pictures ----

void DlgGameBossResult::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    // Each slot takes three consecutive ids: 3k for the head, 3k + 1 for the item and 3k + 2 for
    // the gold. displayCallback undoes this by division, so id 7 is the item of slot 2.
    for (int k = 0; k < kSlots; ++k) {
        AddDisplayCallback(callback, m_items[k].head, 3 * k);
        AddDisplayCallback(callback, m_items[k].item, 3 * k + 1);
        AddDisplayCallback(callback, m_items[k].gold, 3 * k + 2);
    }
}

void DlgGameBossResult::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const int k = id / 3;
    // The id itself is tested as well as k, because -1 / 3 is 0 in C++ and would pass for the
    // first slot.
    if (id < 0 || k >= kSlots)
        return;
    // Slots follow the scroll position: with first row 4, slot 2 draws row 6.
    const int row = FirstShownRow() + k;
    const Game::_st_boss_result* result = BossResult(row);
    if (!result)
        return;
    switch (id % 3) {
    case 0:
        ShowUserIcon(result->player, x, y, w, h, m_items[k].head, false, nullptr);
        ShowUserTrophyIcon(result->player, x, y, w, h, nullptr, false);
        return;
    case 1: {
        // This runs at each drawing, so the model is built only when the slot has moved to another
        // row and is reused otherwise.
        if (m_modelRows[k] != row) {
            ObjectMgr* objects = ObjectMgr::s_instance.get();
            Aquarium* tank = Aquarium::s_instance.get();
            Player* fish = objects && tank ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
            // Emptied first so that nothing of the former row's item remains in the new preview.
            m_models[k] = ModelInfo();
            DlgChestShop::SetStoreModel(&result->goods, m_models[k], fish, false);
            m_modelRows[k] = row;
        }
        DlgChestShop::RenderModel(m_models[k], x, y, w, h, colour, m_items[k].item, 1.0f, 1.0f, nullptr, false, 1.0f,
                                  true);
        return;
    }
    default:
        DrawImage(kGoldIcon, x, y, w, h, nullptr);
        return;
    }
}
