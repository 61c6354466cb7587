/*
 * Fetches the notice list and its pictures, and shows them as a scrolling list of titles beside
 * one notice's content. getNoticeAqurium sends the request; the two web callbacks store what
 * arrives and move m_state on, and Update does the interface work from there, all three steps
 * meeting in m_state. The callbacks and Update hold m_lock while they touch the shared list. Title
 * rows are a fixed set of slots that the title book refills from m_notices through FillTittleSlot,
 * so a slot number and a notice index differ by the book's m_shownFirst. m_shown keeps a copy of
 * the notice on display, which the picture, the details button and the highlight rely on.
 */
#include "Game/menu/DlgNoticeBoard.h"

#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/2d/NoticePictureName.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/strings/StringManager.h"
#include "base/io/ExternalFile.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Both numbers are text ids handed to MenuText.
constexpr int kNoticeWindowTitle = 267;
constexpr int kNoticeDetailsText = 816;
// The title list: rows visible at once and rows of the shown range.
constexpr int kNoticeVisibleRows = 5;
constexpr int kNoticeShownRows = 8;
// Room below the content's text and picture.
constexpr float kNoticeContentMargin = 50.0f;
// A content drag longer than this is no tap on the picture.
constexpr float kNoticeTapSlack = 0.5f;
// The lowest level at which the board may open by itself; level 5 passes the test, level 4 does
// not.
constexpr int kNoticeAutoOpenLevel = 5;

eng::video::SColor NoticeColour(uint32_t argb)
{
    return eng::video::SColor(argb);
}

} // namespace

// Shared by all rows: Init measures the title's resting position and the visible width once, on
// the first row, so the rows need the same layout.
float DlgNoticeBoard::_st_announcement::fTextOrigPos = 0;
float DlgNoticeBoard::_st_announcement::fTextFrameW = 0;

// ---- one title row ----

void DlgNoticeBoard::_st_announcement::StopRoll()
{
    // A rollTextId of -1 means the title is not rolling.
    if (rollTextId == -1)
        return;
    // The title goes back to its resting position, or it would stay shifted by as far as the roll
    // had moved it.
    if (titleText)
        SetClipMember(titleText, "_x", fTextOrigPos);
    if (RollTextMgr* rolls = RollTextMgr::s_instance.get())
        rolls->StopRollText(rollTextId);
    rollTextId = -1;
}

void DlgNoticeBoard::_st_announcement::reset()
{
    // Has to come before the pointers are cleared, because it moves titleText back to its place.
    StopRoll();
    itemClip = itemRoot = button = titleText = callbackClip = nullptr;
    id.clear();
    title.clear();
    time.clear();
    content.clear();
    type = -1;
    titleChanged = false;
    imageReady = false;
}

void DlgNoticeBoard::_st_announcement::setStringAndId(const std::string& newTitle, const std::string& newTime,
                                                      int newType, const std::string& newId)
{
    StopRoll();
    // Compared before the assignment below, which would make the two titles equal.
    titleChanged = newTitle != title;
    title = newTitle;
    time = newTime;
    type = newType;
    id = newId;
}

void DlgNoticeBoard::_st_announcement::setTitleColor(BaseMenu* menu, uint32_t colour)
{
    if (!menu || !titleText)
        return;
    // The text is set before textWidth is read, so the width belongs to the new title.
    menu->SetSWFText(titleText, title.c_str(), NoticeColour(colour));
    if (rollTextId != -1 && titleChanged)
        StopRoll();
    titleChanged = false;
    const float width = GetClipMember(titleText, "textWidth");
    // Only a title wider than its frame rolls: with a frame of 200, a width of 260 starts a roll
    // and 180 stays still. A roll already running is not started twice.
    if (width > fTextFrameW && rollTextId == -1)
        rollTextId = RollTextMgr::instance()->StartRollText(fTextOrigPos, fTextFrameW, width, true, false);
}

// ---- the board ----

DlgNoticeBoard::DlgNoticeBoard(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
}

DlgNoticeBoard::~DlgNoticeBoard()
{
    // The rolls are known to RollTextMgr by id, so destroying the rows would not end them.
    for (_st_announcement& row : m_slots)
        row.StopRoll();
}

