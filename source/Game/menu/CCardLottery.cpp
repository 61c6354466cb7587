/*
 * Runs a page of lottery cards, each tied to a lottery kind through _card_lotto_id. Init collects
 * the clips, and SetItemInfo must fill the lock and prize range before RefreshItemInfo builds
 * tips, prices, the luck bar and the timer text from them and the game's data. Update counts down
 * to the next free draw, asks the server when the time has passed and drives the lucky bar
 * animation. Touches on a help button open the prize list, while a cursor click on a card leads to
 * onClickedLotto, which checks payment and sends the draw request.
 */
#include "Game/menu/CCardLottery.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/LottoState.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace ccardlottery {

// Text ids for MenuText. The one-fish tip takes a single name and the two-fish tip takes two,
// while the countdown takes a ready-made clock string.
constexpr int kOneFishTip = 1841;
constexpr int kCountdownText = 1842;
constexpr int kFreeDrawsText = 1843;
constexpr int kPageTip = 1946;
constexpr int kTwoFishTip = 1947;
constexpr int kUnlimitedFreeText = 1942;
constexpr int kPrizeListTitle = 664;

const _st_free_lotto_data* FreeData(int kind)
{
    // The result points into the game's own map and is null for a kind the map does not hold, so
    // callers test it before use.
    Game* game = Game::getInstance();
    if (!game)
        return nullptr;
    auto it = game->m_mapFreeLotto.find(kind);
    return it == game->m_mapFreeLotto.end() ? nullptr : &it->second;
}

} // namespace ccardlottery

const char* const CCardLottery::card_lotto_face[kCards] = {"ui/icons/card/card03.png", "ui/icons/card/card02.png",
                                                            "ui/icons/card/card01.png"};
// The order must match the texts array in _st_card_item::init, which pairs names and members by
// index.
const char* const CCardLottery::_card_txt_res_name[6] = {"txtcardname", "bglock.txtlock", "txtreward",
                                                         "txtinfo",     "btn.text",       "txttime"};
const char* const CCardLottery::_card_btn_res_name[2] = {"btnhelp", "btn"};

void CCardLottery::_st_card_item::init(BaseMenu* owner)
{
    menu = owner;
    // A card without a root keeps the values it had before the call, so none of its clips are
    // looked up.
    if (!root)
        return;
    auto find = [this](const char* path) { return RoradeVO::Find(path, root); };
    // Addresses of the members, so that one loop can fill them in the order of the name table.
    fplayer::character** texts[6] = {&name, &lockText, &reward, &info, &btnText, &time};
    for (int t = 0; t < 6; ++t)
        *texts[t] = find(_card_txt_res_name[t]);
    help = find(_card_btn_res_name[0]);
    DlgBase::setAnimFrame(help, 0);
    btn = find(_card_btn_res_name[1]);
    DlgBase::setAnimFrame(btn, 0);
    SetClipVisible(btn, false);
    face = find("displaycallback_card");
    lock = find("bglock");
    card = find("bgcard");
    light = find("bglight");
    luck = find("bgluck");
    luckText = find("bgluck.txtluck");
    bar = find("bgluck.bgline");
    DlgBase::setAnimFrame(bar, 0);
    barLight = find("bgluck.bgline.bglight");
    tip = find("bgtip");
    DlgBase::setAnimFrame(tip, 0);
    tipText = find("bgtip.text");
    SetClipVisible(light, false);
    SetClipVisible(luck, false);
    SetClipVisible(barLight, false);
    DlgBase::setAnimFrame(root, 0);
}

void CCardLottery::_st_card_item::initText()
{
    // Clearing all the labels first removes the price and countdown of an earlier showing; the
    // lock and button labels are then set again.
    for (fplayer::character* text : {name, lockText, reward, info, btnText, time})
        guildui::Put(menu, text, "");
    guildui::Put(menu, lockText, "LOCKED");
    guildui::Put(menu, btnText, "LOTTO");
}

CCardLottery::CCardLottery(BaseMenu* menu, const char* clipPath, DlgBase* parent) : DlgBase(menu, clipPath, parent) {}

CCardLottery::~CCardLottery() = default;

