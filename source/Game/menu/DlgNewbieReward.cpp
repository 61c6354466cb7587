/*
 * Runs the newcomer offer from picking a package to showing its goods. CheckReward picks the
 * package and opens the dialog; a click on the claim button sends the package id and starts a wait
 * for the reply. AddReward queues granted rows in m_pending, and the next Update that finds no
 * series running turns them into single items in m_rewardsToShow. CallbackShowReward shows one
 * item per call and hands itself to the pop-up as the callback for the next. Init has to run
 * first, since the other methods work on the clips it finds.
 */
#include "Game/menu/DlgNewbieReward.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/proto/RoomRecords.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

namespace newbiereward {

// From here to kLevelFormat these are ids of texts fetched through CStringManager::GetString.
constexpr int kOkText = 20;
constexpr int kMoneyTitle = 1688;
constexpr int kItemTitle = 1689;
constexpr int kNextText = 1690;
constexpr int kLevelFormat = 1693;
constexpr int kBonusMoneyType = 3;
constexpr float kPitchStep = 0.1f;

} // namespace newbiereward

void DlgNewbieReward::st_item::init(BaseMenu* owner, fplayer::character* slotClip)
{
    menu = owner;
    slot = slotClip;
    frame = slotClip;
    // With no slot clip each lookup gives null, so a layout without the package slot leaves the
    // parts empty and later code has to test them.
    auto find = [slotClip](const char* name) { return slotClip ? RoradeVO::Find(name, slotClip) : nullptr; };
    text = find("text");
    money = find("txtmoney");
    money01 = find("txtmoney01");
    btn = find("btn");
    got = find("bggot");
    // Frame 1 goes with state 0, nothing to claim; CheckReward switches to frame 0 together with
    // state 1.
    SetClipFrame(frame, 1);
    SetClipVisible(got, false);
    state = 0;
}