bool DlgNoticeBoard::Init()
{
    DlgBase::Init();
    InitButtonChr(m_closeBtn, "btnWindowClose", nullptr, true, ADJUST_NONE);
    m_windowTitle = FindUnder("txttitle");
    for (int n = 0; n < kRows; ++n) {
        _st_announcement& row = m_slots[n];
        // Slots count from 0 and clips from 1 with two digits: slot 0 is bgnoticeitem01, slot 4 is
        // bgnoticeitem05.
        const std::string name = NumberedName("bgchoose.bglinegroup.anim.bgnoticeitem%02d", n + 1);
        // A row whose clip is missing keeps its null pointers, and setTitleColor then does nothing
        // for it.
        if (fplayer::character* clip = FindUnder(name.c_str())) {
            row.button = FindUnder("bgannouncement.btn", clip);
            row.titleText = FindUnder("bgannouncement.text", clip);
            row.callbackClip = FindUnder("displayCallback", clip);
            SetClipVisible(row.callbackClip, false);
            row.itemClip = row.itemRoot = clip;
            SetClipFrame(clip, 0);
        }
        row.setTitleColor(m_pMenu, kTitleColour);
    }
    // These measurements are needed before titles are filled in, since setTitleColor decides by
    // them whether a title rolls.
    if (m_slots[0].itemClip) {
        _st_announcement::fTextFrameW = GetClipMember(FindUnder("mask", m_slots[0].itemClip), "_width");
        _st_announcement::fTextOrigPos = GetClipMember(m_slots[0].titleText, "_x");
    }
    // One clip serves both as the place where the picture is drawn and as the area that takes the
    // tap.
    m_pictureClick = m_pictureArea = FindUnder("displaycallbackimage");
    m_contentText = FindUnder("bgxinxi.text");
    SetText(m_contentText, "");
    m_pScrollBtn = FindUnder("btnscroll");
    // The touch areas are looked up only here; InitContenBook and InitTittleBook carry them across
    // each reset of their book.
    m_contentBook.m_pTouchArea = FindUnder("btnscroll.btnscroll");
    m_titleBook.m_pTouchArea = FindUnder("bgchoose.btnscroll");
    m_detailsBtn = FindUnder("btnxiangxixinxi");
    SetClipFrame(m_detailsBtn, 0);
    m_detailsText = FindUnder("btnxiangxixinxi.text");
    _InitText();
    Show(false);
    return true;
}

void DlgNoticeBoard::_InitText()
{
    RollTextMgr* rolls = RollTextMgr::s_instance.get();
    // Runs on each Update and copies the current roll position into the title clips, which is what
    // makes long titles move. The loop ends at the first row without an id, so filled rows have to
    // follow one another from slot 0.
    for (int n = 0; n < kRows && !m_slots[n].id.empty(); ++n) {
        float x = 0;
        if (rolls && m_slots[n].rollTextId != -1 && rolls->GetXPosValue(m_slots[n].rollTextId, x))
            SetClipMember(m_slots[n].titleText, "_x", x);
    }
    SetText(m_windowTitle, MenuText(kNoticeWindowTitle));
    SetText(m_detailsText, MenuText(kNoticeDetailsText));
}

bool DlgNoticeBoard::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgNoticeBoard::Show(bool show)
{
    if (show) {
        LGM* lgm = LGM::s_instance.get();
        DlgBase* setup = lgm ? lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG) : nullptr;
        // The account setup dialog goes first: while it is open, a request to show the board only
        // keeps it hidden.
        if (setup && setup->IsShow()) {
            SetClipVisible(m_pDlgChr, false);
            return;
        }
        // The list is rebuilt from m_notices before the board becomes visible.
        InitTittleBook();
    }
    DlgBase::Show(show);
}

