/*
 * Runs the submenu panel that shows one category of features as icon buttons. Show takes the
 * category set earlier by SetMenuType; ShowButtons then loads the entries, requests data they
 * depend on, resets the slots and lets the Book fill them through SetSubmenuItem. Entries and
 * slots are separate: a slot's dataIndex names the entry it shows, and drawing and badges go
 * through it. Touches arrive on one scroll button, are hit-tested against the slots and are
 * dispatched by category in onClickedButtons. Init must come before the first opening, because it
 * records the home positions that later openings restore.
 */
#include "Game/menu/DlgSubmenu.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/StrengthenWindow.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/core/rect.h"
#include "eng/video/C2DDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Indexed by category number, the same numbers onClickedButtons switches on. These strings are
// part of the stored keys, so reordering or renaming them would detach users' saved new marks from
// their categories.
constexpr const char* kSubmenuConfigSuffix[DlgSubmenu::kTypes] = {
    "_menu_group_shop",    "_menu_group_bag",        "_menu_group_game", "_menu_group_friend",
    "_menu_group_setting", "_menu_group_createroom", "_menu_group_rank", "_menu_group_gallery",
    "_menu_group_gift",    "_menu_group_tech"};
// The feature types' unlock levels; the submenu keeps its own copy.
constexpr int kSubmenuFuncUnlockLevel[] = {5, 5, 5, 5, 8, 5, 10, 12, 2, 6, 13, 13, 4, 5, 8};
constexpr int kSubmenuLockText = 2136;
constexpr int kSubmenuGalleryWait = 117;
constexpr int kSubmenuScrollMode = 1;
constexpr int kSubmenuPerLine = 2;
constexpr int kSubmenuVisibleColumns = 3;
constexpr int kSubmenuFilledColumns = 5;
// Kept on both sides of the middle in the four-entry layout of SetButtonPos, so the two columns
// end up twice this far apart.
constexpr float kSubmenuRowGap = 50.0f;
constexpr float kSubmenuDesignWidth = 960.0f;
// A new mark is one bit of a 32-bit mask.
constexpr int kSubmenuMarkBits = 32;

// Passes a null parent through as a null result, so a missing clip leaves its children null too.
fplayer::character* SubmenuFind(const char* path, fplayer::character* from)
{
    return from ? RoradeVO::Find(path, from) : nullptr;
}

// Without a session the text is empty, and the configuration key built from it is then the bare
// category suffix.
std::string SubmenuUserIdText()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId.c_str() : "";
}

void SubmenuSetText(BaseMenu* menu, fplayer::character* clip, const std::string& text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

// Gives null when there is no CGM or when the slot holds a dialog of another type, so callers test
// just the one pointer.
template <class D>
D* SubmenuCgmDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<D*>(cgm->GetDlg(slot)) : nullptr;
}

} // namespace

// ---- a button slot ----

void st_item::init(BaseMenu* owner, fplayer::character* slotClip)
{
    // A slot whose clip is missing keeps its other pointers null. The code that later touches
    // clip, btn or stateClip directly checks for that.
    menu = owner;
    clip = slotClip;
    if (!clip)
        return;
    stateClip = clip;
    StopClipOnFrame(stateClip, DlgSubmenu::kFrameNormal);
    text = SubmenuFind("text", clip);
    btn = SubmenuFind("btn", clip);
    iconCallback = SubmenuFind("displaycallback", clip);
    timeBg = SubmenuFind("bgtime", clip);
    tipGroup = SubmenuFind("bgtipgroup", clip);
    tip2 = SubmenuFind("bgtipgroup.bgtip02", clip);
    tip2Text = SubmenuFind("bgtipgroup.bgtip02.bgnews.txtnews", clip);
    tip1 = SubmenuFind("bgtipgroup.bgtip01", clip);
    tip1Text = SubmenuFind("bgtipgroup.bgtip01.txtnews", clip);
    tip = SubmenuFind("bgtipgroup.bgtip", clip);
    newMark = SubmenuFind("newtubiao", clip);
    lockMark = SubmenuFind("shuozi", clip);
    lockText = SubmenuFind("txt", clip);
    // The home position has to be read before initShow, which writes homeX and homeY back to the
    // clip. In the other order the button would jump to 0, 0.
    homeX = GetClipMember(clip, "_x");
    homeY = GetClipMember(clip, "_y");
    initShow();
}

