/*
 * Fills the first top-up gift panel from a record, draws its rewards and acts on its button.
 * Show(true) clears the slots and asks the web service for the record; SetRechargeInfo stores one,
 * and GetRecentReward must follow it to sort the awards and show them. Goods and values each have
 * a reward list and a preview list that match index by index, and a slot holds the index it draws,
 * so lists and slots have to change together. The status in the stored record decides how the
 * button looks and what a click does.
 */
#include "Game/menu/DlgRechargeGift.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/RechargeRewards.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr int kGiftClaimLabel = 1372;
constexpr int kGiftRechargeLabel = 1373;
constexpr int kGiftBodyText = 2060;
constexpr int kGiftClaimFailedText = 881;
constexpr int kGiftMailSlot = 71;
// Goods slots 7 and 8 show the goods; value slots 1 to 5 the values.
constexpr int kGiftFirstGoodsSlot = 6;
// Slots 6 and 7 in zero-based terms are the last two of the eight, so showing a third goods would
// run past the end of the array.
constexpr int kGiftShownGoods = 2;
// The art has seven value slots, so the last two stay hidden; values past the fifth are kept in
// the list but not shown.
constexpr int kGiftShownValues = 5;
// The speed is in radians per millisecond: about 0.349 a second, or 20 degrees, which makes a full
// turn in 18 seconds.
constexpr float kGiftTurnPerMs = 0.34906584f / 1000.0f;
constexpr float kGiftFullTurn = 6.2831855f;

// The fish the goods are shown on: the shop's viewed fish, else the aquarium's first.
bool GiftHasFishToDress(const DlgChestShop* shop)
{
    // The shop must not be null; SortItemAward tests it before calling. The fish being viewed
    // settles the matter, and the aquarium is looked at just when there is none.
    if (shop->ViewUnit())
        return true;
    Aquarium* tank = Aquarium::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return tank && objects && objects->GetUnit(tank->GetFirstFish());
}

bool GiftIsModel(const ModelInfo& preview)
{
    // Goods are told apart from values by the kind of model the shop put into the preview, not by
    // anything in the award itself.
    return preview.m_render.m_key.type >= 0 && preview.m_render.m_key.type <= 2;
}

} // namespace

