/*
 * Shows what the player has just obtained: an achievement, or a tip when there is none, with a 3D
 * preview or an icon, an optional amount and a photo button. A caller queues items with
 * SetAvatarModel, may hand over a callback, and then calls ShowAvatar, which sets the texts and
 * opens the dialog. Items must be queued after any hiding, because hiding discards them. While the
 * dialog is open, displayCallback draws the first queued preview, or the icon when the queue is
 * empty. The OK button hides the dialog and runs the callback once.
 */
#include "Game/menu/DlgObtainAvatar.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/PacketRecordUtil.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/ObtainButtons.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/http/ParamList.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <cmath>
#include <vector>

const float g_default_obtain_avatar_scale = 3.3f;

namespace {

constexpr int kOkText = 20;
constexpr int kCameraText = 54;
constexpr int kLevelUpHeading = 128;
constexpr int kLevelUpTitle = 176;
constexpr int kInfoTitle = 177;
constexpr int kOpenRoomText = 752;
constexpr int kObtainedFormat = 607;
constexpr int kTitleObtainedFormat = 618;
constexpr int kLevelFormat = 939;
constexpr int kTipFormat = 1815;
constexpr int kTipHeading = 1816;
constexpr int kLevelUpKind = 21;
constexpr int kTitleKind = 6;
constexpr unsigned kTitleAchievement = 285;
// A quarter turn every three seconds: pi/6 radians a second.
constexpr float kTurnPerMs = float(M_PI / 6.0 / 1000.0);

// Init and ShowAvatar both ask here, so one sale channel does not get the camera group even when a
// caller wants it.
bool CameraAllowed()
{
    return _app_sale_channel != "android_tencent";
}

// Wraps the text in a font tag whose angle brackets are replaced by the control characters 0x12
// and 0x13. The literal is split after the first one because the f of font is a hex digit and
// would otherwise become part of the escape.
std::string Green(const std::string& text)
{
    return "\x12" "font color='#05A720'\x13" + text + "\x12/font\x13";
}

// Prefers the hero's level and falls back to the current user's; 0 when there is neither.
int PlayerLevel()
{
    if (Hero* hero = ObjectMgr::FindHero())
        return hero->GetLevel();
    Game* game = Game::getInstance();
    return game && game->GetCurUser() ? game->GetCurUser()->m_level : 0;
}

// The fish an item is dressed on: the one the camera follows, else the tank's first.
Player* PreviewFish()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return nullptr;
    if (Player* focus = objects->GetFocusHero())
        return focus;
    Aquarium* tank = Aquarium::s_instance.get();
    // The cast gives null for a unit that is not a Player, so there may be no fish even with a
    // tank.
    return tank ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
}

} // namespace