void st_item::HideTipDecorations()
{
    for (const char* name : {"bgfinish", "bgtip", "bgtenews"})
        SetClipVisible(SubmenuFind(name, tip), false);
}

// Returns the slot to its empty state: no entry, home position, badges and button hidden. The
// dataIndex of -1 is what makes displayCallback and SlotShowingId pass over it. Restoring the
// position also undoes the special layouts of SetButtonPos.
void st_item::initShow()
{
    dataIndex = -1;
    if (!clip)
        return;
    SetClipMember(clip, "_x", homeX);
    SetClipMember(clip, "_y", homeY);
    SetClipVisible(tip2, false);
    SetClipVisible(tip1, false);
    HideTipDecorations();
    SetClipVisible(clip, false);
}

// ---- the dialog ----

DlgSubmenu::DlgSubmenu(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgSubmenu::Init()
{
    DlgBase::Init();
    m_group = FindUnder("bggroup_mo");
    m_mask = FindUnder("mask");
    // Clips are numbered from 01 to 12 while the array starts at 0. Two neighbouring slots form a
    // column: column c owns slots 2c and 2c + 1.
    for (int n = 1; n <= kSlots; ++n)
        m_slots[n - 1].init(m_pMenu, m_pDlgChr ? FindUnder(NumberedName("bggroup_mo.animbgpaihang.bgfunction%02d", n).c_str()) : nullptr);
    // Read while the list is still unscrolled; InitSubmenuBook puts the group back here at each
    // filling.
    m_groupHomeX = GetClipMember(m_group, "_x");
    _InitText();
    Show(false);
    m_book.m_pTouchArea = m_pScrollBtn;
    return true;
}

void DlgSubmenu::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The slot number doubles as the callback id, which displayCallback uses to find its slot
    // again.
    for (int i = 0; i < kSlots; ++i)
        AddDisplayCallback(callback, m_slots[i].iconCallback, i);
}

bool DlgSubmenu::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgSubmenu::Show(bool show)
{
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    // Waits left over from an earlier opening are dropped here; the rank wait is set again below
    // if it still applies.
    m_bWaitGuildList = false;
    m_bWaitGuildCreate = false;
    m_bWaitRankList = false;
    _InitText();
    // The rank category can open before its list has arrived. The panel then shows without
    // ShowButtons having run, presses and clicks are refused, and Update fills the buttons once
    // the leaderboard classes are there.
    if (m_menuType == kRankType) {
        Game* game = Game::getInstance();
        if (!game || game->IsRankListObtained())
            ShowButtons(kRankType);
        else
            m_bWaitRankList = true;
    } else {
        ShowButtons(m_menuType);
    }
    // A category without entries has already handed over to the dialog to return to.
    if (!m_bWaitRankList && m_count == 0)
        return;
    DlgBase::Show(true);
}

// The order matters. PreprocessData refreshes the gift counters that the badges read while the
// book fills the slots. The slots go back to their homes before the book is set up, and
// SetButtonPos comes last because initShow, also called for empty slots during filling, would undo
// its positions.
void DlgSubmenu::ShowButtons(int type)
{
    SetButtonData(type);
    PreprocessData(type);
    for (st_item& slot : m_slots)
        slot.initShow();
    InitSubmenuBook();
    SetButtonPos(m_count);
}

void DlgSubmenu::PreprocessData(int type)
{
    CGameSession* session = CGameSession::s_instance.get();
    // The gallery is requested just while its manager still reports a need for it, so reopening
    // the category later sends nothing.
    if (type == 7) {
        GalleryManager* gallery = GalleryManager::s_instance.get();
        if (!gallery || !gallery->GetNeedGetGallery())
            return;
        if (session)
            session->SendGetGallery(true);
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->SetOverTimeUIWait(kSubmenuGalleryWait, false);
    } else if (type == kTechType) {
        Game* game = Game::getInstance();
        // An empty list means the strengthen data has not been loaded yet; once it holds
        // something, no further query is sent from here.
        if (game && game->m_vecStrengthenInfo.empty())
            SendEnhanceQuery();
    } else if (type == kGiftType) {
        UpdateRewardTime();
    }
}

void DlgSubmenu::UpdateRewardTime()
{
    // The gift buttons' badges read the centre's counters: bring them up to date first.
    if (DlgReward* rewards = SubmenuCgmDlg<DlgReward>(CGM::DLG_REWARD))
        rewards->CheckRewardStatus();
}

// ---- the list ----