DlgRechargeGift::DlgRechargeGift(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgRechargeGift::Init()
{
    DlgBase::Init();
    InitButtonChr(m_btnClose, "btnWindowClose", nullptr, true, ADJUST_NONE);
    m_title = FindUnder("bgtitle01");
    m_btnAction = FindUnder("btnchongzhi");
    SetClipFrame(m_btnAction, kClaimFrame);
    // A missing button must not be passed on as the parent to search under, so its label stays
    // null too. The slots below do the same.
    m_btnLabel = m_btnAction ? FindUnder("text", m_btnAction) : nullptr;
    m_titleText = FindUnder("bgtitle.text");
    SetClipVisible(m_titleText, false);
    m_light = FindUnder("bglight");
    SetClipFrame(m_light, 0);
    for (int i = 0; i < kGoodsSlots; ++i) {
        Slot& slot = m_goodsSlots[i];
        // The art counts from 01 while the array counts from 0, so m_goodsSlots[6] is the clip
        // bgwupinlan07.
        slot.clip = FindUnder(NumberedName("bgwupinlan%02d", i + 1).c_str());
        SetClipVisible(slot.clip, false);
        slot.drawClip = slot.clip ? FindUnder("displayCallback", slot.clip) : nullptr;
        slot.text = slot.clip ? FindUnder("text", slot.clip) : nullptr;
    }
    for (int i = 0; i < kValueSlots; ++i) {
        Slot& slot = m_valueSlots[i];
        slot.clip = FindUnder(NumberedName("bgshuzhi%02d", i + 1).c_str());
        SetClipVisible(slot.clip, false);
        slot.drawClip = slot.clip ? FindUnder("displayCallback", slot.clip) : nullptr;
        slot.text = slot.clip ? FindUnder("text", slot.clip) : nullptr;
        if (slot.clip)
            SetClipVisible(FindUnder("bgnumber", slot.clip), false);
    }
    for (int i = 0; i < kPlusSigns; ++i) {
        m_plus[i] = FindUnder(NumberedName("bgjiahao%02d", i + 1).c_str());
        SetClipVisible(m_plus[i], false);
    }
    // Runs after the lookups, since it writes to the clips found above. The panel is then hidden,
    // and no record is asked for until it is opened.
    _InitText();
    Show(false);
    return true;
}

void DlgRechargeGift::_InitText()
{
    const int language = CStringManager::m_nLanguage;
    // The order must match the numbered title art: cn is bgtitlereward01, tw is 02 and us is 03.
    // The art of the release region is shown with the language number as its frame; a region not
    // listed shows none.
    const char* regions[] = {"cn", "tw", "us"};
    for (int i = 0; i < 3; ++i) {
        fplayer::character* art = FindUnder(NumberedName("bgtitlereward%02d", i + 1).c_str());
        const bool mine = _app_release_region == regions[i];
        SetClipVisible(art, mine);
        if (mine)
            SetClipFrame(art, language);
    }
    for (Slot& slot : m_valueSlots) {
        SetText(slot.text, "");
        SetClipVisible(slot.clip, false);
        // Besides hiding the clip, the index is taken away, so that a draw call cannot pick a
        // preview left from an earlier record.
        slot.preview = -1;
    }
    for (Slot& slot : m_goodsSlots) {
        SetClipVisible(slot.clip, false);
        slot.preview = -1;
    }
    for (fplayer::character* plus : m_plus)
        SetClipVisible(plus, false);
    SetText(m_titleText, "");
    SetText(m_btnLabel, "");
    SetClipFrame(m_title, language == 8 ? 0 : 1);
    if (m_pDlgChr)
        SetText(FindUnder("text"), CStringManager::GetString(kGiftBodyText));
}

void DlgRechargeGift::Show(bool show)
{
    // The panel is emptied before the request, so an earlier record's rewards are not on show
    // while the new one is on its way. Each opening asks again.
    if (show) {
        _InitText();
        AskForRecord();
    }
    DlgBase::Show(show);
}

bool DlgRechargeGift::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgRechargeGift::AskForRecord()
{
    // The panel passes itself along with the request for the callback to use. Without the service
    // nothing is asked, and the panel opens with its slots empty.
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
        web->getFirstRechargeInfoAsync(&WebServiceData::CallBackFirstRecharge, this, nullptr);
}

void DlgRechargeGift::SetRechargeInfo(const FirstRechargeInfo& info)
{
    // Just stores the record. The slots and the button do not change until GetRecentReward is
    // called.
    m_info = info;
}

ModelInfo DlgRechargeGift::ValuePreview(const std::string& type)
{
    ModelInfo preview;
    // A type with no picture still gives a preview, though an empty one. Callers push it all the
    // same, which keeps the preview list in step with the values.
    if (const char* picture = RechargeRewardPicture(type))
        preview.m_picture = picture;
    return preview;
}

void DlgRechargeGift::SortItemAward(const RechargeRewardItem& award)
{
    ModelInfo preview;
    const Store* row = RechargeRewardStore(award.id);
    if (!row) {
        // Shown as a value until the row arrives and the record is delivered again.
        m_values.push_back(award);
        // The empty preview is pushed to hold the place, so that indexes into both value lists
        // still agree.
        m_valuePreviews.push_back(preview);
        return;
    }
    LGM* lgm = LGM::s_instance.get();
    auto* shop = lgm ? dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)) : nullptr;
    // The shop builds the preview and needs a fish to put it on. Without either, the preview keeps
    // its default key and the test below decides from that.
    if (shop && GiftHasFishToDress(shop))
        DlgChestShop::SetStoreModel(row, preview, nullptr, false);
    if (GiftIsModel(preview)) {
        m_goods.push_back(award);
        m_goodsPreviews.push_back(preview);
    } else {
        m_values.push_back(award);
        m_valuePreviews.push_back(preview);
    }
}