int DlgNoticeBoard::getNoticeAqurium()
{
    // Returns the current state while earlier work is still going on, otherwise 1 for a request
    // sent and 0 for one that could not be sent.
    if (m_state != STATE_IDLE)
        return m_state;
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    // Set before the request leaves, because the callback tests for this state and may run before
    // the call returns.
    m_state = STATE_LIST_ASKED;
    const bool sent = portal && portal->getNoticesAsync(&DlgNoticeBoard::CallbackGetNotice, this);
    // A request that never left gets no answer: the next call asks again.
    if (!sent)
        m_state = STATE_IDLE;
    return sent ? 1 : 0;
}

void DlgNoticeBoard::ShowNoticeByIdx(int index)
{
    Show(true);
    m_titleBook.SetFirstItemIdx(index, true);
    // The slots have to hold the new range before SetNoticeContent reads from them.
    m_titleBook.Rebind();
    // The book may start its range before the wanted notice, for example near the end of the list:
    // index 5 with m_shownFirst 3 is slot 2.
    m_curIndex = index - m_titleBook.m_shownFirst;
    SetNoticeContent(m_curIndex);
}

DlgNoticeBoard* DlgNoticeBoard::HeldByOverlay()
{
    // The web callbacks ask CGM for the board instead of using the pointer they were registered
    // with, so an answer that comes after the board is gone finds null and is dropped.
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgNoticeBoard*>(cgm->GetDlg(CGM::DLG_NOTICE_BOARD)) : nullptr;
}

void DlgNoticeBoard::CallbackGetNotice(const std::vector<NoticeInfo>& notices, bool changed, void*)
{
    DlgNoticeBoard* board = HeldByOverlay();
    if (!board)
        return;
    std::lock_guard<std::mutex> hold(board->m_lock);
    board->m_notices.clear();
    // The old position means nothing in the new list. The id is kept, and the loop below finds the
    // notice again by it: if two new notices now stand before the one shown at 0, the index
    // becomes 2.
    board->m_shown.index = -1;
    board->m_bannerList.clear();
    // A picture that failed for the previous list may be tried again with this one.
    board->m_failedPictures.clear();
    board->m_listChanged = changed;
    for (size_t i = 0; i < notices.size(); ++i) {
        const NoticeInfo& n = notices[i];
        _st_announcement record;
        record.setStringAndId(n.title, n.time, n.type, n.id);
        record.image = n.image;
        record.banner = n.banner;
        record.link = n.link;
        record.content = n.content;
        // The banner is stored with its notice's position in the list, so notices without a banner
        // leave gaps in the numbers.
        if (!n.banner.empty())
            board->m_bannerList.push_back({n.banner, int(i)});
        if (!board->m_shown.id.empty() && n.id == board->m_shown.id)
            board->m_shown.index = int(i);
        board->m_notices.push_back(record);
        // Set inside the loop, so an empty answer does not reach this state.
        board->m_state = STATE_LIST_RECEIVED;
    }
    // A failed or empty answer ends the request, so the home screen may ask again.
    if (notices.empty() && board->m_state == STATE_LIST_ASKED)
        board->m_state = STATE_IDLE;
}

void DlgNoticeBoard::GetNoticeImageExIO_NameFromURL(const std::string& url, std::string& fileName)
{
    fileName = NoticePictureName(url);
}

bool DlgNoticeBoard::IsStored(const std::string& image)
{
    // A notice without a picture is never reported as stored, so it gets no details button.
    if (image.empty())
        return false;
    std::string name;
    // The download callback names the file through the same function, so both sides agree on the
    // cache file for an address.
    GetNoticeImageExIO_NameFromURL(image, name);
    return IsExFileExist(name.c_str(), EX_FILE_CACHES);
}

void DlgNoticeBoard::GetNoticeImage()
{
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    // Pictures are fetched one at a time. The loop still visits the other rows while one is
    // loading, because their pictures may already be in the cache; the next missing one is asked
    // for in the pass after an arrival.
    for (_st_announcement& row : m_slots) {
        if (row.id.empty() || row.imageReady || row.image.empty() || m_failedPictures.count(row.image))
            continue;
        if (IsStored(row.image)) {
            row.imageReady = true;
            continue;
        }
        if (m_state == STATE_PICTURE_LOADING)
            continue;
        // Set before the call, as the callback moves on only from this state. The callback also
        // takes m_lock, which Update holds here, so it must not run on this thread inside the
        // request itself.
        m_state = STATE_PICTURE_LOADING;
        if (!portal || !portal->getNoticeImageAsync(row.image, &DlgNoticeBoard::CallBackGetNoticeImage, this)) {
            LOG_W("DlgNoticeBoard: the picture %s could not be asked for", row.image.c_str());
            m_failedPictures.insert(row.image);
            // Leaving the loading state lets the loop ask for the next row's picture in the same
            // pass.
            m_state = STATE_PICTURE_ARRIVED;
        }
    }
}