DlgObtainAvatar::DlgObtainAvatar(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

DlgObtainAvatar::~DlgObtainAvatar()
{
    // The dialog owns the callback it still holds; onClicked has already taken out and deleted one
    // that ran.
    delete m_callback;
}

fplayer::character* DlgObtainAvatar::Clip(const char* name) const
{
    return m_pDlgChr ? RoradeVO::Find(name, m_pDlgChr) : nullptr;
}

void DlgObtainAvatar::SetTextOf(const char* name, const std::string& text)
{
    if (fplayer::character* field = Clip(name))
        SetText(field, text.c_str());
}

void DlgObtainAvatar::SetVisibleOf(const char* name, bool visible)
{
    SetClipVisible(Clip(name), visible);
}

bool DlgObtainAvatar::Init()
{
    DlgBase::Init();
    SetClipFrame(Clip("anim"), 0);
    SetClipFrame(Clip("btncamera"), 0);
    _InitText();
    SetVisibleOf("bglvgroup", false);
    Show(false);
    for (const char* group : {"bgopen01", "bgcamera", "animetlight"})
        SetVisibleOf(group, CameraAllowed());
    return true;
}

// ShowAvatar runs this again to put back the standard headings, because ShowTip and
// ShowAchievement write over several of the same fields.
void DlgObtainAvatar::_InitText()
{
    SetTextOf("bgopen01.txtopenroom", CStringManager::GetString(kOpenRoomText));
    for (const char* name : {"txtlvup", "txtlvup01"})
        SetTextOf(name, CStringManager::GetString(kLevelUpTitle));
    for (const char* name : {"txtinfotitle", "txtinfo", "txtinfo01"})
        SetTextOf(name, CStringManager::GetString(kInfoTitle));
    for (const char* name : {"txtlvup_01", "txtlvup01_01"})
        SetTextOf(name, CStringManager::GetString(kLevelUpHeading));
    for (const char* name : {"txtlv", "txtlv01"})
        SetTextOf(name, "");
    SetTextOf("btnok.txt", CStringManager::GetString(kOkText));
    SetTextOf("bgcamera.text", CStringManager::GetString(kCameraText));
}

void DlgObtainAvatar::SetAvatarModel(const std::string& icon, const Store* item, float)
{
    // The path replaces the earlier one, while items are added to a queue. A queued preview takes
    // precedence over the icon when drawing.
    m_iconPath = icon;
    if (!item)
        return;
    m_previews.emplace_back();
    DlgChestShop::SetStoreModel(item, m_previews.back(), PreviewFish(), false);
}

// Takes ownership and deletes the callback held before. Setting the same pointer again must do
// nothing, or the dialog would delete it and keep a dangling pointer.
void DlgObtainAvatar::SetCallBack(CallbackFuncBase* callback)
{
    if (callback == m_callback)
        return;
    delete m_callback;
    m_callback = callback;
}

// Deletes the callback without running it if it belongs to owner, so the OK button cannot call it
// later. A null owner matches nothing.
void DlgObtainAvatar::DropCallBackOf(const void* owner)
{
    if (m_callback && owner && m_callback->GetCallbackClass() == owner)
        SetCallBack(nullptr);
}

// Splits the text at each bar and puts the first two pieces, in green, into the tip format: a|b|c
// uses a and b and ignores c. Without a bar both places are filled with empty strings.
void DlgObtainAvatar::ShowTip(const std::string& text)
{
    for (const char* name : {"txtlvup_01", "txtlvup01_01"}) {
        SetVisibleOf(name, true);
        SetTextOf(name, CStringManager::GetString(kTipHeading));
    }
    std::vector<std::string> pieces;
    for (size_t from = 0;;) {
        const size_t bar = text.find('|', from);
        pieces.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            break;
        // After a bar at the very end, from equals the length; find then reports nothing and
        // substr returns an empty last piece, so the loop ends cleanly.
        from = bar + 1;
    }
    std::string first, second;
    if (pieces.size() >= 2) {
        first = Green(pieces[0]);
        second = Green(pieces[1]);
    }
    const std::string info = FillText(CStringManager::GetString(kTipFormat), {first.c_str(), second.c_str()});
    for (const char* name : {"txtinfo", "txtinfo01"})
        SetTextOf(name, info);
    // Clearing the name keeps an earlier prize out of the caption and out of a shared photo.
    m_avatarName.clear();
}

// Sorts achievements by kind. Kind 6, kinds 2 to 4 and achievement 285 put the text into the info
// fields, play a sound and leave no caption. The others write a level or obtained line as heading
// and keep the text as the caption. m_levelUp is set here and read by ShowAvatar for the level
// group.
void DlgObtainAvatar::ShowAchievement(const std::string& text, const Achievement& achievement)
{
    const int kind = packrec::IntColumn(achievement, AchievementRecord::COL_KIND);
    const unsigned id = achievement.id;
    const bool task = kind >= 2 && kind <= 4;
    m_levelUp = kind == kLevelUpKind;
    SetVisibleOf("txtlvup", kind == kLevelUpKind);
    for (const char* name : {"txtlvup01", "txtlv", "txtlv01"})
        SetVisibleOf(name, m_levelUp);
    for (const char* name : {"txtlvup_01", "txtlvup01_01"})
        SetVisibleOf(name, !m_levelUp);
    const std::string name = AchievementNameText(achievement);
    if (kind != kTitleKind && id != kTitleAchievement && !task) {
        if (m_levelUp) {
            // The number is the player's present level, not a value from the achievement record.
            const std::string line = FillText(CStringManager::GetString(kLevelFormat), {PlayerLevel()});
            SetTextOf("txtlvup", line);
            SetTextOf("txtlvup01", line);
        } else {
            const std::string line = FillText(CStringManager::GetString(kObtainedFormat), {name.c_str()});
            SetTextOf("txtlvup_01", line);
            SetTextOf("txtlvup01_01", line);
        }
        m_avatarName = text;
        return;
    }
    const std::string line =
        FillText(CStringManager::GetString(kind == kTitleKind ? kTitleObtainedFormat : kObtainedFormat), {name.c_str()});
    SetTextOf("txtlvup", line);
    SetTextOf("txtlvup01", line);
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(68), nullptr, 0);
    SetVisibleOf("txtinfotitle", true);
    SetTextOf("txtinfo", text);
    SetTextOf("txtinfo01", text);
    m_avatarName.clear();
}