bool CCardLottery::Init()
{
    DlgBase::Init();
    // Running Init again rebuilds the list instead of adding more cards to it.
    m_cards.clear();
    for (int i = 0; i < kCards; ++i) {
        _st_card_item card;
        card.reset();
        card.root = FindUnder(NumberedName("bgcard%02d", i + 1).c_str());
        card.init(m_pMenu);
        // This has to follow card.init, which puts the tip on frame 0.
        DlgBase::setAnimFrame(card.tip, kTipFrames[i]);
        m_cards.push_back(card);
    }
    m_pTipText = FindUnder("bgtip.text");
    _InitText();
    Show(false);
    return true;
}

void CCardLottery::_InitText()
{
    for (size_t i = 0; i < m_cards.size(); ++i) {
        _st_card_item& card = m_cards[i];
        card.initText();
        SetText(card.name, MenuText(kCardNameText + int(i)));
        SetText(card.reward, "");
    }
    SetText(m_pTipText, MenuText(ccardlottery::kPageTip));
}

bool CCardLottery::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void CCardLottery::Show(bool show)
{
    if (show) {
        _InitText();
        m_luckyCard = -1;
        m_refreshPending = false;
        Game* game = Game::getInstance();
        // With no free-draw data yet, the server is asked and the cards keep their cleared labels
        // for now. Otherwise they are filled at once from the data at hand.
        if (game && game->m_mapFreeLotto.empty()) {
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendGetFreeLottoInfo();
        } else {
            SetItemInfo();
            RefreshItemInfo();
        }
    }
    DlgBase::Show(show);
}

void CCardLottery::SetOrigInfo()
{
    SetItemInfo();
    RefreshItemInfo();
}

void CCardLottery::SetItemInfo()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    const _st_lotto_ask_info& data = game->m_lottoAskInfo;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const int kind = _card_lotto_id[i];
        // A kind beyond the received tables is skipped, and the card keeps its earlier lock and
        // prize range.
        if (size_t(kind) >= data.currencyInfo.size() || size_t(kind) >= data.stores.size())
            continue;
        _st_card_item& card = m_cards[i];
        card.locked = data.currencyInfo[size_t(kind)].locked;
        SetClipVisible(card.lock, card.locked);
        // The start values lie at the wrong ends on purpose, so the first prize counted replaces
        // both. Values 6, 9 and 4 give a lowest of 4 and a highest of 9; with no prize counted
        // they stay 100 and 0.
        card.lowest = 100;
        card.highest = 0;
        const std::map<int, bool>* flags = size_t(kind) < data.storeFlags.size() ? &data.storeFlags[size_t(kind)] : nullptr;
        for (const storeWithSpecial& prize : data.stores[size_t(kind)]) {
            // Prizes count when their first goods kind is 1 and their store id is flagged true;
            // without a flag table none do.
            if (prize.store.goodsKind[0] != 1 || !flags)
                continue;
            auto it = flags->find(int(prize.store.id));
            if (it == flags->end() || !it->second)
                continue;
            const int half = DlgGalleryList::GetFishHalfStarNum(prize.store.goodsId[0]);
            card.highest = std::max(card.highest, half);
            card.lowest = std::min(card.lowest, half);
        }
    }
}

void CCardLottery::FillFreeDraws(_st_card_item& card, int kind)
{
    const _st_free_lotto_data* free = ccardlottery::FreeData(kind);
    const _st_lotto_currency_info* info = DlgLottery::LottoEntry(kind);
    card.freeLeft = 0;
    card.freeLimit = 0;
    card.freeReady = false;
    if (free && info) {
        card.freeLimit = info->freeDrawLimit;
        // A negative limit means no limit, and one draw left stands for that. Otherwise a limit of
        // 3 with 1 used leaves 2, and 5 used leaves 0, not a negative number.
        if (card.freeLimit < 0)
            card.freeLeft = 1;
        else
            card.freeLeft = free->usedCount < card.freeLimit ? card.freeLimit - free->usedCount : 0;
        card.freeReady = free->freeNow;
        card.nextFreeTime = int64_t(free->nextFreeTime);
        // The server's ready flag wins over the count, so a ready card shows at least one draw.
        if (card.freeReady && card.freeLeft < 1)
            card.freeLeft = 1;
    }
    // The countdown makes sense just while a free draw is left but not ready yet. Update switches
    // it off after asking the server, and this line can start it again.
    card.timerRunning = !card.freeReady && card.freeLeft > 0;
    card.showTip = free && free->freeFlag2 && !card.freeReady;
}

