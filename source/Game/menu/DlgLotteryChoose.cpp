// The lottery screen's chest page (its four entries with their names, prices and locks) and the
// way back: from a kind page to the chest page, from the chest page to the screen that opened it.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CCardLottery.h"
#include "Game/menu/CCardLottoPrize.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace dlglotterychoose {

// Runs the lottery's chest page and the book that turns between the card page and the chest page.
// Show resets the draw state, blanks the texts, rebuilds the book and then fills the entries from
// the lottery info. ShowDlgChooseItem switches between this page and a kind's page, and
// m_onChestPage records which one is up, so that going back either returns here or leaves the
// screen. Later refreshes refill the book and entries without losing the current page. Clicks
// reach the entries through ClickKindBook once the book itself has recognised them.
constexpr int kLockText = 344;
constexpr int kChooseTitle = 665;
constexpr int kPriceTip = 1448;
constexpr int kPrizesText = 664;
// The lottery's own tutorial step, finished once the screen is left.
constexpr int kLotteryTutorial = 393;
constexpr int kPriceText = 678;
constexpr int kSubstitutePriceText = 679;
constexpr int kUltimatePriceText = 1080;
constexpr int kUltimateKind = 6;
// Runs in step with m_chooseItems and kChestLottoIds: the same index must mean the same entry in
// all three.
constexpr const char* const kEntryClips[] = {"bgchoose.bgshells", "bgchoose.bgsilver", "bgchoose.bggold01",
                                             "bgchoose.bggold02"};

// The entry names of kinds 0, 1, 2 and 6.
int KindNameText(int kind)
{
    switch (kind) {
    case 0: return 674;
    case 1: return 675;
    case 2: return 676;
    case 6: return 677;
    default: return 0;
    }
}

void SetField(BaseMenu* menu, fplayer::character* field, const char* text)
{
    // A null text is written as an empty one, so it clears the field.
    if (menu && field)
        menu->SetSWFText(field, text ? text : "", eng::video::SColor(0));
}

} // namespace dlglotterychoose

// Looks up the entry's parts below its clip, so clip has to be set beforehand. Without a clip the
// parts become null. The button sits inside the shell and is searched for there.
void _st_dl_lotto_choose_item::init(BaseMenu* owner)
{
    menu = owner;
    const auto under = [this](const char* name) { return clip ? RoradeVO::Find(name, clip) : nullptr; };
    shell = under("bgshell");
    btn = shell ? RoradeVO::Find("btn", shell) : nullptr;
    SetClipFrame(shell, 0);
    gold01 = under("txtgold01");
    gold02 = under("txtgold02");
    content = under("txtcontent");
    name = under("txtname");
    lock = under("bglock");
    lockText = under("txtlock");
    // The lock stays hidden until SetDlgChooseItemInfo has lottery info to decide by.
    SetClipVisible(lock, false);
}

void _st_dl_lotto_choose_item::initText()
{
    for (fplayer::character* field : {gold01, gold02, content, name})
        dlglotterychoose::SetField(menu, field, "");
    // The lock's wording is written here alone; SetDlgChooseItemInfo merely shows or hides the
    // lock.
    dlglotterychoose::SetField(menu, lockText, MenuText(dlglotterychoose::kLockText));
}

void DlgLottery::BindChooseItems()
{
    for (int k = 0; k < kChooseItems; ++k) {
        m_chooseItems[k].clip = FindUnder(dlglotterychoose::kEntryClips[k]);
        m_chooseItems[k].init(m_pMenu);
        m_chooseItems[k].initText();
    }
}