void DlgSubmenu::InitSubmenuBook()
{
    // The list starts at its first column wherever the last opening left it.
    SetClipMember(m_group, "_x", m_groupHomeX);
    m_book.ResetBook();
    m_book.m_pTouchArea = m_pScrollBtn;
    // The book calls back into SetSubmenuItem to fill a column and ClearSubmenu to empty the
    // slots.
    m_book.SetCommonInfo(m_pMenu, this, &DlgSubmenu::SetSubmenuItem, &DlgSubmenu::ClearSubmenu, true);
    m_book.m_itemCount = m_count;
    m_book.m_bEnabled = 1;
    m_book.SetAxis(1);
    m_book.m_scrollBar.Init(kSubmenuScrollMode, m_pMenu, nullptr, float(kSubmenuVisibleColumns), float(m_count));
    m_book.m_perRow = kSubmenuPerLine;
    m_book.m_pListClip = m_group;
    m_book.m_visibleRows = kSubmenuVisibleColumns;
    m_book.m_slotRows = kSubmenuFilledColumns;
    m_book.m_slotCount = kColumns;
    // Slots 0 and 2 are the first buttons of two adjacent columns. Slots 0 and 1 would not do as a
    // pair, since they share a column and differ in height.
    m_book.m_pSlotClip0 = m_slots[0].clip;
    m_book.m_pSlotClip1 = m_slots[2].clip;
    // The calls below work on the list clip, so without one the set-up ends here and no slot is
    // filled.
    if (!m_group)
        return;
    m_book.UpdateAnimstartAndItemwidth();
    m_book.InitAnimStart();
    m_book.InitFirstItemIdx();
    m_book.UpdateMoveScope();
    m_book.ShowResItem();
    StopClipOnFrame(m_group, 0);
}

// Fills one column with two consecutive entries and returns the index at which the next column
// starts. With five entries, column 2 and first 4 put entry 4 in slot 4 and reset slot 5, as index
// 5 is past the end. The result advances by two even for a column out of range, so a running index
// stays in step.
int DlgSubmenu::SetSubmenuItem(int column, int first, int)
{
    if (column < 0 || column >= kColumns)
        return first + kSubmenuPerLine;
    for (int k = 0; k < kSubmenuPerLine; ++k) {
        st_item& slot = m_slots[2 * column + k];
        const int index = first + k;
        // A textId of -1 marks an entry that takes up its place in the grid but shows no button.
        if (index <= m_book.m_shownLast && index < m_count && m_entries[size_t(index)].textId != -1) {
            SetItemInfo(&slot, index);
            SetClipVisible(slot.clip, true);
        } else {
            slot.initShow();
        }
    }
    return first + kSubmenuPerLine;
}

void DlgSubmenu::ClearSubmenu()
{
    for (st_item& slot : m_slots)
        slot.initShow();
}

// Reaching the unlock level is enough: with level 5 required, a level 4 user is locked out and a
// level 5 user is not. Without a current user nothing counts as locked.
bool DlgSubmenu::IsLocked(const st_submenu_data& entry) const
{
    Game* game = Game::getInstance();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    return user && user->m_level < entry.unlockLevel;
}

void DlgSubmenu::SetItemInfo(st_item* slot, int index)
{
    if (!slot || index < 0 || index >= m_count)
        return;
    const st_submenu_data& entry = m_entries[size_t(index)];
    slot->dataIndex = index;
    SetClipVisible(slot->timeBg, false);
    SetButtonTip(m_menuType, entry.id, slot);
    const bool locked = IsLocked(entry);
    StopClipOnFrame(slot->stateClip, locked ? kFrameLocked : kFrameNormal);
    // The name and the lock text replace each other. The unused one is emptied because the slot
    // may still carry the text of the entry it showed before scrolling.
    if (locked) {
        SubmenuSetText(m_pMenu, slot->lockText,
                       FillText(MenuText(kSubmenuLockText), {entry.unlockLevel}, 128));
        SubmenuSetText(m_pMenu, slot->text, "");
    } else {
        SubmenuSetText(m_pMenu, slot->text, !entry.name.empty() ? entry.name : std::string(MenuText(entry.textId)));
        SubmenuSetText(m_pMenu, slot->lockText, "");
    }
    SetClipVisible(slot->lockMark, locked);
    // A locked entry hides its new mark, and tapping it does not clear the mark either, so the
    // mark appears once the level is reached.
    SetClipVisible(slot->newMark, !locked && IsMenuNew(m_menuType, entry.id));
}