void DlgObtainAvatar::ShowAvatar(std::string& text, int count, int currencyKind, const Achievement* achievement,
                                 bool camera, bool light)
{
    // Starts from hidden headings, as the last showing may have left some visible; the branch
    // taken below turns on the ones it needs.
    for (const char* name : {"txtlvup", "txtlvup01", "txtlv", "txtlv01", "txtlvup_01", "txtlvup01_01", "txtinfotitle"})
        SetVisibleOf(name, false);
    _InitText();
    m_levelUp = false;
    // Shown over an open pop-up, this showing draws the items added for it, not the earlier ones.
    for (; m_shownPreviews > 0 && !m_previews.empty(); --m_shownPreviews)
        m_previews.pop_front();
    // Remembers how many items belong to this showing. With one item on show and two more added,
    // the queue holds three; the loop drops the first, two remain, and a further showing on top
    // would drop those two.
    m_shownPreviews = m_previews.size();
    if (achievement)
        ShowAchievement(text, *achievement);
    else
        ShowTip(text);
    // This has to come after the text is chosen, since ShowAchievement decides m_levelUp. The
    // language number selects the group's frame.
    if (fplayer::character* group = Clip("bglvgroup")) {
        StopClipOnFrame(group, CStringManager::m_nLanguage);
        group->m_visible = m_levelUp;
    }
    SetTextOf("txtavatarname", m_avatarName);
    SetTextOf("txtavatarname01", m_avatarName);
    const std::string number = FillText("%d", {count});
    for (const char* name : {"txtreefgem", "txtreefgem01"}) {
        SetTextOf(name, number);
        // An amount of 0 is hidden instead of being shown as a zero.
        SetVisibleOf(name, count != 0);
    }
    // At most one currency clip is visible; a kind outside 2 to 4 shows none.
    SetVisibleOf("bggold", currencyKind == 2);
    SetVisibleOf("bgreefgem", currencyKind == 3);
    SetVisibleOf("bgshell", currencyKind == 4);
    for (const char* group : {"bgopen01", "bgcamera", "animetlight"})
        SetVisibleOf(group, camera && CameraAllowed());
    SetVisibleOf("bglight", light);
    SetVisibleOf("bgstargroup", light);
    Show(true);
}

void DlgObtainAvatar::Show(bool show)
{
    if (!show) {
        // The queue and its count must be cleared together: a count left at 1 would make the next
        // ShowAvatar throw away the first newly queued item.
        m_previews.clear();
        m_shownPreviews = 0;
        m_iconPath.clear();
        SetVisibleOf("bgfish", true);
    }
    DlgBase::Show(show);
}

