/*
 * Presents the game's maps as a carousel the player can turn by dragging, and asks the Game to
 * create a room on the one picked. Init collects the clips and works out the drag distance per
 * frame; Show then takes the map count, which text, slot visibility and touches depend on. Slot i
 * stands for map i of the Game's list, also for the pictures and the display callback ids. A
 * tapped slot stores its map id first, while the confirm button uses the stored one; both end in
 * Create, which lets MapToCreate settle the final map.
 */
#include "Game/menu/DlgCreatRoom.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kCreatRoomTitleText = 319;
constexpr int kCreatRoomBackText = 84;
// A carousel turn of one slot is this many frames.
constexpr float kCarouselFramesPerSlot = 10.0f;
constexpr float kDragDeadZone = 2.0f;

eng::video::IVideoDriver* CreatRoomDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

bool CreatRoomStrictlyInside(const eng::core::rect<int>& r, const RoradeVO::Cursor& c)
{
    return c.x > float(r.UpperLeftCorner.X) && c.x < float(r.LowerRightCorner.X) && c.y > float(r.UpperLeftCorner.Y) &&
           c.y < float(r.LowerRightCorner.Y);
}

} // namespace

DlgCreatRoom::DlgCreatRoom(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

DlgCreatRoom::~DlgCreatRoom()
{
    FreeTexture();
}

const std::vector<_st_map_info>* DlgCreatRoom::Maps() const
{
    Game* game = Game::getInstance();
    return game ? &game->m_vecMapInfo : nullptr;
}

// Maps 14 and 17 are reserved: modes 12 to 15 take only map 14, modes 19, 20, 23 and 25 only map
// 17, and other modes anything but these two. In mode 13, map 14 passes and map 3 fails; in mode 1
// it is the other way round.
bool DlgCreatRoom::IsMapAllowed(int modeId, int mapId)
{
    switch (modeId) {
    case 19:
    case 20:
    case 23:
    case 25: return mapId == 17;
    case 12:
    case 13:
    case 14:
    case 15: return mapId == 14;
    default: return mapId != 14 && mapId != 17;
    }
}

bool DlgCreatRoom::Init()
{
    DlgBase::Init();
    m_pBackLabel = FindUnder("bgback.txtopenroom");
    m_pConfirm = FindUnder("btnconfirm");
    m_pMapName = FindUnder("txtChoosemap");
    m_pMask = FindUnder("bgmengban");
    SetText(FindUnder("txtintroduce"), "");
    m_pCarousel = FindUnder("animmode01");
    m_pCarouselBtn = FindUnder("btnmode", m_pCarousel);
    fplayer::character* arrows = FindUnder("bgarrowgroup01");
    m_pArrowLeft = FindUnder("btnchoosemode01", arrows);
    m_pArrowRight = FindUnder("btnchoosemode02", arrows);
    m_slots.clear();
    for (int n = 1; n <= kSlots; ++n) {
        fplayer::character* clip = FindUnder(NumberedName("animetmode%02d", n).c_str());
        // A missing clip is left out without a gap, so slot index and clip number drift apart:
        // without animetmode03, animetmode04 becomes slot 2.
        if (!clip)
            continue;
        clip->goto_frame(0);
        _st_new_mode slot;
        slot.reset();
        slot.init(m_pMenu, clip);
        SetClipVisible(slot.bigLock, false);
        slot.setLightEffectVisible(false);
        m_slots.push_back(slot);
    }
    m_step = 0;
    if (m_slots.size() >= 2) {
        // The distance between the first two slot centres, scaled and cut to a whole number, is
        // spread over ten frames: centres 120 apart give a step of 12 per frame. With fewer than
        // two slots the step stays 0, which onDragged tests before it divides.
        const float c1 = GetChrCenterSwfX(m_slots[0].btnMode), c2 = GetChrCenterSwfX(m_slots[1].btnMode);
        m_step = std::fabs(std::trunc(scaling_X_swf * c2 - scaling_X_swf * c1)) / kCarouselFramesPerSlot;
    }
    m_arrowIndex = 0;
    m_dragged = m_moved = false;
    SetClipFrame(m_pCarousel, 0);
    SetClipFrame(m_pConfirm, 1);
    SetClipFrame(m_pArrowLeft, 0);
    SetClipFrame(m_pArrowRight, 0);
    if (m_pConfirm)
        RegisterChNewPos(m_pConfirm, ADJUST_TOP_RIGHT);
    if (fplayer::character* back = FindUnder("bgback"))
        RegisterChNewPos(back, ADJUST_TOP_LEFT);
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgCreatRoom::Release()
{
    FreeTexture();
    DlgBase::Release();
}

void DlgCreatRoom::_InitText()
{
    m_title = CStringManager::GetString(kCreatRoomTitleText);
    DlgBase::_InitText();
    const std::vector<_st_map_info>* maps = Maps();
    if (maps && m_mapCount >= 1)
        SetText(m_pMapName, (*maps)[0].name.c_str());
    Game* game = Game::getInstance();
    const int mode = game ? game->GetGameModeID() : 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        _st_new_mode& slot = m_slots[i];
        slot.SetElementsVisibleForCreatMap(false);
        if (maps && int(i) < m_mapCount) {
            slot.setText((*maps)[i].name.c_str(), true);
            SetClipVisible(slot.gray, !IsMapAllowed(mode, (*maps)[i].mapId));
        }
    }
    SetText(m_pBackLabel, CStringManager::GetString(kCreatRoomBackText));
}

void DlgCreatRoom::Show(bool show)
{
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    const std::vector<_st_map_info>* maps = Maps();
    // Must come before _InitText, which fills only this many slots; before the first Show the
    // count is 0.
    m_mapCount = maps ? int(maps->size()) : 0;
    _InitText();
    m_dragged = m_moved = false;
    SetClipFrame(m_pCarousel, m_startFrame);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        SetClipVisible(m_slots[i].light, false);
        SetClipVisible(m_slots[i].root, int(i) < m_mapCount);
    }
    if (IsTuitionMode())
        SetClipVisible(GetCommonBtn(2), false);
    else
        SetBtnBackAndCloseVisible();
    DlgBase::Show(true);
}