void DlgLottery::SetDlgChooseItemInfo(_st_dl_lotto_choose_item* item, int kind)
{
    if (!item)
        return;
    const int nameText = dlglotterychoose::KindNameText(kind);
    // The name is written before the info is looked up, so an entry without info still has its
    // name, while its price and lock stay as they were.
    dlglotterychoose::SetField(m_pMenu, item->name, nameText ? MenuText(nameText) : "");
    const _st_lotto_currency_info* entry = LottoEntry(kind);
    if (!entry)
        return;
    SetClipVisible(item->lock, entry->locked);
    const kqv::string_t<256> money =
        GetMoneyTextOrAvatarName(LottoMoneyTextType(entry->currencyKind), entry->currencyType);
    std::string price;
    // The ultimate kind has a price text of its own and is tested first, so a substitute price is
    // not shown for it. Other kinds name the fragment count beside the money when both an item id
    // and a positive count are given; otherwise the money stands alone.
    if (kind == dlglotterychoose::kUltimateKind)
        price = FillText(MenuText(dlglotterychoose::kUltimatePriceText), {money.c_str()});
    else if (entry->fragmentItemId != 0 && entry->fragmentNum > 0)
        price = FillText(MenuText(dlglotterychoose::kSubstitutePriceText),
                         {money.c_str(), SubstituteCountText(entry->fragmentNum)});
    else
        price = FillText(MenuText(dlglotterychoose::kPriceText), {money.c_str()});
    dlglotterychoose::SetField(m_pMenu, item->gold01, price.c_str());
    dlglotterychoose::SetField(m_pMenu, item->gold02, price.c_str());
    dlglotterychoose::SetField(m_pMenu, item->content, "");
}

std::string DlgLottery::SubstituteCountText(int count)
{
    // A count of 10 gives "10" followed by an image tag held between the bytes 0x12 and 0x13. A
    // hex escape swallows the hex digits that follow it, and it ends correctly here because "i" is
    // not one.
    return std::to_string(count) + "\x12img src='texture/2d/symbol/debris.png'/\x13";
}

void DlgLottery::_InitText()
{
    DlgBase::_InitText();
    fplayer::character* choose = FindUnder("bgchoose");
    SetText(choose ? FindUnder("txttitle", choose) : nullptr, MenuText(dlglotterychoose::kChooseTitle));
    // The tip names a pay channel this build does not have.
    SetText(choose ? FindUnder("bgtip.text", choose) : nullptr, "");
    SetClipVisible(choose ? FindUnder("bgtip", choose) : nullptr, false);
    SetText(FindUnder("btnrewardshow.text"), MenuText(dlglotterychoose::kPrizesText));
    SetText(FindUnder("bggoodslist.text"), MenuText(dlglotterychoose::kPrizesText));
    SetText(FindUnder("txtlottotip"), "");
    // This wipes names and prices too, so the entries must be filled again afterwards, as Show
    // does.
    for (_st_dl_lotto_choose_item& item : m_chooseItems)
        item.initText();
    InitUltimateTexts();
}

void DlgLottery::InitUltimateTexts()
{
    const struct {
        const char* clip;
        int text;
    } texts[] = {
        {"bgopen01.txtopenroom", 752},
        {"bgback.txtopenroom", 84},
        {"bgnewbox.btnback.text", 1051},
        {"bgnewbox.bgTreasuretip.txttitle", 1112},
        {"bgnewbox.bgTreasuretip.btnCancel.txtSure", 105},
        {"btncollect.text", 1135},
    };
    for (const auto& t : texts)
        SetText(FindUnder(t.clip), MenuText(t.text));
    // These fields are blanked so that no text left in the clips shows through.
    for (const char* clip : {"bgnewbox.bghelpgroup.text", "bgnewbox.btncontinue.text", "bgnewbox.btncontinue.text01"})
        SetText(FindUnder(clip), "");
}

