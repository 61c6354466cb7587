/*
 * Shows the details of one gallery entry or exchange product: its name, attributes, turning model
 * or icon, and buttons leading to where it can be got. setInfo fills the window from gallery
 * records, setInfoForExchange from exchange goods, and ShowCompletedGalEx reports an exchange's
 * result. The window must be shown before it is filled, because Show(true) blanks the texts. The
 * fillers leave the preview in m_model and set m_bNoAttrText, by which displayCallback picks the
 * area to draw in. A source button's frame is its state: frame 2 means unavailable, and the input
 * handlers ignore it.
 */
#include "Game/menu/gallery/DlgAttributeInfo.h"

#include "Game/app/GameThread.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/menu/gallery/GalleryTexts.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kInfoKindFish = 29;
constexpr int kInfoKindItem = 30;
constexpr int kInfoUnavailableFrame = 2;
// 0.5235988 radians is 30 degrees, so the model turns 30 degrees a second and comes round in 12
// seconds.
constexpr float kInfoTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kInfoFullTurn = 6.2831855f;

// These three arrays are read with the same source index, so their entries must stay in the order
// of the SOURCE_ values.
const char* const kSourceButtons[DlgAttributeInfo::SOURCE_COUNT] = {"btnshop", "btnlottery", "btnachievement",
                                                                    "btnother"};
const char* const kSourceLabels[DlgAttributeInfo::SOURCE_COUNT] = {"txtway04", "txtway05", "txtway03", "txtway06"};
const int kSourceLabelTexts[DlgAttributeInfo::SOURCE_COUNT] = {214, 661, 624, 1145};

int InfoKind(const Achievement& row)
{
    return row.c7_49[0];
}

int InfoTarget(const Achievement& row)
{
    // The array starts at column 7, so column 17 is index 10.
    return row.c7_49[17 - 7];
}

// Only the first reward stands for a gallery. Null without a gallery or when it has no rewards.
const Store* InfoRewardRow(const Gallery* gallery)
{
    return gallery && !gallery->m_rewards.empty() ? &gallery->m_rewards.front() : nullptr;
}

// The record's own icon wins. Only an item record without one falls back to the display table, and
// anything else gives an empty name, for which no picture is drawn.
std::string InfoItemIcon(const Achievement& item)
{
    if (!item.c60.empty() || InfoKind(item) != kInfoKindItem)
        return item.c60;
    CTableCache<ItemDisplayInfo>* icons = DatabaseMgr::GetTable<ItemDisplayInfo>();
    const ItemDisplayInfo* row = icons ? icons->GetEntry(InfoTarget(item)) : nullptr;
    return row ? std::string(row->icon) : std::string();
}

DlgMsgBox* InfoMsgBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

} // namespace

// Finds the number texts of bgattributegroup01 to bgattributegroup04 below the group. Without a
// group they stay null and setInfo skips them.
void DlgAttributeInfo::_st_attri_group::init(BaseMenu* menu, fplayer::character* group)
{
    m_pMenu = menu;
    m_pClip = group;
    for (int k = 0; k < 4; ++k) {
        char name[128];
        std::snprintf(name, sizeof name, "bgattributegroup%02d.txtnumber01", k + 1);
        m_pNumber[k] = group ? RoradeVO::Find(name, group) : nullptr;
    }
}

void DlgAttributeInfo::_st_attri_group::setInfo(unsigned a, unsigned b, unsigned c, unsigned d)
{
    const unsigned values[4] = {a, b, c, d};
    // The values are shown as signed numbers, so 0xFFFFFFFF reads "-1".
    for (int k = 0; k < 4; ++k)
        if (m_pNumber[k])
            RoradeVO::SetText(m_pNumber[k], std::to_string(int(values[k])).c_str(), false);
}