DlgNewbieReward::DlgNewbieReward(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

fplayer::character* DlgNewbieReward::Clip(const char* name) const
{
    return m_pDlgChr ? RoradeVO::Find(name, m_pDlgChr) : nullptr;
}

bool DlgNewbieReward::Init()
{
    DlgBase::Init();
    m_item.init(m_pMenu, Clip("bgreward01"));
    m_langTitle = Clip("bglangagetltle");
    SetClipFrame(m_langTitle, 0);
    _InitText();
    // Hidden through the flag itself, so the Show override does not run during setup.
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgNewbieReward::Release()
{
    // The clip pointers are dropped before the base releases, so this class no longer refers to
    // the dialog's clips afterwards.
    m_item = st_item();
    m_langTitle = nullptr;
    DlgBase::Release();
}

void DlgNewbieReward::_InitText()
{
    // The text is built from m_packageLevel, so CheckReward sets that field before it calls Show.
    if (m_item.text)
        SetText(m_item.text, FillText(CStringManager::GetString(newbiereward::kLevelFormat), {m_packageLevel}, 63).c_str());
    if (m_item.money)
        SetText(m_item.money, CStringManager::GetString(newbiereward::kMoneyTitle));
    // Blanks the amount. SetRewardValue fills it and therefore has to run after this method, as it
    // does in Show.
    if (m_item.money01)
        SetText(m_item.money01, "");
}

bool DlgNewbieReward::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgNewbieReward::SetRewardValue()
{
    Game* game = Game::getInstance();
    uint32_t bonus = 0;
    // m_curPackage is -1 with no package picked, and the list may have changed since the pick; an
    // index out of range leaves the bonus at 0.
    if (game && m_curPackage >= 0 && size_t(m_curPackage) < game->m_vecNewbieReward.size())
        bonus = game->m_vecNewbieReward[size_t(m_curPackage)].packageValue;
    // A bonus of 0 shows neither the amount nor its caption.
    if (m_item.money01)
        SetText(m_item.money01, bonus ? GetMoneyTextOrAvatarName(newbiereward::kBonusMoneyType, int(bonus)).c_str() : "");
    SetClipVisible(m_item.money, bonus != 0);
}

void DlgNewbieReward::Show(bool show)
{
    if (show) {
        _InitText();
        if (m_langTitle)
            StopClipOnFrame(m_langTitle, CStringManager::m_nLanguage);
        SetRewardValue();
    }
    DlgBase::Show(show);
}

void DlgNewbieReward::SendGetNewbieRewardInfo()
{
    Game* game = Game::getInstance();
    if (!game || !game->m_vecNewbieReward.empty() || !game->m_bNewbieRewardAskable)
        return;
    // Lowering the flag keeps repeated CheckReward calls from sending the request again while the
    // list is still empty.
    game->m_bNewbieRewardAskable = false;
    // The list request passes -1 where onClicked passes a package id.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendAccountNewbieRewardPackageRequest(-1);
}

bool DlgNewbieReward::CheckReward()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (IsShow() || (tuition && tuition->IsShow()))
        return false;
    Game* game = Game::getInstance();
    if (!game)
        return false;
    // If the list is still empty after this, the loop below finds nothing and a later call has to
    // make the offer.
    SendGetNewbieRewardInfo();
    m_curPackage = -1;
    for (size_t k = 0; k < game->m_vecNewbieReward.size(); ++k) {
        const Game::st_newbie_reward& package = game->m_vecNewbieReward[k];
        if (package.taken != 0)
            continue;
        // The first untaken package decides alone. With required levels 5, 10 and 20, the first
        // one taken and a player at level 7, index 1 is picked, 7 < 10 returns false and the third
        // is not looked at. m_curPackage then stays 1 although nothing is offered.
        m_curPackage = int(k);
        m_packageLevel = int(package.requiredLevel);
        const GameRoomUser* self = game->GetCurUser();
        if (!self || self->m_level < int64_t(package.requiredLevel))
            return false;
        // onClicked sends a claim only in state 1.
        m_item.state = 1;
        SetClipFrame(m_item.frame, 0);
        SetClipVisible(m_item.got, false);
        Show(true);
        return true;
    }
    return false;
}

bool DlgNewbieReward::Busy() const
{
    // Touches are refused while a server wait runs or an effect plays. Once onClicked has started
    // its wait, a further click cannot send the claim again until that wait ends.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgNewbieReward::onPressed(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    return Busy() ? false : DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgNewbieReward::onReleased(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    return Busy() ? false : DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgNewbieReward::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (Busy())
        return false;
    Game* game = Game::getInstance();
    // The index is tested again because the list can change between the offer and the click.
    if (ch && ch == m_item.btn && m_item.state == 1 && game && m_curPackage >= 0 &&
        size_t(m_curPackage) < game->m_vecNewbieReward.size()) {
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountNewbieRewardPackageRequest(int(game->m_vecNewbieReward[size_t(m_curPackage)].packageId));
        InterruptMgr* interrupts = InterruptMgr::s_instance.get();
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->StartWait(kClaimReply, uint64_t(g_iOverTime), "", nullptr, nullptr,
                             interrupts ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts)
                                        : nullptr,
                             nullptr, true);
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgNewbieReward::AddReward(unsigned int storeId, int index)
{
    Game* game = Game::getInstance();
    // index is a position in the game's list, not a package id.
    if (!game || index < 0 || size_t(index) >= game->m_vecNewbieReward.size())
        return;
    for (const Store& row : game->m_vecNewbieReward[size_t(index)].rewards)
        if (row.id == storeId) {
            // The search ends at the first match, so a second row with the same id in the package
            // adds nothing.
            m_pending.emplace_back(storeId, row);
            return;
        }
}

void DlgNewbieReward::UpdateRewardInfo()
{
    // New rows wait until the current series is used up, because mixing them in would upset the
    // position that CallbackShowReward derives from m_total.
    if (!m_pending.empty() && m_rewardsToShow.empty()) {
        // A goods entry counts when its kind or its id is non-zero; two rows with 2 and 1 such
        // entries make m_total 3.
        for (const auto& [id, row] : m_pending)
            for (uint32_t k = 0; k < Store::kMaxGoods; ++k)
                if (row.goodsKind[k] != 0 || row.goodsId[k] != 0)
                    m_rewardsToShow.push_back({row.goodsId[k], row.goodsAmount[k], row.goodsKind[k],
                                               int(row.priceValue1)});
        m_pending.clear();
        // Rows without goods leave nothing to show, and the dialog stays as it is.
        if (m_rewardsToShow.empty())
            return;
        m_total = int(m_rewardsToShow.size());
        ShowNotEffect(false);
        CallbackShowReward(nullptr);
    }
}

void DlgNewbieReward::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateRewardInfo();
}

void DlgNewbieReward::CallbackShowReward(void*)
{
    CGM* cgm = CGM::s_instance.get();
    auto* goods = cgm ? dynamic_cast<DlgObtainGoods*>(cgm->GetDlg(CGM::DLG_OBTAIN_GOODS)) : nullptr;
    if (m_rewardsToShow.empty() || !goods)
        return;
    // With 3 items the first call finds 3 left: before is 0, ordinal 1, pitch 1.0. The third finds
    // 1 left: before is 2, ordinal 3, pitch 1.2, and since ordinal equals m_total it gets kOkText
    // instead of kNextText.
    const int before = m_total - int(m_rewardsToShow.size());
    const int ordinal = before + 1;
    // Taken as a copy, since the erase below would invalidate a reference to the front element.
    const st_reward_info item = m_rewardsToShow.front();
    m_rewardsToShow.erase(m_rewardsToShow.begin());
    const char* okText = CStringManager::GetString(ordinal == m_total ? newbiereward::kOkText : newbiereward::kNextText);
    goods->ShowObtainNewbieReward(item.goodsId, item.kind, CStringManager::GetString(newbiereward::kItemTitle),
                                  ordinal == m_total, ordinal,
                                  new CallbackFuncMember<DlgNewbieReward>(&DlgNewbieReward::CallbackShowReward, this),
                                  item.count, item.extra, okText);
    m_lastJinglePitch = 1.0f + newbiereward::kPitchStep * float(before);
    // A key of 0 counts as no sound started, and the pitch is then not applied.
    if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
        if (const int key = sounds->Play2D(kJingle, 0, false, 2, 0, false))
            sounds->SetHandlerPitch(key, m_lastJinglePitch);
}
