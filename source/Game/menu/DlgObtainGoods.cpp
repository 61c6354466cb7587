/*
 * Runs a prize pop-up with three entry points: a shop item, a trophy gained or lost, and a run of
 * numbered newcomer rewards. Each one sets the mode flags, calls Show, and only then fills in
 * texts and previews, because opening resets the texts. Update drives the number animation and the
 * flash, while displayCallback draws whatever those steps last selected. In newcomer mode the
 * previews pile up in one list, so the previous prize stays on view until the number animation
 * swaps in the next. A click on OK hides the pop-up and runs the stored callback once.
 */
#include "Game/menu/DlgObtainGoods.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAcountConfig.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgNewbieReward.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/ObtainButtons.h"
#include "Game/menu/ShopItemNames.h"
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

#include <algorithm>
#include <cmath>

namespace obtaingoods {

constexpr int kOkText = 20;
constexpr int kCameraText = 54;
constexpr int kTitleText = 128;
constexpr int kBonusFormat = 241;
constexpr int kOpenRoomText = 752;
constexpr int kTrophyTitle = 1572;
constexpr int kTrophyUpInfo = 1587;
constexpr int kTrophyDownInfo = 1588;
constexpr auto kSoundWin = SfxUI::UI_SOUND_INDEX(71);
constexpr auto kSoundLoss = SfxUI::UI_SOUND_INDEX(72);
// Names are kept within 512 bytes with their terminator.
constexpr size_t kNameBytes = 511;
// A twelfth of a full turn each second, in radians per millisecond: a preview goes round once in
// 12 seconds.
constexpr float kTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kFullTurn = 6.2831853f;

bool ShareAllowed()
{
    return _app_sale_channel != "android_tencent";
}

// The fish a prize is dressed on: the one the camera follows, else the tank's first.
Player* PreviewFish()
{
    // Gives null when there are no objects, no tank, or the tank's first unit is not a Player.
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return nullptr;
    if (Player* focus = objects->GetFocusHero())
        return focus;
    Aquarium* tank = Aquarium::s_instance.get();
    return tank ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
}

// The name in the current language, cut to a tighter limit than the other names here, 127 instead
// of kNameBytes.
std::string StoreName(const Store& store)
{
    std::string name;
    CDbStringMgr<String_Store>::GetUtf8String(store.nameId, name, DatabaseMgr::m_curLang, false);
    return FillText("%s", {name}, 127);
}

// An honour has no name of its own: it is mapped to a creature row and takes that row's name.
// Empty when the table, the row or the string is absent.
std::string TrophyName(int honour)
{
    CTableCache<NPCPrototype>* table = DatabaseMgr::GetTable<NPCPrototype>(true, false, false);
    const NPCPrototype* row = table ? table->GetEntry(GetHonorId(honour)) : nullptr;
    std::string name;
    if (!row || !CDbStringMgr<String_Creature>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang, false))
        return std::string();
    return FillText("%s", {name}, kNameBytes);
}

// The count followed by an image tag between the control characters 0x12 and 0x13. A count of 50
// with horn.png gives "50" and then the tag for texture/2d/symbol/horn.png.
std::string InlinePicture(const char* picture, int count)
{
    return FillText("%d\x12img src='texture/2d/symbol/%s'/\x13", {count, picture}, kNameBytes);
}

// A newcomer item's name and the picture it shows without a model ("" for the goods' own preview).
struct NewbieLook {
    std::string name;
    const char* picture = nullptr;
    // Handed on to SetBagGoodsModel: 1 for an item, 0 for a character. The default -1 means there
    // is no model to preview, so the picture is used if there is one.
    int isItem = -1;
};

// The currencies a package holds: named as money (its kind) or as an inline icon and a count.
struct CurrencyLook {
    int type;
    // Zero selects the inline icon, so a row with 0 here must fill in the icon; the rows with a
    // kind leave it null.
    int moneyKind;
    const char* icon;
    const char* picture;
};
constexpr CurrencyLook kCurrencyLooks[] = {
    {3, 2, nullptr, "reefgem9.99.png"}, {4, 0, "horn.png", "horn02.png"},     {5, 3, nullptr, "gold4.99.png"},
    {6, 4, nullptr, "keys03.png"},      {7, 0, "energy.png", "item_cake .png"}, {9, 0, "medal.png", "medal.png"},
};