void DlgCreatRoom::Update(int ms)
{
    ChangeButtonLanguage(m_pConfirm);
    DlgBase::Update(ms);
}

// The first pressed slot settles the answer, so a forbidden map gives -1 at once. The loop is
// bounded by the slots, the count taken in Show and the live list, so a result of 0 or more is a
// valid index into both m_slots and Maps().
int DlgCreatRoom::ChoosableSlot(const fplayer::character* ch) const
{
    const std::vector<_st_map_info>* maps = Maps();
    Game* game = Game::getInstance();
    if (!ch || !maps)
        return -1;
    for (size_t i = 0; i < m_slots.size() && int(i) < m_mapCount && i < maps->size(); ++i)
        if (m_slots[i].isPressed(ch))
            return IsMapAllowed(game ? game->GetGameModeID() : 0, (*maps)[i].mapId) ? int(i) : -1;
    return -1;
}

bool DlgCreatRoom::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectGate())
        return false;
    // The confirm button rests on frame 1 and shows frame 0 while held; the arrows do the reverse.
    if (ch && ch == m_pConfirm)
        SetClipFrame(m_pConfirm, 0);
    else if (ch && (ch == m_pArrowLeft || ch == m_pArrowRight))
        const_cast<fplayer::character*>(ch)->goto_frame(1);
    else if (ch && ch == m_pCarouselBtn)
        m_dragStart = cursor;
    else if (const int slot = ChoosableSlot(ch); slot >= 0) {
        m_dragStart = cursor;
        SetClipVisible(m_slots[size_t(slot)].light, true);
    }
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgCreatRoom::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectGate())
        return false;
    const int slot = ChoosableSlot(ch);
    if (ch && ch == m_pConfirm) {
        SetClipFrame(m_pConfirm, 1);
    } else if (ch && (ch == m_pArrowLeft || ch == m_pArrowRight)) {
        const_cast<fplayer::character*>(ch)->goto_frame(0);
    } else if ((ch && ch == m_pCarouselBtn) || slot >= 0) {
        if (slot >= 0)
            SetClipVisible(m_slots[size_t(slot)].light, false);
        if (m_dragged) {
            m_dragged = false;
            m_moved = true;
        }
    }
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgCreatRoom::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // Leaving the mask, or touching its edge, ends the turn. The start follows the cursor outside,
    // so coming back in does not make the carousel jump by the distance covered there.
    if (!m_pMask || !CreatRoomStrictlyInside(ClipScreenRect(m_pMask), cursor)) {
        m_dragStart = cursor;
        m_dragged = false;
        m_moved = true;
        return true;
    }
    bool slotButton = false;
    for (const _st_new_mode& slot : m_slots)
        slotButton = slotButton || slot.isPressed(ch);
    if (!(ch && ch == m_pCarouselBtn) && !slotButton)
        return true;
    float dx = cursor.x - m_dragStart.x;
    const float n = std::fabs(std::trunc(dx));
    // Without a step (fewer than two slots) the carousel does not turn.
    if (n * scaling_X_swf <= kDragDeadZone || m_step <= 0 || !m_pCarousel)
        return true;
    if (n > DRAG_THRESHOLD_VALUE)
        dx = dx > 0 ? DRAG_THRESHOLD_VALUE : -DRAG_THRESHOLD_VALUE;
    // Rounds the distance to the nearest frame. With a step of 12, a drag of 31 gives 2.58 + 0.5,
    // cut to 3 frames; a drag of 5 gives 0.92, cut to 0.
    const int steps = int(std::trunc(std::fabs(std::trunc(dx)) / m_step + 0.5f));
    const int frames = int(m_pCarousel->get_frame_count());
    int frame = int(m_pCarousel->get_current_frame());
    if (steps >= 1 && frames > 0) {
        m_dragged = true;
        if (dx > 0) {
            // Dragging right turns the carousel back, and the frame wraps round: from frame 1 of
            // 80, 3 steps give -2, then 78. One correction is enough only while steps does not
            // exceed the frame count.
            frame -= steps;
            if (frame < 0)
                frame += frames;
            m_direction = 1;
        } else {
            frame += steps;
            if (frame >= frames)
                frame -= frames;
            m_direction = 0;
        }
        // The start moves only when the carousel turned: a distance is not applied twice, and
        // movements too small for a frame add up.
        m_dragStart = cursor;
    }
    m_pCarousel->goto_frame(frame);
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