bool DlgAttributeInfo::Init()
{
    DlgBase::Init();
    m_pBtnBg = FindUnder("btn");
    m_pBtnClose = FindUnder("btnWindowClose");
    m_pTxtName = FindUnder("txtname");
    m_pTxtState = FindUnder("txtstate");
    for (int i = 0; i < SOURCE_COUNT; ++i) {
        m_pSourceBtn[i] = FindUnder(kSourceButtons[i]);
        m_pSourceTxt[i] = FindUnder(kSourceLabels[i]);
        // Sources start unavailable, so their buttons react to nothing until SetSource enables
        // them.
        SetClipFrame(m_pSourceBtn[i], kInfoUnavailableFrame);
    }
    m_pFishDC = FindUnder("displaycallback_fish");
    m_pAvatarDC = FindUnder("displaycallback_avatar");
    m_pTxtHp = FindUnder("txthp");
    m_pTxtHp01 = FindUnder("txthp01");
    m_pDoneState = FindUnder("bg02.txtstate01");
    m_pDoneText = FindUnder("bg02.text");
    m_pDoneBtn = FindUnder("bg02.btn01");
    SetClipFrame(m_pBtnClose, 0);
    SetClipFrame(m_pDoneBtn, 0);
    m_attri.init(m_pMenu, FindUnder("bgfishattribute"));
    SetClipVisible(FindUnder("bgskillsball01"), false);
    SetClipVisible(FindUnder("bgskillsball02"), false);
    if (fplayer::character* background = FindUnder("background"))
        ScaleSwfAndSetPos(background, true, true);
    if (m_pBtnBg)
        ScaleSwfAndSetPos(m_pBtnBg, true, true);
    // Must follow the lookups above, as it writes to the clips they found. Show(false) does not
    // set the texts, hence the direct call.
    _InitText();
    Show(false);
    return true;
}

// Blanks the texts that depend on the entry and sets the fixed ones. Show(true) runs it again, so
// nothing of the previous entry is left in them.
void DlgAttributeInfo::_InitText()
{
    for (fplayer::character* text : {m_pTxtName, m_pDoneState, m_pTxtHp, m_pTxtHp01})
        SetText(text, "");
    SetText(m_pTxtState, MenuText(619));
    SetText(m_pDoneText, MenuText(20));
    for (int i = 0; i < SOURCE_COUNT; ++i)
        SetText(m_pSourceTxt[i], MenuText(kSourceLabelTexts[i]));
}

void DlgAttributeInfo::Show(bool show)
{
    DlgBase::Show(show);
    if (show)
        _InitText();
}

bool DlgAttributeInfo::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgAttributeInfo::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_pFishDC, DC_FISH);
    AddDisplayCallback(callback, m_pAvatarDC, DC_AVATAR);
}

// Switches between two layouts: bg01 with the state text for sources, bg02 for a finished
// exchange. setInfoForExchange does not touch them, so its caller decides which one is visible.
void DlgAttributeInfo::ShowGalSourceGroup(bool show)
{
    SetClipVisible(FindUnder("bg01"), show);
    SetClipVisible(m_pTxtState, show);
    SetClipVisible(FindUnder("bg02"), !show);
}

// The source indexes the arrays unchecked, so it must be from 0 to SOURCE_COUNT - 1. The frame set
// here is the only record of whether the button may be used.
void DlgAttributeInfo::SetSource(int source, bool available)
{
    SetClipFrame(m_pSourceBtn[source], available ? 0 : kInfoUnavailableFrame);
    SetClipVisible(m_pSourceTxt[source], available);
}

void DlgAttributeInfo::ResetSources()
{
    for (int i = 0; i < SOURCE_COUNT; ++i)
        SetSource(i, false);
}

// The race is used only when the stars are shown.
void DlgAttributeInfo::ShowStars(bool show, int race)
{
    fplayer::character* stars = FindUnder("bgstargroup");
    SetClipVisible(stars, show);
    if (show)
        DlgGalleryList::ShowStar(m_pMenu, m_pDlgChr, DlgGalleryList::GetFishHalfStarNum(race));
}

void DlgAttributeInfo::SetFishAttribute(int race)
{
    PlayerCreateInfo info;
    Game* game = Game::getInstance();
    // A negative race or a failed lookup gives a default record instead of whatever the lookup
    // left in info.
    if (!game || race < 0 || !game->GetCreateInfoItem(unsigned(race), info))
        info = PlayerCreateInfo();
    SetClipVisible(m_attri.m_pClip, true);
    SetText(m_pTxtHp, "");
    SetText(m_pTxtHp01, "");
    // Columns 16, 13, 14 and 12 of the creation record.
    m_attri.setInfo(info.c10_20[6], info.c10_20[3], info.c10_20[4], info.c10_20[2]);
    // Attributes are present, so displayCallback draws the model in the fish area. A caller that
    // works the flag out afterwards overrides this.
    m_bNoAttrText = false;
}