// Works out the count for one entry and shows it in one of two badge styles; a count below 1
// leaves both hidden. Style 2 is used for the online friends alone. The slot may be null, as when
// Update refreshes an entry that is scrolled out of view.
void DlgSubmenu::SetButtonTip(int type, int id, st_item* slot)
{
    int n = 0;
    int style = 1;
    auto* home = dynamic_cast<DlgAquarium*>(LGM::s_instance ? LGM::s_instance->GetDlg(LGM::DLG_AQUARIUM) : nullptr);
    if (type == 8) {
        // For entries 1 and 3 the badge is a plain 1 while the reward is still open; entry 2 shows
        // a real count.
        if (DlgReward* rewards = SubmenuCgmDlg<DlgReward>(CGM::DLG_REWARD)) {
            if (id == 3)
                n = rewards->IsTodayCheckIn() ? 0 : 1;
            else if (id == 2)
                n = rewards->m_nRechargeRewardCount;
            else if (id == 1)
                n = rewards->m_bLoginRewardTaken ? 0 : 1;
        }
    } else if (type == 3 && home) {
        if (id == 0) {
            n = int(m_onlineFriends);
            style = 2;
        } else if (id == 2) {
            n = home->GetGuildNewsCount();
        }
    } else if (type == 1 && home) {
        if (id == 1) {
            // LGM::s_instance needs no check of its own here: home was obtained through it and is
            // not null.
            auto* board = dynamic_cast<DlgMessageBoard*>(LGM::s_instance->GetDlg(LGM::DLG_MESSAGE_BOARD));
            n = board ? board->GetNewVisitCount() : 0;
        } else if (id == 2) {
            n = GetUnreadMailCount();
        }
    }
    if (!slot)
        return;
    SetClipVisible(slot->tip2, false);
    SetClipVisible(slot->tip1, false);
    slot->HideTipDecorations();
    if (n < 1)
        return;
    SubmenuSetText(m_pMenu, style == 1 ? slot->tip1Text : slot->tip2Text, FillText("%d", {n}, 16));
    SetClipVisible(style == 1 ? slot->tip1 : slot->tip2, true);
}

void DlgSubmenu::SetButtonPos(int count)
{
    const float w = m_slots[0].clip ? GetClipMember(m_slots[0].clip, "_width") / 2 : 0.0f;
    // Three entries would fill one column and half of the next. They are spread over the first
    // three columns instead, halfway between the two rows: slot 1 takes the x of slot 2, and slot
    // 2 that of slot 4. The fourth slot is moved as well but stays hidden.
    if (count == 3) {
        const float y = (m_slots[0].homeY + m_slots[1].homeY) / 2;
        for (int i = 0; i < 4; ++i) {
            SetClipMember(m_slots[i].clip, "_x", m_slots[2 * i].homeX);
            SetClipMember(m_slots[i].clip, "_y", y);
        }
    } else if (count == 4) {
        // Centres the two columns. With a button 200 wide, w is 100 and the columns go to 480 - 50
        // - 100 = 330 and 480 + 50 + 100 = 630. The heights stay at home.
        for (int i = 0; i < 4; ++i)
            SetClipMember(m_slots[i].clip, "_x",
                          i < 2 ? kSubmenuDesignWidth / 2 - kSubmenuRowGap - w
                                : kSubmenuDesignWidth / 2 + kSubmenuRowGap + w);
    }
}

// ---- new marks ----

std::string DlgSubmenu::MenuConfigKey(int type)
{
    // For user id 42 and type 1 the key is "42_menu_group_bag". The empty key for a bad type makes
    // SaveMenuClick write nothing.
    if (type < 0 || type >= kTypes)
        return "";
    return SubmenuUserIdText() + kSubmenuConfigSuffix[type];
}

int DlgSubmenu::FunctionTypeUnlockLevel(int type)
{
    constexpr int kCount = int(sizeof kSubmenuFuncUnlockLevel / sizeof kSubmenuFuncUnlockLevel[0]);
    // Type 4 gives 8, for example; a negative type gives 0 just like one past the end.
    return type >= 0 && type < kCount ? kSubmenuFuncUnlockLevel[type] : 0;
}