void DlgRechargeGift::GetRecentReward()
{
    // The four lists are emptied together because they are read by shared indexes. Calling this
    // again for the same record therefore rebuilds the lists instead of adding to them.
    m_goods.clear();
    m_values.clear();
    m_goodsPreviews.clear();
    m_valuePreviews.clear();
    for (const RechargeRewardItem& award : m_info.awards) {
        if (award.type == "item") {
            SortItemAward(award);
        } else {
            m_values.push_back(award);
            m_valuePreviews.push_back(ValuePreview(award.type));
        }
    }
    // With at most one goods the first cash reward stands beside it in the goods area.
    if (m_goods.size() <= 1) {
        // One model, cash and another reward end as two goods, the model and the cash, and one
        // value. Both value lists lose the same index, and the loop stops at once, so a second
        // cash reward stays among the values.
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (m_values[i].type != "cash")
                continue;
            m_goods.push_back(m_values[i]);
            m_goodsPreviews.push_back(ValuePreview("cash"));
            m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(i));
            m_valuePreviews.erase(m_valuePreviews.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    ShowRewards();
    ShowButton();
}

void DlgRechargeGift::ShowRewards()
{
    // A rotation of zero means that no model has turned yet, and the previews keep their own
    // angle. Otherwise the rebuilt previews take over the shared one, so the models do not jump
    // back when a record is delivered again.
    const bool turned = m_rotation.X != 0 || m_rotation.Y != 0 || m_rotation.Z != 0;
    for (int k = 0; k < kGiftShownGoods && k < static_cast<int>(m_goods.size()); ++k) {
        Slot& slot = m_goodsSlots[kGiftFirstGoodsSlot + k];
        SetClipVisible(slot.clip, true);
        slot.preview = k;
        // Goods show no count, and that includes a cash reward moved in among them.
        SetText(slot.text, "");
        if (turned)
            m_goodsPreviews[k].m_render.m_rotation = m_rotation;
    }
    for (int j = 0; j < kGiftShownValues && j < static_cast<int>(m_values.size()); ++j) {
        Slot& slot = m_valueSlots[j];
        SetClipVisible(slot.clip, true);
        slot.preview = j;
        SetText(slot.text, FillText("x%d", {m_values[j].count}).c_str());
    }
}

void DlgRechargeGift::ShowButton()
{
    SetClipVisible(m_btnAction, true);
    // Status 1 offers the claim with the light running from its first frame, and status 0 offers
    // the way to the recharge screen. Any other status leaves nothing to do, so the button is
    // hidden.
    switch (m_info.status) {
    case 1:
        SetText(m_btnLabel, CStringManager::GetString(kGiftClaimLabel));
        SetClipFrame(m_btnAction, kClaimFrame);
        SetClipVisible(m_light, true);
        if (m_light) {
            m_light->goto_frame(0);
            m_light->set_play_state(fplayer::character::PLAY);
        }
        break;
    case 0:
        SetText(m_btnLabel, CStringManager::GetString(kGiftRechargeLabel));
        SetClipFrame(m_btnAction, kRechargeFrame);
        SetClipVisible(m_light, false);
        break;
    default:
        SetClipVisible(m_light, false);
        SetClipVisible(m_btnAction, false);
        break;
    }
}

void DlgRechargeGift::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Goods take ids 0 to 7 and values 8 to 14. displayCallback takes these apart again, so both
    // must count from kGoodsSlots.
    for (int i = 0; i < kGoodsSlots; ++i)
        AddDisplayCallback(callback, m_goodsSlots[i].drawClip, i);
    for (int j = 0; j < kValueSlots; ++j)
        AddDisplayCallback(callback, m_valueSlots[j].drawClip, kGoodsSlots + j);
}