void CCardLottery::FillTip(_st_card_item& card)
{
    if (card.showTip) {
        // Both ends of the prize range become name texts. Different values can share a name, so
        // the ids are compared to choose between the one-name and the two-name tip.
        const int first = DlgGalleryList::GetCardNameStrId(card.lowest);
        const int second = DlgGalleryList::GetCardNameStrId(card.highest);
        const std::string tip =
            first == second
                ? FillText(MenuText(ccardlottery::kOneFishTip), {MenuText(first)}, 256)
                : FillText(MenuText(ccardlottery::kTwoFishTip), {MenuText(first), MenuText(second)}, 256);
        SetText(card.tipText, tip.c_str());
    }
    SetClipVisible(card.tip, card.showTip);
}

void CCardLottery::FillLuck(_st_card_item& card, int kind)
{
    // Hidden first, so a card without luck data shows no bar. The bar's own light sits inside
    // bgluck and disappears with it.
    SetClipVisible(card.light, false);
    SetClipVisible(card.luck, false);
    const _st_free_lotto_data* free = ccardlottery::FreeData(kind);
    if (!free || !free->hasExtra)
        return;
    const uint32_t value = free->extra1, maximum = free->extra2;
    // A maximum of zero also counts as full, though the bar then stays on frame 0 because the
    // division is skipped.
    const bool full = maximum <= value;
    SetClipVisible(card.light, full);
    SetClipVisible(card.barLight, full);
    SetClipVisible(card.luck, true);
    const int frames = card.bar ? std::max(0, card.bar->get_frame_count() - 1) : 0;
    // The product is formed in 64 bits so that large values do not overflow. For a 101-frame bar,
    // 30 of 60 gives 100 * 30 / 60 = frame 50, and a value above the maximum is held at the last
    // frame.
    const uint64_t scaled = maximum ? uint64_t(frames) * value / maximum : 0;
    DlgBase::setAnimFrame(card.bar, int(std::min<uint64_t>(uint64_t(frames), scaled)));
}

void CCardLottery::RefreshItemInfo()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const int kind = _card_lotto_id[i];
        const _st_lotto_currency_info* info = DlgLottery::LottoEntry(kind);
        if (!info)
            continue;
        _st_card_item& card = m_cards[i];
        FillFreeDraws(card, kind);
        FillTip(card);
        card.useFragments = DlgLottery::IsInsteadItemEnoughForLotto(info->fragmentItemId, info->fragmentNum);
        // The price is shown in fragments when the player has enough of that item, and in the
        // lottery's currency otherwise.
        if (info->fragmentItemId == DlgLottery::kFragmentItemId && card.useFragments)
            card.cost = DlgLottery::SubstituteCountText(info->fragmentNum);
        else
            card.cost = GetMoneyTextOrAvatarName(LottoMoneyTextType(info->currencyKind), info->currencyType);
        FillLuck(card, kind);
        // Comes last because it shows the free count, timer flag and cost worked out above.
        SetItemTimeState(int(i));
    }
}

std::string CCardLottery::CountdownText(int64_t seconds)
{
    // Hours are not wrapped into days: 3661 gives 01:01:01 and 90000 gives 25:00:00. Negative
    // input gives 00:00:00.
    const unsigned long long s = seconds > 0 ? (unsigned long long)seconds : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    return text;
}

void CCardLottery::SetItemTimeState(int i)
{
    if (i < 0 || size_t(i) >= m_cards.size())
        return;
    _st_card_item& card = m_cards[size_t(i)];
    if (card.freeReady) {
        // A limit of zero takes the unlimited text as well as a negative one.
        const int text = card.freeLimit < 1 ? ccardlottery::kUnlimitedFreeText : ccardlottery::kFreeDrawsText;
        SetText(card.info, FillText(MenuText(text), {card.freeLeft}).c_str());
        SetText(card.time, "");
        return;
    }
    // While no free draw is ready, the info label carries the price and the time label the
    // countdown, which is empty when no timer runs.
    SetText(card.info, card.cost.c_str());
    if (!card.timerRunning) {
        SetText(card.time, "");
        return;
    }
    const int64_t remaining = std::max<int64_t>(0, card.nextFreeTime - int64_t(Game::SecondsNow()));
    SetText(card.time, FillText(MenuText(ccardlottery::kCountdownText), {CountdownText(remaining)}).c_str());
}