// Types 0 to 2 name a thing by its id and ignore the count; the currency types ignore the id and
// put the count into the name. A type found in neither group returns the empty look: no name, no
// picture, isItem -1.
NewbieLook LookOf(int type, int id, int count)
{
    NewbieLook look;
    kqv::string_t<512> name;
    switch (type) {
    case 0:
    case 2:
        GetItemAttriName(id, name);
        look.name = name.str();
        look.isItem = 1;
        break;
    case 1:
        GetCharacterName(id, name);
        look.name = name.str();
        look.isItem = 0;
        break;
    default:
        for (const CurrencyLook& row : kCurrencyLooks)
            if (row.type == type) {
                look.name = row.moneyKind ? GetMoneyTextOrAvatarName(row.moneyKind, count).str()
                                          : InlinePicture(row.icon, count);
                look.picture = row.picture;
            }
        break;
    }
    return look;
}

std::string NumberPath(int n)
{
    return FillText("ui/icons/number/number%d.png", {n});
}

} // namespace obtaingoods

DlgObtainGoods::DlgObtainGoods(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

// A callback still waiting for OK is owned here and is deleted without being run.
DlgObtainGoods::~DlgObtainGoods()
{
    delete m_onOk;
}

// Accepts dotted paths such as "bglotto.txtinfo", relative to the dialog's own clip. Callers must
// expect null.
fplayer::character* DlgObtainGoods::Clip(const char* name) const
{
    return m_pDlgChr ? RoradeVO::Find(name, m_pDlgChr) : nullptr;
}

void DlgObtainGoods::SetTextOf(const char* name, const std::string& text)
{
    if (fplayer::character* field = Clip(name))
        SetText(field, text.c_str());
}

void DlgObtainGoods::SetVisibleOf(const char* name, bool visible)
{
    SetClipVisible(Clip(name), visible);
}

void DlgObtainGoods::SetShareVisible(bool visible)
{
    for (const char* group : {"bgopen01", "bgcamera", "animetlight"})
        SetVisibleOf(group, visible);
}

// Takes ownership and deletes the callback it replaces, unrun; null just drops the current one.
void DlgObtainGoods::SetOkCallback(CallbackFuncBase* callback)
{
    // Without this check, setting the same pointer again would delete the object and then keep a
    // dangling pointer to it.
    if (callback == m_onOk)
        return;
    delete m_onOk;
    m_onOk = callback;
}

void DlgObtainGoods::DropCallBackOf(const void* owner)
{
    // A null owner matches nothing, so a callback that has no object behind it stays in place.
    if (m_onOk && owner && m_onOk->GetCallbackClass() == owner)
        SetOkCallback(nullptr);
}

bool DlgObtainGoods::Init()
{
    DlgBase::Init();
    SetClipFrame(Clip("anim"), 0);
    SetClipFrame(Clip("btncamera"), 0);
    for (const char* hidden : {"bglanguage", "animnumber", "bglvgroup"})
        SetVisibleOf(hidden, false);
    SetShareVisible(obtaingoods::ShareAllowed());
    _InitText();
    Show(false);
    return true;
}

// Puts back the default texts and blanks the prize's name and info. Show calls it when the pop-up
// goes from hidden to shown, so a caller's own texts have to be set after Show(true).
void DlgObtainGoods::_InitText()
{
    SetTextOf("bgopen01.txtopenroom", CStringManager::GetString(obtaingoods::kOpenRoomText));
    SetTextOf("txtlvup_01", CStringManager::GetString(obtaingoods::kTitleText));
    SetTextOf("btnok.txt", CStringManager::GetString(obtaingoods::kOkText));
    SetTextOf("bgcamera.text", CStringManager::GetString(obtaingoods::kCameraText));
    SetTextOf("bglotto.txtinfo", "");
    SetTextOf("bglotto.txtavatarname", "");
}

// Switching on or off both rewind to zero, so a new flash starts from its beginning and a stopped
// one leaves no extra brightness in the drawing.
void DlgObtainGoods::StartFlash(bool on)
{
    m_flashing = on;
    m_flash = 0;
    m_flashTime = 0;
}

// Owns onOk from the moment of the call, even when there is no store to show. A null okText leaves
// the button's label as it is.
void DlgObtainGoods::ShowObtainStore(Store* store, const char* title, const char* info, CallbackFuncBase* onOk,
                                     const char* okText)
{
    if (!store) {
        delete onOk;
        return;
    }
    // The modes are set before Show, which reads m_trophyMode to decide on the opening sound.
    m_trophyMode = false;
    m_newbieMode = false;
    Show(true);
    StartFlash(false);
    SetTextOf("txtlvup_01", title ? title : "");
    SetTextOf("bglotto.txtinfo", info ? info : "");
    m_nextText = obtaingoods::StoreName(*store);
    SetTextOf("bglotto.txtavatarname", m_nextText);
    if (okText)
        SetTextOf("btnok.txt", okText);
    SetShareVisible(obtaingoods::ShareAllowed());
    SetVisibleOf("bglight", true);
    SetVisibleOf("bgstargroup", true);
    SetOkCallback(onOk);
    SetAvatarModel(std::string(), store, 0);
    SetVisibleOf("animnumber", false);
    SetVisibleOf("bglanguage", false);
}

void DlgObtainGoods::ShowObtainTrophy(bool up, int honour)
{
    StartFlash(false);
    // Set ahead of Show so that it does not play the usual win sound on top of the one chosen
    // below.
    m_trophyMode = true;
    m_newbieMode = false;
    m_trophyUp = up;
    m_trophyHonour = honour;
    Show(true);
    SfxUI::Play2DSfx(up ? obtaingoods::kSoundWin : obtaingoods::kSoundLoss, m_pDlgChr, 0);
    SetTextOf("txtlvup_01", CStringManager::GetString(obtaingoods::kTrophyTitle));
    SetTextOf("bglotto.txtinfo", CStringManager::GetString(up ? obtaingoods::kTrophyUpInfo : obtaingoods::kTrophyDownInfo));
    m_nextText = obtaingoods::TrophyName(honour);
    SetTextOf("bglotto.txtavatarname", m_nextText);
    SetShareVisible(false);
    SetVisibleOf("bglight", up);
    SetVisibleOf("bgstargroup", up);
    // The third argument is the level within the honour's group, counted from 0: if the group
    // began at honour 10, honour 12 would pass 2.
    SetTrophyModel(m_trophy, GetHonorId(honour), honour - GetHonorGroupFirstLevel(GetHonorGroup(honour)), 0.1f);
    SetVisibleOf("animnumber", false);
    SetVisibleOf("bglanguage", false);
}

// Shows one reward of a numbered run. The new name goes only into m_nextText; the field keeps the
// previous one until UpdateNewbieNumAnim reaches the swap frame. checkNext marks the reward after
// which hiding clears the previews and looks for a further step.
void DlgObtainGoods::ShowObtainNewbieReward(int id, int type, const char* title, bool checkNext, int ordinal,
                                            CallbackFuncBase* onOk, int count, int extra, const char* okText)
{
    // A flash still running would make Show leave out its opening sound, so it is stopped first.
    StartFlash(false);
    m_trophyMode = false;
    m_newbieMode = true;
    m_checkNext = checkNext;
    Show(true);
    SetTextOf("txtlvup_01", title ? title : "");
    SetTextOf("bglotto.txtinfo", "");

    const obtaingoods::NewbieLook look = obtaingoods::LookOf(type, id, count);
    if (look.isItem >= 0)
        SetObtainItemModel(id, look.isItem);
    else if (look.picture)
        SetModelBasedOnIcon(look.picture);
    std::string name = look.name;
    // Only these types need the count added, as currency names already contain it. A count of 3
    // turns "Shell" into "Shellx3".
    if (type >= 0 && type <= 2 && count >= 2)
        name = FillText("%sx%d", {name, count}, obtaingoods::kNameBytes);
    if (extra > 0) {
        const std::string bonus = FillText(CStringManager::GetString(obtaingoods::kBonusFormat), {extra}, obtaingoods::kNameBytes);
        name = FillText("%s ( %s )", {name, bonus}, obtaingoods::kNameBytes);
    }
    m_nextText = name;
    const bool hasPreview = look.isItem >= 0 || look.picture;
    // The first reward has nothing before it, so name and preview stay blank until the swap.
    if (ordinal <= 1) {
        m_curText.clear();
        m_curPreview = -1;
    } else {
        // Points at the preview before the new one. With three in the list, the last just added,
        // that is 3 - 2 = 1; if this reward added none, the previous one is still last, 3 - 1 = 2.
        // A negative result becomes -1, which draws nothing.
        const int before = int(m_previews.size()) - (hasPreview ? 2 : 1);
        m_curPreview = before >= 0 ? before : -1;
    }
    SetTextOf("bglotto.txtavatarname", m_curText);
    if (okText)
        SetTextOf("btnok.txt", okText);
    SetShareVisible(false);
    SetVisibleOf("bglight", true);
    SetVisibleOf("bgstargroup", true);
    SetOkCallback(onOk);
    ShowNumbers(ordinal);
}

// Ordinal 3 changes number2.png into number3.png. Ordinal 1 has an empty old path, which
// DrawNumber skips.
void DlgObtainGoods::ShowNumbers(int ordinal)
{
    m_oldNumber = ordinal < 2 ? std::string() : obtaingoods::NumberPath(ordinal - 1);
    m_newNumber = obtaingoods::NumberPath(ordinal);
    if (fplayer::character* anim = Clip("animnumber")) {
        anim->m_visible = true;
        // UpdateNewbieNumAnim leaves the clip stopped on frame 0, so it has to be rewound and
        // started again for each reward.
        anim->goto_frame(0);
        anim->set_play_state(fplayer::character::PLAY);
    }
    if (fplayer::character* language = Clip("bglanguage")) {
        StopClipOnFrame(language, CStringManager::m_nLanguage);
        language->m_visible = true;
    }
}

// Uses the store alone; the icon path and the scale are ignored.
void DlgObtainGoods::SetAvatarModel(const std::string&, const Store* store, float)
{
    if (!store)
        return;
    m_previews.emplace_back();
    DlgChestShop::SetStoreModel(store, m_previews.back(), obtaingoods::PreviewFish(), false);
}

void DlgObtainGoods::SetObtainItemModel(int id, int isItem)
{
    m_previews.emplace_back();
    DlgChestShop::SetBagGoodsModel(id, m_previews.back(), isItem);
}

void DlgObtainGoods::SetModelBasedOnIcon(const char* path)
{
    m_previews.emplace_back();
    m_previews.back().m_picture = path ? path : "";
}

// The index is reset together with the list, so it cannot point at an entry of a later list.
void DlgObtainGoods::DeleteModel()
{
    m_previews.clear();
    m_curPreview = -1;
    m_trophy.reset();
}

void DlgObtainGoods::Update(int ms)
{
    DlgBase::Update(ms);
    // Runs before the number animation, so a flash started there begins at zero and first advances
    // on the next update.
    UpdateFlash(ms);
    UpdateNewbieNumAnim();
}

void DlgObtainGoods::UpdateFlash(int ms)
{
    if (!m_flashing)
        return;
    // A negative step is taken as 0, since it could wrap the unsigned time past kFlashMs and end
    // the flash at once.
    m_flashTime += unsigned(std::max(ms, 0));
    if (m_flashTime >= kFlashMs) {
        StartFlash(false);
        return;
    }
    const unsigned half = kFlashMs / 2;
    // Rises evenly to kFlashPeak at half time and falls back the same way: at a quarter and at
    // three quarters of kFlashMs, m_flash is half the peak.
    const unsigned v = m_flashTime < half ? m_flashTime : kFlashMs - m_flashTime;
    m_flash = float(v) * kFlashPeak / float(half);
}

void DlgObtainGoods::UpdateNewbieNumAnim()
{
    fplayer::character* anim = Clip("animnumber");
    if (!m_newbieMode || !anim || !anim->m_visible)
        return;
    const int frame = anim->get_current_frame();
    // Compares with >= because a long update can step over the swap frame itself.
    if (frame >= kSwapFrame && !m_previews.empty() && m_curText != m_nextText) {
        m_curText = m_nextText;
        SetTextOf("bglotto.txtavatarname", m_curText);
    }
    if (frame >= kSwapFrame && !m_previews.empty())
        m_curPreview = int(m_previews.size()) - 1;
    const int last = anim->get_frame_count() - 1;
    // Back on frame 0 this block does not run again. The new number moves into the old number's
    // slot, ready for the rewound clip, and the flash marks the end of the change.
    if (last > 0 && frame >= last) {
        anim->goto_frame(0);
        anim->set_play_state(fplayer::character::STOP);
        m_oldNumber = m_newNumber;
        m_newNumber.clear();
        StartFlash(true);
    }
}

// Showing an already open pop-up neither resets the texts nor plays a sound. Hiding does its
// clean-up first, while the mode flags still tell which kind of prize was up.
void DlgObtainGoods::Show(bool show)
{
    if (show && !IsShow()) {
        _InitText();
        if (!m_trophyMode && !m_flashing)
            SfxUI::Play2DSfx(obtaingoods::kSoundWin, m_pDlgChr, 0);
    }
    if (!show) {
        // Between rewards of a run the previews are kept, as the next reward starts by showing the
        // previous one.
        if (!m_newbieMode || m_checkNext)
            DeleteModel();
        if (m_newbieMode && m_checkNext) {
            CGM* cgm = CGM::s_instance.get();
            auto* newbie = cgm ? dynamic_cast<DlgNewbieReward*>(cgm->GetDlg(CGM::DLG_NEWBIE_REWARD)) : nullptr;
            LGM* lgm = LGM::s_instance.get();
            auto* config = lgm ? dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG)) : nullptr;
            // CheckReward runs even when the config dialog is absent; the config step follows only
            // if it returns false.
            if (newbie && !newbie->CheckReward() && config)
                config->CheckConfigStep();
        }
        m_trophyMode = false;
        m_newbieMode = false;
        if (ZoneMgr* zones = ZoneMgr::s_instance.get())
            zones->m_bgSound.SetBGPlayPitch(1.0f);
    }
    DlgBase::Show(show);
}