void DlgNoticeBoard::CallBackGetNoticeImage(const char* url, const std::string& body, void*)
{
    DlgNoticeBoard* board = HeldByOverlay();
    if (!board)
        return;
    std::lock_guard<std::mutex> hold(board->m_lock);
    // A null url becomes an empty string, as std::string cannot be built from null.
    const std::string address = url ? url : "";
    std::string name;
    GetNoticeImageExIO_NameFromURL(address, name);
    // A failed picture is left out of this list, so the others and the opening go on.
    if (body.empty() || !WriteExFile(name.c_str(), body, EX_FILE_CACHES)) {
        LOG_W("DlgNoticeBoard: the notice picture %s did not arrive", address.c_str());
        // GetNoticeImage looks failures up by the row's image address, so the entry only takes
        // effect if url is the string that was asked for.
        board->m_failedPictures.insert(address);
    }
    if (board->m_state == STATE_PICTURE_LOADING)
        board->m_state = STATE_PICTURE_ARRIVED;
}

bool DlgNoticeBoard::AutoOpenAllowed() const
{
    // The board does not open by itself while a fish is being selected, a function unlock tip is
    // showing, the tutorial is open, or the player is unknown or below the level.
    if (s_is_selecting_fish)
        return false;
    if (UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get(); unlocks && unlocks->IsShowFuncTip())
        return false;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (!user || user->m_level < kNoticeAutoOpenLevel)
        return false;
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    return !(tuition && tuition->IsShow());
}

void DlgNoticeBoard::UpdateNoticeReceive()
{
    // The list is built first, because GetNoticeImage works on the slots and they are filled from
    // the new notices here.
    if (m_state == STATE_LIST_RECEIVED)
        InitTittleBook();
    if (m_state == STATE_LIST_RECEIVED || m_state == STATE_PICTURE_ARRIVED) {
        GetNoticeImage();
        // Opening the board waits until the rows' pictures have arrived or failed; the next pass
        // comes when the callback changes the state.
        if (m_state == STATE_PICTURE_LOADING)
            return;
        // A picture that could not be asked for leaves the state at 4: the rest were looked at.
        m_state = STATE_PICTURES_PRESENT;
    }
    if (m_state != STATE_PICTURES_PRESENT)
        return;
    // A picture that arrived for the notice on show brings its details button.
    if (IsShow() && !m_shown.imageReady && IsStored(m_shown.image)) {
        m_shown.imageReady = true;
        SetClipVisible(m_detailsBtn, true);
    }
    // Only the board held by CGM opens itself, and only for a list that was reported as changed.
    if (m_listChanged && HeldByOverlay() == this && AutoOpenAllowed()) {
        MarkRow(m_curIndex, true);
        ShowNoticeByIdx(0);
    }
    m_state = STATE_IDLE;
    // The change is used up by this pass whether or not the board opened, so it does not open
    // later for the same list.
    m_listChanged = false;
}

void DlgNoticeBoard::Update(int ms)
{
    // The mutex is not recursive, so nothing called from here, including FillTittleSlot when the
    // book refills its rows, may lock it again.
    std::lock_guard<std::mutex> hold(m_lock);
    _InitText();
    UpdateNoticeReceive();
    // Steps both lists and refreshes their shown rows.
    DlgBase::Update(ms);
}

// ---- the lists ----