void DlgObtainAvatar::FreeTexture()
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (driver)
        driver->removeUnused();
}

void DlgObtainAvatar::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0);
    if (!callback)
        return;
    if (fplayer::character* slot = Clip("displaycallback"))
        AddDisplayCallback(callback, slot, 1);
    if (fplayer::character* slot = Clip("displaycallback01"))
        AddDisplayCallback(callback, slot, 2);
}

void DlgObtainAvatar::DrawPreview(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // front() needs a non-empty queue, which displayCallback checks first. However many items are
    // queued, only the first is drawn.
    ModelInfo& preview = m_previews.front();
    ModelPool* pool = ModelPool::s_instance.get();
    // The two slots take turns: slot 1 draws until the pool has the model, slot 2 from then on, so
    // the preview is not drawn twice.
    const bool loaded = pool && pool->GetModel(preview.m_render.m_key);
    if (id == 1 && loaded)
        return;
    if (id == 2) {
        if (!loaded)
            return;
        ModelRendering& render = preview.m_render;
        render.m_eye = {0, 2, 4};
        render.m_target = {0, 0, 0};
        if (render.m_key.type == 1) {
            // A frame of 33 ms turns the model by about 0.017 radians. fmod keeps the angle below
            // a full turn, so float precision does not suffer while the dialog stays open.
            const float step = float(Game::m_frameTime) * kTurnPerMs;
            render.m_rotation.Y = std::fmod(render.m_rotation.Y + step, float(2 * M_PI));
        }
    }
    DlgChestShop::RenderModel(preview, x, y, w, h, colour, nullptr, 0.65f, 0.75f, nullptr, false, 1.0f, true);
}

void DlgObtainAvatar::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id == 0) {
        ShowBgMask();
        return;
    }
    if (id != 1 && id != 2)
        return;
    if (!m_previews.empty()) {
        DrawPreview(x, y, w, h, id, colour);
        return;
    }
    // The icon uses slot 1 alone, and just when no preview is queued.
    if (id != 1 || m_iconPath.empty())
        return;
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(m_iconPath.c_str(), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    // The rectangle takes corners, not a size: x 10 and w 100 give a right edge of 110. Without a
    // texture nothing is drawn.
    if (icon && icon->texture && driver)
        eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h),
                                           icon->srcRect, nullptr, nullptr, true);
}

void DlgObtainAvatar::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (obtainbuttons::Clicks(m_pDlgChr, ch))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgObtainAvatar::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    obtainbuttons::ShowPressed(m_pDlgChr, ch, 1);
    return true;
}

bool DlgObtainAvatar::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    obtainbuttons::ShowPressed(m_pDlgChr, ch, 0);
    return true;
}

bool DlgObtainAvatar::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (ch && ch == Clip("btnok")) {
        CGM* cgm = CGM::s_instance.get();
        if (auto* queue = cgm ? dynamic_cast<DlgUnlockAchievement*>(cgm->GetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT)) : nullptr)
            queue->PopupOldAchievement();
        // Hiding comes before the callback: done afterwards, it would close the dialog the
        // callback had just reopened and clear the items queued for it.
        Show(false);
        // The callback may open this pop-up again: it is taken before it runs.
        if (CallbackFuncBase* callback = m_callback) {
            // With the member emptied first, a SetCallBack made inside Execute stores the new
            // callback instead of deleting the one that is running.
            m_callback = nullptr;
            callback->Execute(nullptr);
            delete callback;
        }
    } else if (ch && ch == Clip("btncamera")) {
        if (Game* game = Game::getInstance()) {
            ParamList params;
            params.set(HttpStr("type"), "obtainprize", true);
            // The name is empty after a tip or an achievement that used the info fields.
            params.set(HttpStr("prizeName"), m_avatarName.c_str(), true);
            game->PhotoAndShare(params, nullptr);
        }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