// A choice can outlast the mode it was made in, so it is checked against the current mode and the
// list. In mode 12, with an old choice of 3 and a list of 3, 14 and 17, the result is 14.
int DlgCreatRoom::MapToCreate() const
{
    const std::vector<_st_map_info>* maps = Maps();
    Game* game = Game::getInstance();
    const int mode = game ? game->GetGameModeID() : 0;
    if (IsMapAllowed(mode, m_chosenMap) && maps)
        for (const _st_map_info& map : *maps)
            if (map.mapId == m_chosenMap)
                return m_chosenMap;
    if (maps)
        for (const _st_map_info& map : *maps)
            if (IsMapAllowed(mode, map.mapId))
                return map.mapId;
    return -1;
}

void DlgCreatRoom::Create()
{
    Game* game = Game::getInstance();
    const int map = MapToCreate();
    // Nothing to create on: hiding would leave the player without a screen.
    if (game && map < 0)
        return;
    g_bCreatRoom = true;
    Show(false);
    if (game)
        game->SearchOrCreateGameRoom(this, true, game->GetGameModeID(), map, nullptr, 1);
}

bool DlgCreatRoom::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    // Clicks are dropped during a wait or a running effect, so no creation can start then.
    if ((waits && waits->IsWaiting()) || EffectGate())
        return false;
    const int slot = ChoosableSlot(ch);
    if (ch && ch == m_pConfirm) {
        Create();
    } else if (ch && (ch == m_pArrowLeft || ch == m_pArrowRight)) {
        if (!m_dragged && !m_moved) {
            m_moved = true;
            const bool left = ch == m_pArrowLeft;
            // Adding kSlots - 1 steps back by one without a negative remainder: the left arrow
            // goes from 0 to 7.
            m_arrowIndex = (m_arrowIndex + (left ? kSlots - 1 : 1)) % kSlots;
            m_direction = left ? 1 : 0;
            if (m_pCarousel)
                m_pCarousel->goto_frame(int(m_pCarousel->get_current_frame()));
        }
    } else if (slot >= 0) {
        PlayClickSfx(m_slots[size_t(slot)].btnMode, controller, &cursor);
        // Maps() needs no null test, as ChoosableSlot has just found a valid index in it. The
        // choice must be stored before Create, which reads it through MapToCreate.
        m_chosenMap = (*Maps())[size_t(slot)].mapId;
        Create();
    }
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

