#pragma once
// The lottery screen: a prize pick-up it waits for can be called off; it shows how many of its
// substitute item the player owns. Game thread only.
#include "Game/data/ShopRows.h"
#include "Game/game/LottoState.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/LotteryCurrency.h"
#include "Game/menu/LotteryChest.h"
#include "Game/menu/ModelInfo.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class Model;
namespace eng::video {
class ITexture;
}

struct _st_model_info;
class CCardLottery;
class CCardLottoPrize;
class LottoPrizeList;
class MenuBar;

// A chest entry of the chest page: its name, price, lock and the button that opens its kind.
struct _st_dl_lotto_choose_item {
    BaseMenu* menu = nullptr;
    fplayer::character* clip = nullptr;
    fplayer::character* shell = nullptr;
    fplayer::character* btn = nullptr;
    fplayer::character* gold01 = nullptr;
    fplayer::character* gold02 = nullptr;
    fplayer::character* content = nullptr;
    fplayer::character* name = nullptr;
    fplayer::character* lock = nullptr;
    fplayer::character* lockText = nullptr;
    // Binds the parts under clip; the lock starts hidden.
    void init(BaseMenu* owner);
    void initText();
};

// Money kind 0 keys, 1 reefgem, 2 gold as the shop's money type (2, 1, 0) and as the money-text
// type (4, 3, 2); any other value is left as it is.
void ChangedCurrencyMoneyTypeToStoreType(int& type);
void ChangedCurrencyMoneyTypeToAPRVType(int& type);
// The same, returned.
int LottoStoreMoneyType(int moneyKind);
int LottoMoneyTextType(int moneyKind);