void CCardLottery::Update(int ms)
{
    DlgBase::Update(ms);
    const int64_t now = int64_t(Game::SecondsNow());
    for (size_t i = 0; i < m_cards.size(); ++i) {
        _st_card_item& card = m_cards[i];
        if (!card.timerRunning)
            continue;
        // A server that still says not ready (a clock ahead of it) is asked again only now and then.
        if (card.nextFreeTime < now && now - card.lastAsk >= kFreeAskSeconds) {
            // Stopping the timer keeps the next frames from sending the request again. If the
            // reply restarts it with a time already past, the card shows 00:00:00 until
            // kFreeAskSeconds have gone by since lastAsk.
            card.timerRunning = false;
            card.lastAsk = now;
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendGetFreeLottoInfo();
        } else {
            SetItemTimeState(int(i));
        }
    }
    UpdateLuckyAnim(ms);
    // The refresh waits for the lucky animation to end, since FillLuck would otherwise move the
    // bar while it plays.
    if (m_refreshPending && m_luckyCard < 0) {
        m_refreshPending = false;
        RefreshItemInfo();
    }
}

void CCardLottery::BeginLuckyAnim(int kind)
{
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (_card_lotto_id[i] != kind)
            continue;
        fplayer::character* bar = m_cards[i].bar;
        // The bar goes on from the frame it already shows, so the fill continues from the current
        // luck value. A card without a bar still becomes the lucky card and just waits out the
        // hold time.
        if (bar)
            RoradeVO::GotoFrame(bar, bar->get_current_frame(), true, -1);
        m_luckyCard = int(i);
        m_luckyElapsed = 0;
        return;
    }
}

void CCardLottery::UpdateLuckyAnim(int ms)
{
    if (m_luckyCard < 0 || size_t(m_luckyCard) >= m_cards.size())
        return;
    _st_card_item& card = m_cards[size_t(m_luckyCard)];
    // The animation has two phases. While the bar plays, the code below waits for its last frame;
    // once it is stopped, this branch adds up time and frees m_luckyCard after kLuckyHoldMs.
    if (!card.bar || card.bar->get_play_state() == fplayer::character::STOP) {
        m_luckyElapsed += ms;
        if (m_luckyElapsed > kLuckyHoldMs)
            m_luckyCard = -1;
        return;
    }
    const int last = card.bar->get_frame_count() - 1;
    if (card.bar->get_current_frame() >= last) {
        // An empty clip would give a last frame of -1, so the frame is held at zero or above.
        StopClipOnFrame(card.bar, std::max(0, last));
        SetClipVisible(card.light, true);
        SetClipVisible(card.barLight, true);
        // The hold time starts with this frame's milliseconds, replacing whatever was counted
        // before.
        m_luckyElapsed = ms;
    }
}

void CCardLottery::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The card's index is the callback id, and displayCallback uses it to choose the face picture.
    for (size_t i = 0; i < m_cards.size(); ++i)
        AddDisplayCallback(callback, m_cards[i].face, int(i));
}

void CCardLottery::displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour)
{
    if (index < 0 || size_t(index) >= m_cards.size())
        return;
    DrawImage(card_lotto_face[index < kCards ? index : 0], x, y, w, h, colour);
}

bool CCardLottery::TouchesRefused() const
{
    // A missing wait manager counts as not waiting.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool CCardLottery::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchesRefused())
        return false;
    for (const _st_card_item& card : m_cards) {
        // Missing help clips are null, so they are ruled out before the comparison.
        if (!card.help || card.help != ch)
            continue;
        // A locked card's help button takes the touch but does not change its look.
        if (!card.locked)
            DlgBase::setAnimFrame(card.help, 1);
        return true;
    }
    (void)controller;
    (void)cursor;
    return false;
}