// Each clip is given its slot index, which comes back to displayCallback as the index of the map
// to draw. Slots without a callback clip are skipped.
void DlgCreatRoom::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].displayCallback)
            continue;
        auto* params = new DisplayCallbackParams(int(i), m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_slots[i].displayCallback, callback, params);
    }
}

void DlgCreatRoom::displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour)
{
    const std::vector<_st_map_info>* maps = Maps();
    eng::video::IVideoDriver* driver = CreatRoomDriver();
    if (!maps || index < 0 || size_t(index) >= maps->size() || !driver)
        return;
    if (m_textures.size() < maps->size())
        m_textures.resize(maps->size());
    boost::intrusive_ptr<eng::video::ITexture>& texture = m_textures[size_t(index)];
    // Loaded at the first draw and reused afterwards. A picture that fails to load stays null and
    // is tried again at the next draw.
    if (!texture && driver->getTextureManager()) {
        const std::string path = "texture/2d/" + (*maps)[size_t(index)].picture;
        texture = driver->getTextureManager()->getTexture(path.c_str(), nullptr);
    }
    if (!texture)
        return;
    const auto size = texture->getSize();
    const eng::video::SColor tint = colour ? *colour : eng::video::SColor(0xFFFFFFFF);
    eng::video::SColor colours[4] = {tint, tint, tint, tint};
    const eng::core::rect<int> clip = ClipScreenRect(m_pMask);
    // The whole picture is fitted to the given rectangle and cut off at the mask, so a slot
    // turning past the edge does not draw outside it.
    eng::video::C2DDriver::draw2DImage(driver, texture, eng::core::rect<int>(x, y, x + w, y + h),
                                       eng::core::rect<int>(0, 0, int(size.Width), int(size.Height)),
                                       m_pMask ? &clip : nullptr, colours, true);
}

// Runs from Release and again from the destructor, where the list is then already empty. The
// references go before removeUnused, so that textures held only here no longer count as used. A
// later draw loads them again.
void DlgCreatRoom::FreeTexture()
{
    eng::video::IVideoDriver* driver = CreatRoomDriver();
    for (auto& texture : m_textures)
        eng::video::releaseTexture(driver, texture);
    m_textures.clear();
    if (driver)
        driver->removeUnused();
}

bool DlgCreatRoom::BackToLastDlg()
{
    g_bCreatRoom = false;
    g_bChooseGameMode = false;
    ResetTurnToMMDlgParam(false);
    DlgBase::BackToLastDlg();
    return true;
}