// Tries a model first and falls back to iconOf's picture. The picture is cleared up front, so an
// earlier entry's icon cannot appear in place of a model.
void DlgAttributeInfo::SetPreview(int kind, int id, const Achievement* iconOf)
{
    ModelRendering& render = m_model.m_render;
    m_model.m_picture.clear();
    if (render.InitCharacterAndAvatarModel(kind, id)) {
        // 0.6981317 and -1.5707964 are 40 and -90 degrees in radians.
        const eng::video::SColor white(255, 255, 255, 255);
        if (render.m_key.type != 0)
            render.InitRenderInfo({0, 0.6981317f, 0}, true, 1.3f, {0, 2.4f, 4.0f}, {0, 0, 0}, white);
        else
            render.InitRenderInfo({0, -1.5707964f, 0}, false, 0.8f, {0, 2.4f, 4.0f}, {0, 0, 0}, white);
        return;
    }
    // displayCallback prefers a pooled model to the picture, so the previous entry's model has to
    // go before the picture can show.
    render.Reset();
    if (iconOf)
        m_model.m_picture = InfoItemIcon(*iconOf);
}

// Works in three ways. With item alone, sources are looked up by the item's id. With gallery
// alone, the achievement is the only source. With gallery and target, sources are looked up by the
// target's id, while the buttons act on the gallery's record. A null item changes nothing.
void DlgAttributeInfo::setInfo(const Achievement* item, const Gallery* gallery, const Achievement* target)
{
    if (!item)
        return;
    ShowGalSourceGroup(true);
    const Store* reward = InfoRewardRow(gallery);
    SetText(m_pTxtName, (gallery ? (reward ? GalleryStoreName(*reward) : std::string()) : GalleryEntryName(*item))
                            .c_str());

    // Every button starts unavailable: a collectible the manager does not list keeps none of the
    // previous entry's sources.
    ResetSources();
    m_sourceId = item->id;
    if (gallery && !target) {
        m_achId = gallery->m_record.id;
        m_sourceId = gallery->m_record.id;
        SetSource(SOURCE_ACHIEVEMENT, true);
    } else {
        if (gallery && target) {
            m_achId = gallery->m_record.id;
            m_sourceId = gallery->m_record.id;
        }
        const uint32_t listed = target ? target->id : item->id;
        GalleryManager* manager = GalleryManager::s_instance.get();
        // Without a manager this is a default iterator that must not be compared with end(), which
        // is why the next line tests manager first.
        auto it = manager ? manager->Sources().find(listed) : decltype(manager->Sources().end())();
        if (manager && it != manager->Sources().end())
            for (const auto& [source, value] : it->second) {
                // SetSource does not check its index, so unknown sources are dropped here.
                if (source < 0 || source >= SOURCE_COUNT)
                    continue;
                // The value has two uses: not 0 means available, and for the achievement source it
                // is also the id that OnClickedSourceBtn puts in the page parameters.
                SetSource(source, value != 0);
                if (source == SOURCE_ACHIEVEMENT && !target)
                    m_achId = value;
            }
    }

    // For a gallery, true also means that reward is not null, which the next branch relies on.
    const bool fish = gallery ? reward && reward->goodsKind[0] == 1 : InfoKind(*item) == kInfoKindFish;
    if (fish) {
        const int race = gallery ? reward->goodsId[0] : InfoTarget(*item);
        SetFishAttribute(race);
        ShowStars(true, race);
    } else {
        SetClipVisible(m_attri.m_pClip, false);
        SetClipVisible(FindUnder("bgstargroup"), false);
        std::string left, right;
        DlgChestShop::GetItemAttributeString(reward ? reward->goodsId[0] : InfoTarget(*item), left, right, " ");
        SetText(m_pTxtHp, left.c_str());
        SetText(m_pTxtHp01, right.c_str());
        // With no text on either side the preview moves to the avatar area, where it is drawn at
        // full scale.
        m_bNoAttrText = left.empty() && right.empty();
    }

    if (gallery)
        SetPreview(reward ? ModelPoolKey::GetModelType(reward) : 0, reward ? reward->goodsId[0] : 0, item);
    else
        SetPreview(InfoKind(*item) == kInfoKindItem ? 1 : 0, InfoTarget(*item), item);
}