void DlgObtainGoods::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0);
    if (!callback)
        return;
    // These ids, and 0 for the background mask, must match the cases in displayCallback: 10 is the
    // old number's slot, 11 the new one's.
    const std::pair<const char*, int> slots[] = {
        {"bglotto.displaycallback", 1}, {"displaycallback01", 10}, {"displaycallback02", 11}};
    for (const auto& [name, id] : slots)
        if (fplayer::character* slot = Clip(name))
            AddDisplayCallback(callback, slot, id);
}

void DlgObtainGoods::DrawPreview(int x, int y, int w, int h, eng::video::SColor* colour)
{
    // Outside newcomer mode the first preview is drawn, and m_curPreview has no effect.
    const int index = m_newbieMode ? m_curPreview : 0;
    if (index < 0 || size_t(index) >= m_previews.size())
        return;
    ModelInfo& preview = m_previews[size_t(index)];
    ModelPool* pool = ModelPool::s_instance.get();
    // While the pool has no model under this key, drawing falls through to the picture, or to
    // nothing if that is empty.
    if (pool && pool->GetModel(preview.m_render.m_key)) {
        ModelRendering& render = preview.m_render;
        render.m_eye = {0, 2, 4};
        render.m_target = {0, 0, 0};
        // Only keys of type 1 turn. A 16 ms frame adds about 0.0084 radians, and the subtraction
        // keeps the angle from growing without end.
        if (render.m_key.type == 1) {
            render.m_rotation.Y += float(Game::m_frameTime) * obtaingoods::kTurnPerMs;
            if (render.m_rotation.Y > obtaingoods::kFullTurn)
                render.m_rotation.Y -= obtaingoods::kFullTurn;
        }
        // The flash feeds into the drawing factor here: 0.7 at rest, 1.05 when m_flash is 0.5.
        DlgChestShop::RenderModel(preview, x, y, w, h, colour, nullptr, 0.7f + 0.7f * m_flash, 1.0f, nullptr, false,
                                  1.0f, true);
        return;
    }
    if (!preview.m_picture.empty())
        DlgChestShop::RenderModel(preview, x, y, w, h, colour, Clip("bglotto.displaycallback"), 1.0f + m_flash,
                                  0.3f + 0.3f * m_flash, nullptr, false, 1.0f, true);
}