namespace {

// The stored mask; false when the key is missing. A value that is no number counts as no tap.
bool SubmenuReadMask(const std::string& key, uint32_t& mask)
{
    char value[32] = {};
    mask = 0;
    if (key.empty() || !LGM::GetLocalConfig(key.c_str(), value))
        return false;
    // strtoll sets errno on failure but never clears it, so an old error would otherwise make a
    // good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(value, &end, 10);
    // Negative numbers are accepted because SaveMenuClick writes the mask as a signed int: with
    // bit 31 set, the text starts with a minus. The cast below turns it back into the same 32
    // bits. An empty value or trailing characters are rejected.
    if (end == value || *end != 0 || errno != 0 || n < INT32_MIN || n > UINT32_MAX) {
        LOG_E("submenu: new-mark value \"%s\" of %s is not a number", value, key.c_str());
        return true;
    }
    mask = uint32_t(n);
    return true;
}

} // namespace

bool DlgSubmenu::IsMenuNew(int type, int id) const
{
    // Ids past the mask's bits have no mark.
    if (id < 0 || id >= kSubmenuMarkBits)
        return false;
    uint32_t mask = 0;
    // No stored mask means nothing in this category was tapped yet, so the entry is new.
    if (!SubmenuReadMask(MenuConfigKey(type), mask))
        return true;
    // A stored 5 has bits 0 and 2 set: ids 0 and 2 were tapped, while id 1 is still new.
    return (mask & (uint32_t(1) << id)) == 0;
}

void DlgSubmenu::SaveMenuClick(int type, int id)
{
    const std::string key = MenuConfigKey(type);
    if (id < 0 || id >= kSubmenuMarkBits || key.empty())
        return;
    uint32_t mask = 0;
    // The result is ignored on purpose: a missing or unreadable value leaves the mask at 0, and
    // the tap is then stored as its first bit. Otherwise the bits of the other entries are kept.
    SubmenuReadMask(key, mask);
    mask |= uint32_t(1) << id;
    char value[16];
    std::snprintf(value, sizeof value, "%d", int32_t(mask));
    LGM::SetLocalConfig(key.c_str(), value);
    LGM::_SaveLocalConfig();
}

// ---- drawing ----

void DlgSubmenu::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id < 0 || id >= kSlots)
        return;
    const int index = m_slots[id].dataIndex;
    if (index < 0 || index >= m_count)
        return;
    const st_submenu_data& entry = m_entries[size_t(index)];
    const std::string path = "texture/2d/menuicon/" + entry.icon;
    // The margin on each side as a share of the size, which keeps the icon centred. With scale 0.8
    // it is 0.1, so a box from 0 to 100 is drawn from 10 to 90.
    const float f = (1.0f - entry.scale) / 2;
    const eng::core::rect<int> dest(int(float(x) + float(w) * f), int(float(y) + float(h) * f),
                                    int(float(x + w) - float(w) * f), int(float(y + h) - float(h) * f));
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(path.c_str(), IsLocked(entry)) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (!icon || !icon->texture || !driver)
        return;
    const eng::core::rect<int> clip = ClipScreenRect(m_mask);
    // Clipping to the mask keeps icons of half-scrolled columns inside the list, since they are
    // drawn by the driver and not by the movie.
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, m_mask ? &clip : nullptr, nullptr,
                                       true);
}

// ---- per frame ----

st_item* DlgSubmenu::SlotShowingId(int id)
{
    // The range check guards the lookup against a slot whose index no longer fits the current
    // entries.
    for (st_item& slot : m_slots)
        if (slot.dataIndex >= 0 && slot.dataIndex < m_count && m_entries[size_t(slot.dataIndex)].id == id)
            return &slot;
    return nullptr;
}

void DlgSubmenu::Update(int ms)
{
    DlgBase::Update(ms);
    m_book.Update(ms);
    UpdateGuildPageShow();
    if (m_menuType == 3) {
        CGameSession* session = CGameSession::s_instance.get();
        const uint32_t online = session ? session->m_client.GetOnlineFriendCount() : 0;
        if (online != m_onlineFriends) {
            // Stored before the call, because SetButtonTip reads the count from this member.
            // Comparing first limits the badge work to frames in which the number changed.
            m_onlineFriends = online;
            SetButtonTip(3, 0, SlotShowingId(0));
        }
    }
    Game* game = Game::getInstance();
    if (m_bWaitRankList && game && !game->m_vecLeaderboardClasses.empty()) {
        m_bWaitRankList = false;
        ShowButtons(kRankType);
    }
}

// ---- touches ----

bool DlgSubmenu::InputRefused() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