void DlgLottery::ShowDlgChooseItem(bool show)
{
    if (show)
        setAnimFrame(GetCommonBtn(2), 0);
    for (const char* name : {"bgchoose", "bggroup", "btnpage01", "btnpage02", "kapian.btnscroll"})
        SetClipVisible(FindUnder(name), show);
    // BackToLastDlg and ShowPageArrows both go by this flag, so it has to change together with the
    // clips above.
    m_onChestPage = show;
    if (m_pCardLottery)
        m_pCardLottery->Show(show);
    if (!show)
        return;
    // Whether the player holds at least one fragment is passed on to the currency display.
    const bool fragments = GetItemStackCount(int(kFragmentItemId)) > 0;
    SetLottoCurrency(1, 1, fragments, false, int(kFragmentItemId));
    SetLottoCurrencyTipVisible(false);
    CompAllCtlRAuto(true);
}

// The tip is hidden by writing an empty text, not by hiding its clip. It also stays empty for
// kinds from typeNum upwards, the ones SetLottoType marks as ultimate. The price named is the
// fragment count when the substitute is in use, otherwise the money.
void DlgLottery::SetLottoCurrencyTipVisible(bool visible)
{
    Game* game = Game::getInstance();
    const _st_lotto_currency_info* entry = LottoEntry(m_curKind);
    std::string tip;
    if (visible && entry && game && m_curKind < game->m_lottoAskInfo.typeNum) {
        const std::string price =
            m_useSubstitute ? SubstituteCountText(entry->fragmentNum)
                            : std::string(GetMoneyTextOrAvatarName(LottoMoneyTextType(entry->currencyKind),
                                                                   entry->currencyType)
                                              .c_str());
        tip = FillText(MenuText(dlglotterychoose::kPriceTip), {price});
    }
    SetText(FindUnder("txtlottotip"), tip.c_str());
}

void DlgLottery::SetCommonLottoElementsVisible(bool show)
{
    for (int k = 0; k < kChestClips; ++k) {
        // A kind may use fewer chests than there are clips: with ChestsInDraw() at 1, the clips
        // numbered 01 show and the others are hidden along with their buttons.
        const bool chest = show && k < ChestsInDraw();
        SetClipVisible(FindUnder(NumberedName("bgcallbackgroup.btn%02d", k + 1).c_str()), chest);
        SetClipVisible(FindUnder(NumberedName("bgcallbackgroup.displaycallback%02d", k + 1).c_str()), chest);
    }
    for (const char* name : {"btnrewardshow", "bggoodslist", "bggoodsgroup", "bgshadow"})
        SetClipVisible(FindUnder(name), show);
    // Plates and lights are put out whether the elements are shown or hidden, so none carries over
    // from an earlier draw.
    HidePlatesAndLights();
}

// The order of the tests matters. A result on show swallows the request, the chest page hands it
// to the base dialog, and a running draw swallows it as well. What remains is an idle kind page,
// which gives way to the chest page. Returning true without doing anything keeps the request from
// going further.
bool DlgLottery::BackToLastDlg()
{
    if (m_resultShown)
        return true;
    if (m_onChestPage)
        return DlgBase::BackToLastDlg();
    if (m_drawing)
        return true;
    SetCommonLottoElementsVisible(false);
    SetClipVisible(FindUnder("bgnewbox"), false);
    ShowDlgChooseItem(true);
    return true;
}

bool DlgLottery::OnClickCommonBack()
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get(); waits && waits->IsWaiting())
        return false;
    // An ultimate result may be left by the back button. Both flags have to fall, as BackToLastDlg
    // would stop at either of them; for other kinds a shown result still blocks the way back.
    if (m_resultShown && m_ultimateKind) {
        m_resultShown = false;
        m_drawing = false;
    }
    return BackToLastDlg();
}