void DlgNoticeBoard::InitTittleBook()
{
    // Kept across ResetBook and put back, because this method does not look the clip up again.
    fplayer::character* touch = m_titleBook.m_pTouchArea;
    m_titleBook.ResetBook();
    m_titleBook.m_pTouchArea = touch;
    m_titleBook.SetCommonInfo(m_pMenu, this, &DlgNoticeBoard::FillTittleSlot, &DlgNoticeBoard::ClearTittleSlot, true);
    const int count = int(m_notices.size());
    // The count has to match m_notices before Rebind fills the slots; FillTittleSlot hides the
    // rows past the end.
    m_titleBook.SetItemCount(count);
    fplayer::character* list = FindUnder("bgchoose.bglinegroup");
    SetClipFrame(list, 0);
    m_titleBook.m_pListClip = list;
    m_titleBook.m_pSlotClip0 = FindUnder("bgnoticeitem01", list);
    m_titleBook.m_pSlotClip1 = FindUnder("bgnoticeitem02", list);
    m_titleBook.SetAxis(2);
    m_titleBook.m_scrollBar.SetMovemode(2);
    m_titleBook.m_perRow = 1;
    m_titleBook.m_visibleRows = kNoticeVisibleRows;
    m_titleBook.m_slotRows = kNoticeShownRows;
    m_titleBook.m_slotCount = kRows;
    m_titleBook.UpdateAnimstartAndItemwidth();
    m_titleBook.InitAnimStart();
    m_titleBook.InitFirstItemIdx();
    m_titleBook.UpdateMoveScope();
    m_titleBook.Rebind();
}

int DlgNoticeBoard::FillTittleSlot(int slot, int index, int)
{
    // Each path returns index + 1, the notice that follows this one.
    if (slot < 0 || slot >= kRows)
        return index + 1;
    _st_announcement& row = m_slots[slot];
    // The row is only hidden and keeps its old id and texts, which is why onClicked also tests
    // that a row is visible.
    if (index < 0 || index >= int(m_notices.size())) {
        SetClipVisible(row.itemRoot, false);
        return index + 1;
    }
    const _st_announcement& notice = m_notices[size_t(index)];
    // Another notice in this row (the list scrolled or opened further down): its own picture is
    // looked up, and fetched when the board is idle, as only the first rows' were at arrival.
    if (notice.id != row.id || notice.image != row.image) {
        // The cache is checked only when the row changes notice or picture; a refill with the same
        // notice keeps the flag it had.
        row.imageReady = IsStored(notice.image);
        if (!row.imageReady && !notice.image.empty() && !m_failedPictures.count(notice.image) &&
            m_state == STATE_IDLE)
            m_state = STATE_PICTURE_ARRIVED;
    }
    row.setStringAndId(notice.title, notice.time, notice.type, notice.id);
    row.image = notice.image;
    row.banner = notice.banner;
    row.link = notice.link;
    row.content = notice.content;
    if (!row.id.empty()) {
        // The row that now holds the notice on show is the current one.
        const bool shown = index == m_shown.index;
        // Keeps the highlight on the notice rather than on the slot while the list scrolls: with
        // notice 7 on show and the range starting at 5, the current slot is 2.
        if (shown)
            m_curIndex = slot;
        SetClipFrame(row.itemClip, shown ? 1 : 0);
        row.setTitleColor(m_pMenu, shown ? kSelectedTitleColour : kTitleColour);
        SetClipVisible(row.itemRoot, true);
    } else {
        // A notice without an id is not shown, and clearing its picture keeps GetNoticeImage from
        // fetching it.
        SetClipVisible(row.itemRoot, false);
        row.imageReady = false;
        row.image.clear();
    }
    return index + 1;
}

void DlgNoticeBoard::MarkRow(int slot, bool selected)
{
    if (slot < 0 || slot >= kRows)
        return;
    SetClipFrame(m_slots[slot].itemClip, selected ? 1 : 0);
    m_slots[slot].setTitleColor(m_pMenu, selected ? kSelectedTitleColour : kTitleColour);
}