// Hit-tests the visible slots and derives the entry from the book's first index, not from
// dataIndex. With a first index of 2, slot 3 gives entry 5.
int DlgSubmenu::EntryUnderCursor(int controller, const RoradeVO::Cursor& cursor, int* slotOut) const
{
    for (int column = 0; column < kColumns; ++column)
        for (int k = 0; k < kSubmenuPerLine; ++k) {
            const st_item& slot = m_slots[2 * column + k];
            if (!slot.clip || !slot.clip->m_visible || !slot.btn || !IsCursorOnChr(slot.btn, controller, cursor))
                continue;
            if (slotOut)
                *slotOut = 2 * column + k;
            return m_book.m_firstItemIdx + 2 * column + k;
        }
    return -1;
}

bool DlgSubmenu::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused() || m_bWaitRankList)
        return false;
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onPressed(path, ch, controller, cursor);
    m_pressCursor = cursor;
    int slot = -1;
    const int index = EntryUnderCursor(controller, cursor, &slot);
    if (index >= 0) {
        fplayer::character* state = m_slots[slot].stateClip;
        // Frames 0 and 1 are normal and pressed; the locked frame 2 lies above them, so a locked
        // button keeps its look when touched.
        if (state && state->get_current_frame() <= kFramePressed)
            StopClipOnFrame(state, kFramePressed);
        m_pressedIndex = index;
    }
    return true;
}

bool DlgSubmenu::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused() || m_bWaitRankList)
        return false;
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onReleased(path, ch, controller, cursor);
    // Resets the visible slots, not just the pressed one, as the finger may have slid elsewhere
    // before lifting. Locked buttons are again left on their frame.
    for (st_item& slot : m_slots)
        if (slot.clip && slot.clip->m_visible && slot.stateClip &&
            slot.stateClip->get_current_frame() <= kFramePressed)
            StopClipOnFrame(slot.stateClip, kFrameNormal);
    return true;
}

bool DlgSubmenu::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

bool DlgSubmenu::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused() || m_bWaitRankList)
        return false;
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onClicked(path, ch, controller, cursor);
    // The book tells a tap from a scroll; a touch that moved the list must not open the entry it
    // ends on.
    if (m_book.m_moveState != BookImpl::MOVE_CLICKED)
        return false;
    onClickedButtons(ch, controller, cursor);
    return true;
}

void DlgSubmenu::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // The scroll button covers the gaps between buttons too. Its sound is left to
    // onClickedButtons, which plays it once an entry is really hit.
    if (ch && ch == m_pScrollBtn)
        return;
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

void DlgSubmenu::onClickedButtons(const fplayer::character*, int controller, const RoradeVO::Cursor& cursor)
{
    const int index = EntryUnderCursor(controller, cursor, nullptr);
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    // A tap counts when press and click meet the same entry. The remembered index is cleared
    // first, so it cannot serve a second click.
    if (index != pressed || index < 0 || index >= m_count)
        return;
    // A copy, not a reference: the handlers below run before the id is used again for the new
    // mark, and the copy stays valid whatever happens to the list meanwhile.
    const st_submenu_data entry = m_entries[size_t(index)];
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLICK, nullptr, 0);
    Game* game = Game::getInstance();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (user && user->m_level < entry.unlockLevel) {
        ShowLockedTip(entry.unlockLevel);
        return;
    }
    const int type = m_menuType;
    // Handlers that take this flag can keep the panel open by clearing it. Settings and rank do
    // not take it, so those two always close the panel.
    bool closeAfter = true;
    switch (type) {
    case 0: onClickedShop(entry.id, closeAfter); break;
    case 1: onClickedMsg(entry.id, closeAfter); break;
    case 2: onClickedGame(entry.id, closeAfter); break;
    case 3: onClickedFriend(entry.id, closeAfter); break;
    case 4: OpenSettings(entry.id); break;
    case 5: onClickedCreate(entry.id, closeAfter); break;
    case kRankType: OpenRank(entry.id); break;
    case 7: onClickedGallery(entry.id, closeAfter); break;
    case 8: onClickedGift(entry.id, closeAfter); break;
    case kTechType: onClickedTech(entry.id, closeAfter); break;
    default: break;
    }
    if (closeAfter) {
        DlgBase* home = LGM::s_instance ? LGM::s_instance->GetDlg(LGM::DLG_AQUARIUM) : nullptr;
        if (home && home->IsShow())
            home->Show(false);
        Show(false);
    }
    // The check spares a write of the configuration on repeated taps, and leaves out ids that have
    // no bit in the mask.
    if (IsMenuNew(type, entry.id))
        SaveMenuClick(type, entry.id);
}