// Draws nothing for an empty path or while the number clip is hidden, and waits until the icon has
// a texture.
void DlgObtainGoods::DrawNumber(const std::string& path, int x, int y, int w, int h, eng::video::SColor* colour)
{
    fplayer::character* anim = Clip("animnumber");
    if (path.empty() || (anim && !anim->m_visible))
        return;
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(path.c_str(), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (icon && icon->texture && driver)
        eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h),
                                           icon->srcRect, nullptr, colour, true);
}

void DlgObtainGoods::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    switch (id) {
    case 0:
        ShowBgMask();
        break;
    case 1:
        if (m_trophyMode) {
            fplayer::character* lotto = Clip("bglotto");
            // The trophy is drawn by code over the clip's area, so the clip's visibility has to be
            // checked by hand.
            if (lotto && lotto->m_visible)
                RenderTrophyModel(m_trophy, eng::core::rect<int>(x, y, x + w, y + h), 0.2f + 0.2f * m_flash, 1.0f,
                                  g_trophy_model_camPos, nullptr);
        } else {
            DrawPreview(x, y, w, h, colour);
        }
        break;
    case 10:
        DrawNumber(m_oldNumber, x, y, w, h, colour);
        break;
    case 11:
        DrawNumber(m_newNumber, x, y, w, h, colour);
        break;
    default:
        break;
    }
}

