// The proposal ring shop.
#include "Game/menu/Marry/DlgMarrySelRing.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/Marry/MarryTexts.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/IDevice.h"
#include "eng/core/rect.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>

namespace {

// Shows the rings a proposal can be made with and hands the chosen one to the marriage panel.
// Opening it loads the background, requests shop rows that the session does not hold yet, prepares
// the ring models and writes the texts. A ring without its row stays hidden, and Update keeps
// checking until the row has arrived. A click on a buy button checks the money if the ring is not
// owned, then passes the row, target and ring number to the parent's form and closes the shop.
constexpr const char* kRingShopBackground = "data/texture/syntheticbg.png";
// Ring previews are registered under ids 0 to 5, so this id cannot be mistaken for a ring.
constexpr int kRingShopBackgroundId = 100;
constexpr float kRingPreviewScale = 3.0f;

eng::video::IVideoDriver* RingShopDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

CGameSession* RingShopSession()
{
    return CGameSession::s_instance.get();
}

} // namespace

// The second clip receives the goodwill text despite its name; the price is written on the buy
// button.
const char* const DlgMarrySelRing::ItemRing::s_textStr[3] = {"txtname", "txtmoney", "bgnumber.text"};

DlgMarrySelRing::DlgMarrySelRing(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgMarrySelRing::~DlgMarrySelRing()
{
    m_background = nullptr;
}

// Loops over the shown rings use this bound, which keeps k inside m_rings. A configured count of 8
// gives 6, and -1 gives 0.
int DlgMarrySelRing::ShownTypes()
{
    return std::clamp(_iProposalTypeNum, 0, kSlots);
}

// Returns null without a session or while the row is not in the session's map. k is not checked
// here, so callers keep it below ShownTypes().
Store* DlgMarrySelRing::RowOf(int k) const
{
    CGameSession* session = RingShopSession();
    return session ? session->GetStoreInMap(_iProposalCostItemStoreId[k]) : nullptr;
}

bool DlgMarrySelRing::Init()
{
    DlgBase::Init();
    InitButtonChr(m_commonBtns[2], "btnback_ringshop", nullptr, true, s_commonBtnAdjustPos[2]);
    m_pTitleText = FindUnder("bgtitle.txttitle");
    m_pBgAnchor = FindUnder("displaycallback_bg");
    // All six slots are bound here whatever the configured count is; ShownTypes() limits them
    // later.
    for (int k = 0; k < kSlots; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "bgring%02d", k + 1);
        ItemRing& ring = m_rings[k];
        ring.clip = FindUnder(name);
        if (ring.clip) {
            ring.preview = FindUnder("displaycallback", ring.clip);
            ring.name = FindUnder(ItemRing::s_textStr[0], ring.clip);
            ring.goodwill = FindUnder(ItemRing::s_textStr[1], ring.clip);
            ring.owned = FindUnder(ItemRing::s_textStr[2], ring.clip);
            InitButtonChr(ring.buy, "btnbuy", ring.clip, true, ADJUST_NONE);
        }
    }
    return true;
}

void DlgMarrySelRing::Show(bool show)
{
    if (show) {
        eng::video::IVideoDriver* driver = RingShopDriver();
        eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
        m_background = textures ? textures->getTexture(kRingShopBackground, nullptr) : nullptr;
        CGameSession* session = RingShopSession();
        for (int k = 0; k < ShownTypes(); ++k) {
            if (!RowOf(k) && session) {
                // The flag is raised only when a request is really sent. Without a session there
                // is nothing to wait for, and Update does no polling.
                m_bRowPending = true;
                session->SendGetSpecificStore(unsigned(_iProposalCostItemStoreId[k]));
            }
            m_rings[k].model.initFishOrAvatarModel(unsigned(_iProposalCostItem[k]), 1, false, true, 1.0f, 1.0f);
        }
        _InitText();
        DlgBase::Show(true);
        return;
    }
    if (m_background) {
        eng::video::IVideoDriver* driver = RingShopDriver();
        eng::video::releaseTexture(driver, m_background);
        if (driver)
            driver->removeUnused();
    }
    DlgBase::Show(false);
}