class DlgLottery : public DlgBase {
public:
    DlgLottery(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgLottery() override;
    // Starts hidden until the lobby asks for it; makes the prize list and the menu bar.
    bool Init() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // Shown, it starts on the chest page; hidden, the chests give up their models and the next
    // kind page builds them again.
    void Show(bool show) override;
    // Nothing while a result shows; the chest page leaves the screen, a kind page goes back to the
    // chest page unless a draw runs.
    bool BackToLastDlg() override;
    // Refused while a reply is awaited; an ultimate result is left untaken.
    bool OnClickCommonBack() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void _InitText() override;
    // The chest page with its entries, or the kind page when hidden.
    void ShowDlgChooseItem(bool show);
    // An entry's name, price and lock from the lottery data of its kind.
    void SetDlgChooseItemInfo(_st_dl_lotto_choose_item* item, int kind);
    // The price tip of a normal kind: its substitute count or its money; empty otherwise.
    void SetLottoCurrencyTipVisible(bool visible);
    // The kind page's chests, strip and prize-list button.
    void SetCommonLottoElementsVisible(bool show);
    // A substitute count as the price texts show it: the number and the fragment picture.
    static std::string SubstituteCountText(int count);
    void BindChooseItems();
    // Touches wait for a reply and for the opening effect.
    bool TouchesRefused() const;
    // The menu bar takes the touches on the chest page and while no draw runs.
    bool MenuBarTakesTouches() const;
    // A tap on a chest entry: its kind page opens unless the kind is locked or the aquarium full.
    void OpenEntry(int entry);
    // Starts a reply's wait, ended by the login time-out.
    static void StartLottoWait(int id);
    // The kind book: the card page, then the chest page when any chest kind is open.
    void InitLottoTypeBook();
    void RefreshLottoTypeBook(int first);
    int SetLottoTypeItem(int slot, int index, int perColumn);
    void ClearLottoType();
    static int KindBookTotal();
    // The arrows turn the book a page; each shows while there is a page on its side.
    void TurnKindBook(float speed);
    void ShowPageArrows();
    bool ClickKindBook(int controller, const RoradeVO::Cursor& cursor);
    const Book<DlgLottery>& GetKindBook() const { return m_kindBook; }
    bool IsOnChestPage() const { return m_onChestPage; }
    MenuBar* GetMenuBar() const { return m_pMenuBar.get(); }
    const _st_dl_lotto_choose_item& GetChooseItem(int entry) const { return m_chooseItems[entry]; }
    // Refused while a reply is awaited; while drawing a tap hurries the chests, and once the
    // result has stood a second it leaves it.
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // The chest whose button this is, -1 for none.
    int ChestOfButton(const fplayer::character* ch);
    // The chests, the goods strip, the ultimate chest and its prize slots into their clips.
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    // The ultimate page's chest afresh, falling in with its sound when fallIn; the prize slots
    // empty.
    void InitUltimateLottoPageShow(bool fallIn);
    // The ultimate chest, enlarged by the step.
    void RenderUltimateChest(eng::core::rect<int>& rect);
    // How much the ultimate chest and its prize are enlarged on a step.
    static float UltimateChestFactor(int step);
    LottoPrizeList* GetPrizeList() const { return m_pPrizeList; }
    // Prize pictures are normalised to this size once and shared by their path.
    static constexpr int LOTTO_ICON_SIZE = 128;
    // The prize of a row: its model placed by its kind, or a bubble with its picture; nothing
    // for a null row.
    static void SetModelInfo(_st_model_info& record, const Store* row);
    static Model* GetViewModel(const Store* row, _st_model_info& record);
    // The goods model of a coupon's goods row; a row the session lacks is asked for when
    // `request` is set.
    static Model* CreateCouponModel(int rowId, bool request);
    // The picture a prize bubble shows: a coupon's own, else the row's text, else the goods'
    // display icon; "" when none.
    static std::string PrizePictureName(const Store& row);
    // The texture of a prize picture, loaded once at LOTTO_ICON_SIZE square.
    static boost::intrusive_ptr<eng::video::ITexture> PrizePictureTexture(const std::string& path);
    // The chest page's four entries open these kinds.
    static constexpr int kChestLottoIds[4] = {0, 1, 2, 6};
    static constexpr unsigned kFragmentItemId = 465;
    static constexpr int kDrawWait = 115;
    static constexpr int kInfoWait = 113;
    static constexpr uint32_t kOpenActionLog = 2;
    // A result is left by a tap only once the chosen chest has stood open this long.
    static constexpr int kResultTapMs = 1000;
    // The key price of the first chest kind paid in keys; 6 when none is.
    static int GetKeyCurrency();
    // The waiting prize: its level's page waits on it, shown once its row is known; the server
    // knowing no row for it, it is taken unseen.
    void RefreshWaitPickUpLotto();
    void ShowWaitLotto(Store* row);
    void ResetWaitPickUpLotto();
    // The waiting prize's row has come: it is shown.
    void UpdateStorePending();
    // The substitute item of the current kind; 0 for none.
    int GetCurLottoInsteadItem() const;
    // The bag's count of the current kind's substitute item changed: fragments float their change.
    void RefreshLottoInsteadItemInfoShow(int held);
    // The chest entries and the kind book from the lottery data.
    void RefreshDlgLottery();
    // The card page refills its cards at its next frame.
    void RefreshCardInfo();
    // A refused draw says so and goes back to the chest page once confirmed.
    void SetLottoSuccessOrNot(bool success);
    void CallBackToOrigDlgLotto(void* result);
    // The card page and the card-prize window, sub-dialogs of this screen.
    void InitCardPages();
    CCardLottery* GetCardLottery() const { return m_pCardLottery; }
    CCardLottoPrize* GetCardLottoPrize() const { return m_pCardLottoPrize; }
    CCardLottery* m_pCardLottery = nullptr;
    CCardLottoPrize* m_pCardLottoPrize = nullptr;
    // The card page's draw sets its kind.
    void SetLottoType(int kind);
    // A card draw's reply: the luck animation runs first when the reply asks for it; true when
    // the reply was a card draw's.
    bool BeginCardReveal(bool fromDraw, bool luck);
    // Once the luck animation has ended, the wait ends and the prize is revealed.
    void UpdateCardDraw();
    // The card page's share of the kind book's touches; true when it took them.
    bool CardPagePressed(int controller, const RoradeVO::Cursor& cursor);
    bool CardPageClicked(int controller, const RoradeVO::Cursor& cursor);
    // A draw's prizes, copied: one per chest, the won one at the tapped chest.
    void SetLottoReward(std::vector<Store>& prizes, bool fromDraw, bool luck);
    // A card draw's reply waits for the card page's luck animation.
    bool WaitsForLuck() const { return m_luckWait; }
    // Opens chest-page entry 0 to 3.
    void SetLottoTypeState(int entry);
    // A tap on chest i of a normal kind: paid with the substitute or money, then sent.
    void DrawChest(int chest);
    // A tap while a result shows: back to the idle chests once the chosen chest stood open long
    // enough; true when taken.
    bool LeaveResult();
    // The chests' name plates and lights, hidden until a draw shows them.
    void HidePlatesAndLights();
    // Whether the bag holds count items of that prototype (false for count 0 or less).
    static bool IsInsteadItemEnoughForLotto(unsigned itemId, int count);
    static void ShowInsteadItemNotEnoughTip(const char* text);
    // The draw's per-frame steps: the chosen chest opens, then the others, then the result.
    void Update(int ms) override;
    // Shuffles an ultimate reply's prizes for the slots (the system's rand), the next level's
    // key prize put last.
    void RandomUltimateLotto(std::vector<Store>& prizes);
    // The won prize (first in the reply) is found again after the shuffle; the next level's key
    // prize is taken at once.
    void SetUltimateLottoShow(std::vector<Store>& prizes);
    // The ultimate reply's reveal starts, the first four prizes in their slots.
    void ShowUltimatePrizes();
    // The key prize that unlocks the level above the shown one; 0 for none.
    uint32_t NextLevelKeyPrize() const;
    // The lottery entry of a kind; null when the data have none.
    static const _st_lotto_currency_info* LottoEntry(int kind);
    int ChestsInDraw() const;

    int m_curKind = -1;
    int m_chosenEntry = -1;
    int m_selectedChest = -1;
    bool m_drawing = false;
    bool m_replyPending = false;
    bool m_rewardArrived = false;
    bool m_othersOpening = false;
    bool m_resultShown = false;
    int m_openedTime = 0;
    std::vector<Store> m_prizes;
    std::string m_rewardName;
    bool m_useSubstitute = false;
    int m_substituteHeld = 0;
    bool m_luckWait = false;
    // The chests of a kind page and the ultimate page's one.
    static constexpr int kChestClips = 6;
    // Rebuilds the chests below the chest count (held to the chest clips) with the chosen entry.
    void InitChests();
    // One time step of the shown page's chests.
    void UpdateLottoChests(int ms);
    LotteryChest m_chests[kChestClips];
    LotteryChest m_ultimateChest;
    int m_chestCount = 0;
    int m_chestEntry = 0;
    bool m_ultimateKind = false;
    // Display ids: chests 0-5, goods slots 6-17, the mask 18, the menu bar's from 19, the
    // ultimate chest 101 and its prize slots 102-105.
    static constexpr int kGoodsSlots = 12;
    static constexpr int kGoodsIdFirst = 6;
    static constexpr int kMaskId = 18;
    static constexpr int kMenuBarIdFirst = 19;
    static constexpr int kUltimateChestId = 101;
    static constexpr int kUltimateSlotIdFirst = 102;
    static constexpr int kUltimateSlots = 4;
    ModelInfo m_goodsPreviews[kGoodsSlots];
    ModelInfo m_ultimatePreviews[kUltimateSlots];
    fplayer::character* m_goodsDraw[kGoodsSlots] = {};
    fplayer::character* m_ultimateSlots[kUltimateSlots] = {};
    int m_ultimateStep = 0;
    int m_revealCount = 0;
    int m_revealTime = 0;
    bool m_revealRunning = false;
    // The won ultimate prize: an index into m_prizes, -1 for none.
    int m_drawnPrize = -1;
    LottoPrizeList* m_pPrizeList = nullptr;
    std::unique_ptr<MenuBar> m_pMenuBar;
    bool m_onChestPage = false;
    Book<DlgLottery> m_kindBook;
    static constexpr int kChooseItems = 4;
    _st_dl_lotto_choose_item m_chooseItems[kChooseItems];

    // The waiting prize's row was asked of the server.
    bool m_storePending = false;
    // ---- the currency panel, the prize strip, the ultimate texts and the screen's own taps ----
    // The panel's money button goes to the menu bar; with a substitute it shows both counts.
    void SetLottoCurrency(int moneyType, int iconType, bool hasSubstitute, bool showSwitch, int substituteItem);
    _st_lotto_currency m_currency;
    // The panel's substitute and money items and its switch, by the bag's substitute count.
    void ShowSubstituteSwitch(int held);
    // The strip of the current kind's listed prizes: indices into the kind's prizes, never
    // pointers, since a new lottery reply replaces them.
    void SetLottoListInfo();
    void InitLottoListBook();
    int SetLottoItem(int slot, int index, int perColumn);
    void ClearLottoList();
    // Un-highlights the goods slots the cursor is off, or all of them.
    void ResetLottoListItemFrame(const RoradeVO::Cursor& cursor, bool all);
    // A click on the strip highlights the slot under the cursor and names its prize.
    void HighlightGoods(int controller, const RoradeVO::Cursor& cursor);
    // The prize row a strip index shows; null when none.
    const Store* StripRow(int index) const;
    const Book<DlgLottery>& GetStripBook() const { return m_stripBook; }
    Book<DlgLottery> m_stripBook;
    int m_stripKind = -1;
    std::vector<int> m_stripIndices;
    int m_stripFirstSeen = 0;
    fplayer::character* m_goodsSlots[kGoodsSlots] = {};
    // The ultimate page's help window, title and level boxes.
    void ShowUltimateHelpInfo(bool show);
    void InitUltimateLottoTitleText();
    void ShowStepProgressStatus(int);
    // What the camera shares now: "chooselotto", "showlottochest", "showultimatechest" or
    // "lottery"; "" during a draw.
    const char* ShareType() const;
    void Share();
    void HoldButton(const fplayer::character* ch, const char* button, int frame, const char* shown = nullptr);
    void SetHeldFrames(const fplayer::character* ch, int frame);
    void SetKindPageHeldFrames(const fplayer::character* ch, int frame);
    // The kind page's taps once the result and the book have passed on them.
    bool ClickKindPage(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    // The level of a progress box's button, -1 for another clip.
    int ProgressButtonLevel(const fplayer::character* ch);
    // The collection gallery on its second tab, this screen to come back to.
    void OpenCollection();
    // The ultimate page's, the help window's and the collection button's fixed texts.
    void InitUltimateTexts();
    // Clips kept at their screen edge.
    void RegisterAnchors();

    // ---- the ultimate ladder's draw and result ----
    // A tap on the idle ultimate chest: the level paid (the first with the substitute) and drawn.
    void DrawUltimate();
    // Once the chest stands open: the won slot lit and named, then the key prize's pop-up or the
    // take / retry buttons.
    void UpdateUltimateLottoStatus();
    void ShowUltimatePrizeOperate(bool show);
    void CallBackUltimateEndOperate(void* result);
    // A tap on an ultimate result: take the prize, draw the level again, or climb once the key
    // prize is in the bag; true when taken.
    bool LeaveUltimateResult(const fplayer::character* ch);
    // The per-frame ladder steps: the climb, the slots' reveal, the status, the pick's fanfare.
    void UpdateUltimateSteps(int ms);
    // The result's fanfare: the remarkable one when a broadcast named the player.
    static void PlayFanfare();
    bool m_advancePending = false;
    bool m_picked = false;
    std::string m_ultimatePrizeName;
};