void DlgRechargeGift::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id >= 0 && id < kGoodsSlots) {
        Slot& slot = m_goodsSlots[id];
        // The index is checked against the list at each draw, since the lists are rebuilt apart
        // from the slots and may have become shorter.
        if (slot.preview < 0 || slot.preview >= static_cast<int>(m_goodsPreviews.size()))
            return;
        ModelInfo& preview = m_goodsPreviews[slot.preview];
        DlgChestShop::RenderModel(preview, x, y, w, h, colour, slot.drawClip, 0.8f, 0.5f, nullptr, false, 1.0f, true);
        ModelPool* pool = ModelPool::s_instance.get();
        // The turn waits until the pool has the model, so it does not run ahead while nothing can
        // be seen. A picture among the goods, such as cash, does not turn.
        if (!pool || !pool->GetModel(preview.m_render.m_key) || !GiftIsModel(preview))
            return;
        // Every goods preview drawn advances the shared turn once.
        if (m_rotation.X == 0 && m_rotation.Y == 0 && m_rotation.Z == 0)
            m_rotation = preview.m_render.m_rotation;
        // A frame of 50 ms adds about 0.0175 radians for each model drawn, so two models side by
        // side turn twice as fast as one alone.
        m_rotation.Y += static_cast<float>(Game::m_frameTime) * kGiftTurnPerMs;
        // One subtraction is enough as long as a frame stays shorter than a full turn. It keeps
        // the angle small, where a float is still precise.
        if (m_rotation.Y > kGiftFullTurn)
            m_rotation.Y -= kGiftFullTurn;
        // The preview was drawn above with its old angle; the new one shows from the next draw.
        preview.m_render.m_rotation = m_rotation;
        return;
    }
    const int j = id - kGoodsSlots;
    if (j < 0 || j >= kValueSlots)
        return;
    Slot& slot = m_valueSlots[j];
    if (slot.preview < 0 || slot.preview >= static_cast<int>(m_valuePreviews.size()))
        return;
    DlgChestShop::RenderModel(m_valuePreviews[slot.preview], x, y, w, h, colour, slot.drawClip, 1.0f, 1.0f, nullptr,
                              false, 1.0f, true);
}

bool DlgRechargeGift::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Touches are ignored while the dialog's effect runs. The button must be the touched clip
    // itself; a child of it does not count.
    if (InputClosed() || !ch || ch != m_btnAction)
        return false;
    // The pressed look is the frame after the normal one: 2 becomes 3 for recharge and 0 becomes 1
    // for claim.
    if (m_info.status == 0)
        SetClipFrame(m_btnAction, kRechargeFrame + 1);
    else if (m_info.status == 1)
        SetClipFrame(m_btnAction, kClaimFrame + 1);
    return true;
}

bool DlgRechargeGift::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed() || !ch || ch != m_btnAction)
        return false;
    if (m_info.status == 0)
        SetClipFrame(m_btnAction, kRechargeFrame);
    else if (m_info.status == 1)
        SetClipFrame(m_btnAction, kClaimFrame);
    return true;
}

bool DlgRechargeGift::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_btnClose) {
        Show(false);
        return true;
    }
    if (ch != m_btnAction)
        return false;
    if (m_info.status == 0) {
        // The panel passes itself to GoToRecharge and does not hide itself here.
        if (Game::IsHaveInstance())
            Game::getInstance()->GoToRecharge(this);
        return true;
    }
    // With any other status there is nothing to claim, but the click is still taken, so it does
    // not reach what lies behind.
    if (m_info.status != 1)
        return true;
    // The claim's reply goes to the static callback; the mail opens without waiting for it.
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
        web->fetchFirstPayAwards(&DlgRechargeGift::FetchPayAwardCallback, this);
    AskForRecord();
    auto* mail = sessionui::LobbyDlg<DlgMail>(kGiftMailSlot);
    // The panel gives way just when the mail screen is ready. Otherwise it stays open, and the
    // claim has been sent all the same.
    if (mail && mail->IsSetUp()) {
        Show(false);
        mail->SetLastDlg(this);
        mail->EnterMailState(0, nullptr);
        mail->Show(true);
    }
    return true;
}

// An empty list is the one sign of failure looked at here. The user pointer is not used, so the
// reply can be handled even after the panel is gone.
void DlgRechargeGift::FetchPayAwardCallback(ParamList& values, void*)
{
    // A claim the portal did not take is said, not passed as a success.
    if (values.empty()) {
        LOG_W("first top-up gift: the portal did not confirm the claim");
        sessionui::ShowNotice(MenuText(kGiftClaimFailedText));
    }
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
        // The check time is reset before the count is requested. The count is delivered to the
        // aquarium dialog, not to this panel.
        web->resetNewsCheckTime();
        web->getNewsCountAsync(&DlgAquarium::CallBackGetNewsCount,
                               sessionui::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM));
    }
}