// Hiding a ring whose row is missing is also a signal: Update takes a hidden clip with an
// available row as the reason to write the texts again.
void DlgMarrySelRing::_InitText()
{
    m_title = MenuText(1658);
    DlgBase::_InitText();
    Game* game = Game::getInstance();
    const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
    for (int k = 0; k < ShownTypes(); ++k) {
        ItemRing& ring = m_rings[k];
        const Store* row = RowOf(k);
        SetClipVisible(ring.clip, row != nullptr);
        if (!row)
            continue;
        SetText(ring.name, StoreName(*row).c_str());
        // Without a current user the count is 0, so the button shows the price.
        ring.ownedCount = me ? me->GetItemNumber(unsigned(_iProposalCostItem[k])) : 0;
        SetText(ring.owned, FillText("%d", {ring.ownedCount}, 63).c_str());
        SetText(ring.goodwill, marry::HeartText(_iProposalRewardGoodwill[k], false).c_str());
        const std::string label =
            ring.ownedCount >= 1 ? MenuText(252) : marry::PriceText(row->moneyType1, marry::RingPrice(*row));
        SetText(ring.buy ? FindUnder("text", ring.buy) : nullptr, label.c_str());
    }
}

void DlgMarrySelRing::Update(int ms)
{
    DlgBase::Update(ms);
    if (!m_bRowPending)
        return;
    // The flag is cleared, then raised again if some row is still missing. With two rows awaited,
    // the first to arrive makes its ring appear while polling goes on for the second.
    m_bRowPending = false;
    bool refresh = false;
    for (int k = 0; k < ShownTypes(); ++k) {
        if (!RowOf(k))
            m_bRowPending = true;
        else if (m_rings[k].clip && !m_rings[k].clip->m_visible)
            refresh = true;
    }
    if (refresh)
        _InitText();
}

bool DlgMarrySelRing::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    int k = 0;
    // Looks for the ring whose buy button was clicked. The visibility test rules out rings still
    // hidden for want of a row, and a click that matches none goes to the base dialog.
    while (k < ShownTypes() && !(m_rings[k].clip && m_rings[k].clip->m_visible && ch && ch == m_rings[k].buy))
        ++k;
    if (k >= ShownTypes())
        return DlgBase::onClicked(path, ch, controller, cursor);
    Store* row = RowOf(k);
    if (!row)
        return true;
    const int price = marry::RingPrice(*row);
    // An owned ring needs no money, so the check applies only at a count of zero. If it fails, the
    // shop stays open.
    if (m_rings[k].ownedCount <= 0) {
        CGM* cgm = CGM::s_instance.get();
        DlgBase* friends = cgm ? cgm->GetDlg(CGM::DLG_FRIEND_LIST) : nullptr;
        if (!IsMoneyEnough(row->moneyType1, price, true, friends, nullptr))
            return true;
    }
    // The second argument tells the form that the ring is not owned yet. The address of m_target
    // is passed, not a copy.
    if (auto* marry = dynamic_cast<DlgMarry*>(m_pParentDlg))
        marry->InitPopupMateManage(row, m_rings[k].ownedCount == 0, &m_target, k);
    Show(false);
    return true;
}

bool DlgMarrySelRing::BackToLastDlg()
{
    DlgBase::BackToLastDlg();
    auto* marry = dynamic_cast<DlgMarry*>(m_pParentDlg);
    fplayer::character* players = marry ? marry->PlayerGroup() : nullptr;
    // If the panel's player group is not showing, there is no list to return to, so the back step
    // is passed on to the panel's own parent.
    if (marry && !(players && players->m_visible))
        if (DlgBase* friends = marry->GetParentDlg())
            friends->OnClickCommonBack();
    return true;
}

void DlgMarrySelRing::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int k = 0; k < kSlots; ++k)
        AddDisplayCallback(callback, m_rings[k].preview, k);
    AddDisplayCallback(callback, m_pBgAnchor, kRingShopBackgroundId);
}

void DlgMarrySelRing::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id < 0 || id >= ShownTypes())
        return;
    CTableCache<ItemDisplayInfo>* displays = DatabaseMgr::GetTable<ItemDisplayInfo>(true, false, false);
    // An item without a display entry is not drawn.
    if (!displays || !displays->GetEntry(_iProposalCostItem[id]))
        return;
    // The rectangle takes corners, not a size: x = 10 with w = 50 gives a right edge of 60.
    eng::core::rect<int> dest(x, y, x + w, y + h);
    // A ring is small: its preview is drawn three times its item size.
    m_rings[id].model.m_render.m_scale = kRingPreviewScale;
    m_rings[id].model.displayCallback(dest, colour, 1.0f, nullptr, nullptr);
}