void DlgNoticeBoard::SetNoticeContent(int slot)
{
    if (slot < 0 || slot >= kRows)
        return;
    // Goes over all rows, so exactly one stays highlighted whatever was marked before.
    for (int n = 0; n < kRows; ++n)
        MarkRow(n, n == slot);
    const _st_announcement& row = m_slots[slot];
    const int index = m_titleBook.m_shownFirst + slot;
    // A slot can still hold a notice of the previous list. With m_shownFirst 4 and slot 1 the
    // index is 5, but it is used only if notice 5 has the row's id; otherwise it is -1.
    const bool listed = index >= 0 && index < int(m_notices.size()) && m_notices[size_t(index)].id == row.id;
    // A copy, so the content, link and picture on display do not depend on the slot, which
    // scrolling may give to another notice.
    m_shown = {listed ? index : -1, row.id, row.image, row.link, row.imageReady};
    SetText(m_contentText, row.content.c_str());
    // Has to follow the text, since the scroll length is measured from it.
    InitContenBook();
    SetClipVisible(m_detailsBtn, row.imageReady);
}

void DlgNoticeBoard::InitContenBook()
{
    fplayer::character* touch = m_contentBook.m_pTouchArea;
    m_contentBook.ResetBook();
    m_contentBook.m_pTouchArea = touch;
    m_contentBook.SetCommonInfo(m_pMenu, this, &DlgNoticeBoard::SetItem, &DlgNoticeBoard::ClearItem, true);
    // The whole content counts as one item that scrolls freely, in contrast to the title list with
    // its rows.
    m_contentBook.m_itemCount = 1;
    m_contentBook.m_bEnabled = 1;
    fplayer::character* list = FindUnder("bgxinxi");
    const float textAndPicture = GetClipMember(m_contentText, "textHeight") + GetClipMember(m_pictureArea, "_height");
    m_contentBook.m_bFreeScroll = 1;
    // With text 300, picture 200 and a pane of 400 the length is 500 + 50 = 550; with text 100 it
    // is the pane's 400 + 50 = 450, so short notices still fill the pane.
    m_contentBook.m_contentLength = std::max(textAndPicture, GetClipMember(list, "_height")) + kNoticeContentMargin;
    m_contentBook.m_pListClip = list;
    m_contentBook.SetAxis(2);
    m_contentBook.m_scrollBar.SetMovemode(2);
    m_contentBook.m_perRow = 1;
    m_contentBook.m_visibleRows = 1;
    m_contentBook.m_slotRows = 1;
    m_contentBook.m_slotCount = 1;
    m_contentBook.UpdateAnimstartAndItemwidth();
    m_contentBook.InitAnimStart();
    m_contentBook.InitFirstItemIdx();
    m_contentBook.UpdateMoveScope();
    m_contentBook.Rebind();
}

// ---- drawing ----

void DlgNoticeBoard::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Rows register as 1 to kRows, so kPictureCallback has to lie outside that range.
    // displayCallback draws for the picture id alone.
    for (int n = 0; n < kRows; ++n)
        AddDisplayCallback(callback, m_slots[n].callbackClip, n + 1);
    AddDisplayCallback(callback, m_pictureArea, kPictureCallback);
}

void DlgNoticeBoard::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id != kPictureCallback || !m_shown.imageReady)
        return;
    std::string name;
    // The icon is loaded under the cache file's name, the one the download was written to.
    GetNoticeImageExIO_NameFromURL(m_shown.image, name);
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(name.c_str(), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    // Until the texture is there this call draws nothing.
    if (!icon || !icon->texture || !driver)
        return;
    // The picture is stretched to the clip's rectangle, whatever its own proportions are.
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h), icon->srcRect,
                                       nullptr, nullptr, false);
}

// ---- touches ----

bool DlgNoticeBoard::OnContentArea(const fplayer::character* ch) const
{
    // Two nested clips cover the content: the outer btnscroll and the book's own touch area inside
    // it. Either one can receive the touch.
    return ch && (ch == m_pScrollBtn || ch == m_contentBook.m_pTouchArea);
}

bool DlgNoticeBoard::OnTitleArea(const fplayer::character* ch) const
{
    return ch && ch == m_titleBook.m_pTouchArea;
}