// Fills name, attributes and preview for goods of a GalGoodsType kind. No source is offered, so
// m_sourceId is 0 and the buttons stay unavailable.
void DlgAttributeInfo::setInfoForExchange(int id, int kind)
{
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    kqv::string_t<512> name;
    if (exchange)
        exchange->GetSkillItemName(unsigned(id), unsigned(kind), name);
    SetText(m_pTxtName, name.c_str());
    ResetSources();
    m_sourceId = 0;
    SetClipVisible(m_attri.m_pClip, false);
    SetClipVisible(FindUnder("bgstargroup"), false);
    std::string left, right;
    if (kind == GAL_GOODS_BAG_ITEM) {
        DlgChestShop::GetItemAttributeString(id, left, right, "  ");
    } else if (kind == GAL_GOODS_FISH) {
        SetFishAttribute(id);
        ShowStars(true, id);
        // The single space looks empty but keeps m_bNoAttrText false below. With "" the fish would
        // be drawn in the avatar area although its attributes are shown.
        left = " ";
    } else if (kind == GAL_GOODS_STORE) {
        CTableCache<Store>* stores = DatabaseMgr::GetTable<Store>();
        if (const Store* row = stores ? stores->GetEntry(id) : nullptr) {
            // Only the first goods slot of the shop row counts: kind 1 is a fish and kind 0 takes
            // its text from the avatar attributes. Other kinds get no text.
            if (row->goodsKind[0] == 1) {
                SetFishAttribute(row->goodsId[0]);
                CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
                if (races && races->GetEntry(row->goodsId[0]))
                    ShowStars(true, row->goodsId[0]);
                left = " ";
            } else if (row->goodsKind[0] == 0) {
                DlgChestShop::GetAvatarAttributeString(row, left, right);
            }
        }
    }
    SetText(m_pTxtHp, left.c_str());
    SetText(m_pTxtHp01, right.c_str());
    m_bNoAttrText = left.empty() && right.empty();
    // Start from an empty preview, so that a kind CreatSkillModel does not know, or a missing
    // manager, leaves no earlier model behind.
    m_model = ModelInfo();
    if (exchange)
        exchange->CreatSkillModel(unsigned(id), unsigned(kind), m_model);
}

void DlgAttributeInfo::setInfoForExchangeSuc(int id, int kind)
{
    setInfoForExchange(id, kind);
    SetClipVisible(FindUnder("bg01"), false);
    SetClipVisible(FindUnder("bg02"), true);
    SetClipVisible(m_pTxtState, false);
    // Must come after setInfoForExchange, which writes the goods' name here. In this layout the
    // heading replaces it and the name goes into the sentence below.
    SetText(m_pTxtName, MenuText(2048));
    kqv::string_t<512> name;
    if (CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get())
        exchange->GetSkillItemName(unsigned(id), unsigned(kind), name);
    SetText(m_pDoneState, FillText(MenuText(2043), {name.c_str()}, 511).c_str());
}

// A failure only brings up a notice and leaves this window alone. On success the first product is
// shown, and a recipe that is unknown or makes nothing opens no window.
void DlgAttributeInfo::ShowCompletedGalEx(bool ok, unsigned id)
{
    if (!ok) {
        if (DlgMsgBox* box = InfoMsgBox())
            box->ShowMsg(MenuText(2054), nullptr, 10, 2, 3, false, false, true, false, false, "", "", false, false);
        return;
    }
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    const exchange_skill* skill = exchange ? exchange->GetSkillById(id) : nullptr;
    if (!skill || skill->itemCreate.empty())
        return;
    // Shown before filling, because Show(true) blanks the name and attribute texts.
    Show(true);
    setInfoForExchangeSuc(int(skill->itemCreate.front().id), skill->itemCreate.front().type);
}

void DlgAttributeInfo::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Both areas call back, but only one draws: the fish area when there are attributes, the
    // avatar area when there are none.
    if ((id == DC_FISH && m_bNoAttrText) || (id == DC_AVATAR && !m_bNoAttrText) || (id != DC_FISH && id != DC_AVATAR))
        return;
    ModelPool* pool = ModelPool::s_instance.get();
    ModelRendering& render = m_model.m_render;
    const bool pooled = pool && pool->GetModel(render.m_key);
    if (pooled) {
        // The turn goes by frame time, so its speed does not depend on the frame rate. Taking off
        // a full turn keeps the angle from growing without end.
        render.m_rotation.Y += float(Game::m_frameTime) * kInfoTurnPerMs;
        if (render.m_rotation.Y > kInfoFullTurn)
            render.m_rotation.Y -= kInfoFullTurn;
        const float scale = render.m_scale;
        // The scale is changed for this draw only and put back after it. Otherwise it would shrink
        // with each frame, from 0.8 to 0.56 to 0.392.
        render.m_scale = scale * (m_bNoAttrText ? 1.0f : 0.7f);
        eng::core::rect<int> rect(x, y, x + w, y + h);
        render.Render(rect, nullptr);
        render.m_scale = scale;
        return;
    }
    if (m_model.m_picture.empty())
        return;
    // Centres the icon at about half the size. For w = 103 the margin is 25 on both sides and the
    // width 53, so the remainder of the division goes to the icon.
    DrawImage(("ui/icons/item/" + m_model.m_picture).c_str(), x + w / 4, y + h / 4, w - 2 * (w / 4), h - 2 * (h / 4),
              nullptr);
}