bool CCardLottery::onPressedBaseOnCursor(bool cursorMode, const fplayer::character* ch, int controller,
                                         const RoradeVO::Cursor& cursor)
{
    for (const _st_card_item& card : m_cards) {
        if (cursorMode) {
            // The help button is tested before the card, so a touch where the two overlap goes to
            // help.
            if (card.help && IsCursorOnChr(card.help, controller, cursor)) {
                if (!card.locked)
                    DlgBase::setAnimFrame(card.help, 1);
                return true;
            }
            if (card.card && IsCursorOnChr(card.card, controller, cursor)) {
                if (!card.locked)
                    DlgBase::setAnimFrame(card.root, 1);
                return true;
            }
        } else if (card.help && card.help == ch) {
            if (!card.locked)
                DlgBase::setAnimFrame(card.help, 1);
            return true;
        }
    }
    return false;
}

bool CCardLottery::onReleasedBaseOnCursor(bool, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    // Every unlocked card is put back, wherever the finger ends, so sliding off a card cannot
    // leave it looking pressed. Locked cards are skipped because the press handlers never change
    // their frames.
    for (const _st_card_item& card : m_cards)
        if (!card.locked) {
            DlgBase::setAnimFrame(card.help, 0);
            DlgBase::setAnimFrame(card.root, 0);
        }
    return false;
}

bool CCardLottery::onReleased(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchesRefused())
        return false;
    return onReleasedBaseOnCursor(false, ch, controller, cursor);
}

bool CCardLottery::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchesRefused())
        return false;
    return onClickedBaseOnCursor(false, ch, controller, cursor);
}

bool CCardLottery::onClickedBaseOnCursor(bool cursorMode, const fplayer::character* ch, int controller,
                                         const RoradeVO::Cursor& cursor)
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        _st_card_item& card = m_cards[i];
        // While a tutorial points at this card, its help button is passed over, so that a touch
        // there counts as a touch on the card.
        const bool tutorialCard = tuition && tuition->GetCurTuition() && card.card && tuition->IsEqualResponseCh(card.card);
        const bool onHelp = card.help && (cursorMode ? IsCursorOnChr(card.help, controller, cursor) : card.help == ch);
        if (!tutorialCard && onHelp) {
            PlayClickNormalSound(card.help);
            if (!card.locked && m_pPrizeList)
                m_pPrizeList->ShowPrizeList(true, _card_lotto_id[i], 0, MenuText(ccardlottery::kPrizeListTitle));
            return true;
        }
        // A draw can start in cursor mode alone; a click reported by clip reaches just the help
        // buttons.
        if (!cursorMode || !card.card || !IsCursorOnChr(card.card, controller, cursor))
            continue;
        Game* game = Game::getInstance();
        // Capacity is checked before the lock. If there is no room, the card does not take the
        // click and the loop moves on.
        if (!game || !game->IsAquariumCapacityEnough(m_pParentDlg ? m_pParentDlg : this))
            continue;
        // A locked card takes the click without starting a draw.
        if (!card.locked)
            onClickedLotto(int(i));
        return true;
    }
    return false;
}

void CCardLottery::onClickedLotto(int i)
{
    if (i < 0 || size_t(i) >= m_cards.size())
        return;
    _st_card_item& card = m_cards[size_t(i)];
    const int kind = _card_lotto_id[i];
    const _st_lotto_currency_info* info = DlgLottery::LottoEntry(kind);
    if (!info)
        return;
    PlayClickNormalSound(card.root);
    const int moneyType = LottoStoreMoneyType(info->currencyKind);
    // A ready free draw skips all payment checks.
    if (!card.freeReady) {
        if (card.useFragments) {
            // The fragments are counted again because the amount may have changed since the last
            // refresh. On a shortage the flag is cleared, so the next click checks money instead.
            if (info->fragmentItemId && !DlgLottery::IsInsteadItemEnoughForLotto(info->fragmentItemId, info->fragmentNum)) {
                DlgLottery::ShowInsteadItemNotEnoughTip(nullptr);
                card.useFragments = false;
                return;
            }
        } else if (!IsMoneyEnough(moneyType, info->currencyType, true, m_pParentDlg, nullptr)) {
            return;
        }
    }
    LGM* lgm = LGM::s_instance.get();
    // The parent is compared with the lottery dialog first, because the static_cast is valid for
    // that dialog alone.
    if (lgm && m_pParentDlg && m_pParentDlg == lgm->GetDlg(LGM::DLG_LOTTERY))
        static_cast<DlgLottery*>(m_pParentDlg)->SetLottoType(kind);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGetLotto(0, kind, false, !card.freeReady && card.useFragments);
    DlgLottery::StartLottoWait(DlgLottery::kDrawWait);
}