void DlgLottery::Show(bool show)
{
    if (show) {
        // Comes before the entries are filled below, because it blanks their names and prices.
        _InitText();
        m_curKind = -1;
        m_chosenEntry = -1;
        m_selectedChest = -1;
        m_replyPending = false;
        m_othersOpening = false;
        m_rewardArrived = false;
        m_drawing = false;
        Game* game = Game::getInstance();
        if (game) {
            game->CheckBagCapacity();
            // Stale info is asked for again, but the page is still built at once from what is in
            // hand; RefreshDlgLottery can refill it later.
            if (game->IsLottoInfoNeedRefresh()) {
                if (CGameSession* session = CGameSession::s_instance.get())
                    session->SendAskLottoInfo();
                StartLottoWait(kInfoWait);
            }
        }
        // A negative index starts the book afresh on its first page, the card page.
        RefreshLottoTypeBook(-1);
        SetCommonLottoElementsVisible(false);
        SetClipVisible(FindUnder("bgnewbox"), false);
        ShowDlgChooseItem(true);
        if (game) {
            // The cards' locks hold before any free-draw data has come.
            if (m_pCardLottery)
                m_pCardLottery->SetOrigInfo();
            for (int k = 0; k < kChooseItems; ++k)
                SetDlgChooseItemInfo(&m_chooseItems[k], kChestLottoIds[k]);
        }
        if (m_pPrizeList)
            m_pPrizeList->Show(false);
        if (m_pCardLottoPrize)
            m_pCardLottoPrize->Show(false);
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(kOpenActionLog);
    } else {
        // Leaving drops the chests and the draw's flags, so the next visit does not pick up a
        // half-finished draw.
        for (LotteryChest& chest : m_chests)
            chest.Reset();
        m_ultimateChest.Reset();
        m_drawing = false;
        m_replyPending = false;
        m_rewardArrived = false;
        m_othersOpening = false;
        m_selectedChest = -1;
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->FinishTuition(dlglotterychoose::kLotteryTutorial);
    }
    m_resultShown = false;
    if (m_pMenuBar)
        m_pMenuBar->Update(0);
    // The base dialog is switched last, when the pages and flags are already in their new state.
    DlgBase::Show(show);
}

// Sets up a book of two slots with one item per page: slot 0 is the card page and slot 1 the chest
// page. The settings follow ResetBook and precede the calls that work out the starting position
// and item width.
void DlgLottery::InitLottoTypeBook()
{
    BookImpl& book = m_kindBook;
    book.ResetBook();
    book.m_pTouchArea = FindUnder("kapian.btnscroll");
    m_kindBook.SetCommonInfo(m_pMenu, this, &DlgLottery::SetLottoTypeItem, &DlgLottery::ClearLottoType, true);
    book.SetAxis(1);
    book.m_pListClip = FindUnder("bggroup");
    book.m_pSlotClip0 = FindUnder("bgcardgroup");
    book.m_pSlotClip1 = FindUnder("bgcardgroup01");
    book.m_perRow = 1;
    book.m_visibleRows = 1;
    book.m_slotRows = 2;
    book.m_slotCount = 2;
    book.m_snapMode = 0;
    book.m_bEnabled = 1;
    // Without the list clip or either slot clip there is nothing to measure, so the book stops
    // short of working out its layout.
    if (!book.m_pListClip || !book.m_pSlotClip0 || !book.m_pSlotClip1)
        return;
    book.UpdateAnimstartAndItemwidth();
    book.m_snapStepLimit = 1000.0f;
    book.m_snapSpeed = 0.6f;
    book.InitAnimStart();
    book.InitFirstItemIdx();
}

// Number of pages in the book. No lottery info gives 0. One unlocked chest kind is enough for 2;
// with all of them locked the result is 1, leaving just the card page.
int DlgLottery::KindBookTotal()
{
    Game* game = Game::getInstance();
    if (!game || game->m_lottoAskInfo.currencyInfo.empty())
        return 0;
    for (int kind : kChestLottoIds)
        if (const _st_lotto_currency_info* entry = LottoEntry(kind); entry && !entry->locked)
            return 2;
    return 1;
}