// The background button counts as a close control here, as it also closes the window in onClicked.
void DlgAttributeInfo::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && (ch == m_pBtnClose || ch == m_pBtnBg || ch == m_pDoneBtn))
        PlayClickCloseSound(ch);
    else
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgAttributeInfo::onPressed(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_pBtnClose || ch == m_pDoneBtn))
        SetClipFrame(const_cast<fplayer::character*>(ch), 1);
    // The frame test keeps an unavailable button on its frame. Moving it to 1 would make onClicked
    // take it for available.
    for (fplayer::character* button : m_pSourceBtn)
        if (ch && ch == button && button->get_current_frame() != kInfoUnavailableFrame)
            SetClipFrame(button, 1);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgAttributeInfo::onReleased(char* path, const fplayer::character* ch, int controller,
                                  const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // Back to the resting frame. The source buttons below follow the same rule as in onPressed, so
    // an unavailable one does not become usable by a release.
    if (ch && (ch == m_pBtnClose || ch == m_pDoneBtn))
        SetClipFrame(const_cast<fplayer::character*>(ch), 0);
    for (fplayer::character* button : m_pSourceBtn)
        if (ch && ch == button && button->get_current_frame() != kInfoUnavailableFrame)
            SetClipFrame(button, 0);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgAttributeInfo::onClicked(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_pBtnClose || ch == m_pDoneBtn || ch == m_pBtnBg))
        Show(false);
    for (int i = 0; i < SOURCE_COUNT; ++i)
        if (ch && ch == m_pSourceBtn[i] && m_pSourceBtn[i]->get_current_frame() != kInfoUnavailableFrame)
            OnClickedSourceBtn(i);
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// The dialog to hide when moving on to another one. Without a recorded one the gallery is taken
// and remembered, and the result is null when there is no LGM to ask.
DlgBase* DlgAttributeInfo::Opener()
{
    if (m_pLastDlg)
        return m_pLastDlg;
    LGM* lgm = LGM::s_instance.get();
    DlgBase* gallery = lgm ? lgm->GetDlg(LGM::DLG_GALLERY) : nullptr;
    m_pLastDlg = gallery;
    return gallery;
}

void DlgAttributeInfo::OnClickedSourceBtn(int source)
{
    LGM* lgm = LGM::s_instance.get();
    if (source == SOURCE_SHOP) {
        const AchievementRecord* row = FindGalleryRecord(m_sourceId);
        if (!row)
            return;
        const int kind = InfoKind(*row), goods = InfoTarget(*row);
        // Items open the tab found for their goods, fish tab 3 and other kinds tab 1.
        const int tab = kind == kInfoKindItem ? DlgGalleryList::GetAchTabOfStore(goods) : kind == kInfoKindFish ? 3 : 1;
        Show(false);
        auto* shop = lgm ? dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)) : nullptr;
        // When the shop is missing or already open, only this window closes and the opener stays
        // as it is.
        if (!shop || shop->IsShow())
            return;
        DlgBase* opener = Opener();
        if (opener)
            opener->Show(false);
        // The opener, which was hidden just above, is passed on as the shop's last dialog. The
        // lottery branch does the same.
        shop->SetLastDlg(opener);
        shop->DisplayShop(tab);
        shop->SetLocateInfo(true, goods, tab, false, 0);
    } else if (source == SOURCE_LOTTERY) {
        Show(false);
        DlgBase* lottery = lgm ? lgm->GetDlg(LGM::DLG_LOTTERY) : nullptr;
        if (!lottery || lottery->IsShow())
            return;
        DlgBase* opener = Opener();
        if (opener)
            opener->Show(false);
        lottery->SetLastDlg(opener);
        lottery->Show(true);
    } else if (source == SOURCE_ACHIEVEMENT) {
        // Only leaves the request in globals and closes. For m_achId 57 the parameters are
        // "id=57".
        g_strReefGemPage = "achievement";
        g_strReefGemParams = "id=" + std::to_string(m_achId);
        g_showReefGemPlus = true;
        Show(false);
    }
}

// Looks up no clips of its own. The window starts hidden with its texts already set.
bool DlgAttributeNew::Init()
{
    DlgBase::Init();
    _InitText();
    Show(false);
    return true;
}