// Stays silent for clips that obtainbuttons does not count as buttons of this dialog.
void DlgObtainGoods::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (obtainbuttons::Clicks(m_pDlgChr, ch))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgObtainGoods::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    obtainbuttons::ShowPressed(m_pDlgChr, ch, 1);
    return true;
}

bool DlgObtainGoods::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    obtainbuttons::ShowPressed(m_pDlgChr, ch, 0);
    return true;
}

bool DlgObtainGoods::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (ch && (ch == Clip("btnok") || (m_newbieMode && ch == Clip("btn")))) {
        // Hidden before the callback runs; the other way round, a pop-up opened again by the
        // callback would be closed at once.
        ShowNotEffect(false);
        // The callback may show the pop-up again with a new one: it is taken before it runs.
        if (CallbackFuncBase* callback = m_onOk) {
            // SetOkCallback deletes whatever m_onOk holds. Left in place, this callback would be
            // freed while still executing if it set a new one, and then deleted a second time
            // below.
            m_onOk = nullptr;
            callback->Execute(nullptr);
            delete callback;
        }
    } else if (ch && ch == Clip("btncamera")) {
        if (Game* game = Game::getInstance()) {
            ParamList params;
            params.set(HttpStr("type"), "obtainprize", true);
            // Shares the name of the latest prize, not m_curText, which lags behind until the swap
            // frame.
            params.set(HttpStr("prizeName"), m_nextText.c_str(), true);
            game->PhotoAndShare(params, nullptr);
        }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