void DlgLottery::RefreshDlgLottery()
{
    // Passing the current index keeps the player on the page being viewed while its contents are
    // renewed.
    RefreshLottoTypeBook(m_kindBook.m_firstItemIdx);
    if (m_pCardLottery)
        m_pCardLottery->SetOrigInfo();
    for (int k = 0; k < kChooseItems; ++k)
        SetDlgChooseItemInfo(&m_chooseItems[k], kChestLottoIds[k]);
}

void DlgLottery::RefreshLottoTypeBook(int first)
{
    BookImpl& book = m_kindBook;
    // Set before the book is rebound, because SetLottoTypeItem compares its index with this count.
    book.m_itemCount = KindBookTotal();
    SetClipVisible(book.m_pListClip, true);
    if (!book.m_pListClip)
        return;
    // A refill keeps the page on show; a fresh start goes back to the first.
    if (first < 0) {
        // A leftover turn would carry the book away from the first page, so movement and speed are
        // cleared first.
        book.m_moveState = BookImpl::MOVE_IDLE;
        book.m_speed = 0;
        book.InitAnimStart();
    }
    book.SetFirstItemIdx(first < 0 ? 0 : first, true);
    book.UpdateMoveScope();
    book.Rebind();
}

int DlgLottery::SetLottoTypeItem(int slot, int index, int)
{
    fplayer::character* page = FindUnder(slot == 0 ? "bgcardgroup" : "bgcardgroup01");
    // With one page in the book, index 0 is shown and index 1 hidden, which is how the chest page
    // disappears while its kinds are locked.
    const bool shown = index < m_kindBook.m_itemCount;
    // Each page holds only its own face: the chest entries or the card page.
    if (shown && page)
        SetClipVisible(FindUnder(slot == 1 ? "bgchoose" : "bgchoose01", page), true);
    SetClipVisible(page, shown);
    // One item fills a slot, so the following slot continues with the next index.
    return index + 1;
}

void DlgLottery::ClearLottoType()
{
    SetClipVisible(FindUnder("bgcardgroup"), false);
    SetClipVisible(FindUnder("bgcardgroup01"), false);
}

// Starts a page turn at the given speed. The distance is zeroed so the turn is measured from here,
// and an empty book is left alone.
void DlgLottery::TurnKindBook(float speed)
{
    if (m_kindBook.m_itemCount < 1)
        return;
    m_kindBook.m_moveState = BookImpl::MOVE_PAGING;
    m_kindBook.m_pagedDistance = 0;
    m_kindBook.m_speed = speed;
}

void DlgLottery::ShowPageArrows()
{
    // Off the chest page the arrows are left untouched, so those hidden by ShowDlgChooseItem do
    // not come back over a kind's page.
    if (!m_kindBook.m_pListClip || !m_kindBook.m_pListClip->m_visible || !m_onChestPage)
        return;
    SetClipVisible(FindUnder("btnpage01"), !m_kindBook.IsOnMostLeft());
    SetClipVisible(FindUnder("btnpage02"), !m_kindBook.IsOnMostRight());
}

// A click the kind book took on its page: an entry of the chest page opens its kind.
bool DlgLottery::ClickKindBook(int controller, const RoradeVO::Cursor& cursor)
{
    if (m_kindBook.m_moveState != BookImpl::MOVE_CLICKED)
        return false;
    // The card page gets the click first; if it takes it, the chest entries are not tested.
    if (CardPageClicked(controller, cursor))
        return true;
    Game* game = Game::getInstance();
    // Entries open when the book rests on its last page and that is not also the first. The
    // capacity check comes after the first-page test, so clicks there do not trigger it. The click
    // counts as used even when nothing opens.
    if (m_kindBook.IsOnMostLeft() || !game || !game->IsAquariumCapacityEnough(this) || !m_kindBook.IsOnMostRight())
        return true;
    for (int k = 0; k < kChooseItems; ++k)
        if (m_chooseItems[k].btn && IsCursorOnChr(m_chooseItems[k].btn, controller, cursor)) {
            OpenEntry(k);
            break;
        }
    return true;
}