bool DlgNoticeBoard::onPressed(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // The start of the press is remembered so that onDragged can tell a scroll from a tap.
    m_pressCursor = cursor;
    m_clickCandidate = true;
    if (OnContentArea(ch)) {
        // Tested by position, because the touched clip here is the scroll area and not the button.
        if (IsCursorOnChr(m_detailsBtn, controller, cursor))
            SetClipFrame(m_detailsBtn, 1);
        // The list's own area reaches it through the base; the outer clip does not.
        if (ch != m_contentBook.m_pTouchArea && m_contentBook.m_pListClip)
            m_contentBook.OnPressed(cursor);
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgNoticeBoard::onDragged(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (OnContentArea(ch)) {
        // Only vertical movement counts: 0.4 is still a tap, 0.6 is not. Once cleared, the flag
        // stays down until the next press, even if the finger returns to its start.
        if (m_clickCandidate && std::fabs(cursor.y - m_pressCursor.y) > kNoticeTapSlack)
            m_clickCandidate = false;
        if (ch != m_contentBook.m_pTouchArea && m_contentBook.m_pListClip)
            m_contentBook.OnDragged(cursor);
    }
    return DlgBase::onDragged(path, ch, controller, cursor);
}

bool DlgNoticeBoard::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (OnContentArea(ch)) {
        // The button returns to its normal frame wherever on the content the touch ends.
        SetClipFrame(m_detailsBtn, 0);
        if (ch != m_contentBook.m_pTouchArea && m_contentBook.m_pListClip)
            m_contentBook.OnReleased(cursor);
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

void DlgNoticeBoard::OpenDetails()
{
    // A board with no notice on show has no page to show: the portal would open on nothing
    // over a game that stops drawing under it.
    if (m_shown.id.empty() && m_shown.link.empty())
        return;
    // A notice with its own link opens that address and leaves the portal page untouched; without
    // a web view nothing opens.
    if (!m_shown.link.empty()) {
        if (IWebView* view = g_pWebView.load())
            view->OpenExternalUrl(m_shown.link);
        return;
    }
    // Without a link the portal is asked for the notice by id: an id of 12 gives the parameter
    // id=12. The show flag is raised last, once page and parameters are set.
    g_strReefGemPage = "notice";
    g_strReefGemParams = "id=" + m_shown.id;
    g_showReefGemPlus = true;
}

bool DlgNoticeBoard::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // Same split as in onPressed: the outer clip has to be passed on to the book by hand, while
    // the inner one gets there through the base.
    if (ch && ch == m_pScrollBtn && ch != m_contentBook.m_pTouchArea && m_contentBook.m_pListClip)
        m_contentBook.OnClicked(cursor);
    const bool onPicture =
        IsCursorOnChr(m_detailsBtn, controller, cursor) || IsCursorOnChr(m_pictureClick, controller, cursor);
    // The picture and details button are tried first, then the close button, then the title rows.
    // A touch that scrolled the content is no longer a click candidate and opens no details.
    if (m_clickCandidate && onPicture) {
        PlayClickNormalSound(m_detailsBtn);
        OpenDetails();
    } else if (ch && ch == m_closeBtn) {
        Show(false);
        BackToLastDlg();
    } else {
        for (int n = 0; n < kRows && !m_slots[n].id.empty(); ++n) {
            const _st_announcement& row = m_slots[n];
            if (row.itemRoot && row.itemRoot->m_visible && IsCursorOnChr(row.button, controller, cursor)) {
                // The old row is unmarked while m_curIndex still names it.
                MarkRow(m_curIndex, false);
                m_curIndex = n;
                SetNoticeContent(n);
                break;
            }
        }
    }
    // The base gets the click in each case, also after the board was closed above.
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgNoticeBoard::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (!cursor)
        return;
    // The row is found by cursor position and the sound is played for its button, because ch may
    // be the list's touch area instead.
    for (int n = 0; n < kRows && !m_slots[n].id.empty(); ++n)
        if (IsCursorOnChr(m_slots[n].button, controller, *cursor))
            DlgBase::PlayClickSfx(m_slots[n].button, controller, cursor);
    if (ch && ch == m_closeBtn)
        DlgBase::PlayClickSfx(ch, controller, cursor);
}
