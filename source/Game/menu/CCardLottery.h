#pragma once
// The lottery screen's card page: three cards, each one lottery kind, with its lock, price, free
// draws and their countdown, luck bar and the rarity range of its highlighted fish. A tap draws
// once; the help button lists the kind's prizes. Everything shown is read from the game's
// lottery data. Game thread only.
#include "Game/menu/DlgBase.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <string>
#include <vector>

class LottoPrizeList;

class CCardLottery : public DlgBase {
public:
    static constexpr int kCards = 3;
    static constexpr int _card_lotto_id[kCards] = {3, 4, 5};
    static constexpr int kTipFrames[kCards] = {2, 0, 4};
    static constexpr int kCardNameText = 1846;
    static const char* const card_lotto_face[kCards];
    static const char* const _card_txt_res_name[6];
    static const char* const _card_btn_res_name[2];
    // A card asks again for its free draw at most this often while the server says not ready.
    static constexpr int64_t kFreeAskSeconds = 5;
    // The luck animation ends this long after the bar filled.
    static constexpr int kLuckyHoldMs = 999;

    struct _st_card_item {
        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* lockText = nullptr;
        fplayer::character* reward = nullptr;
        fplayer::character* info = nullptr;
        fplayer::character* btnText = nullptr;
        fplayer::character* time = nullptr;
        fplayer::character* help = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* face = nullptr;
        fplayer::character* lock = nullptr;
        fplayer::character* card = nullptr;
        bool timerRunning = false;
        int64_t nextFreeTime = 0;
        bool useFragments = false;
        int freeLeft = 0;
        int freeLimit = 0;
        kqv::string_t<256> cost;
        bool locked = false;
        bool freeReady = false;
        fplayer::character* light = nullptr;
        fplayer::character* luck = nullptr;
        fplayer::character* luckText = nullptr;
        fplayer::character* bar = nullptr;
        fplayer::character* barLight = nullptr;
        bool showTip = false;
        int lowest = 100;
        int highest = 0;
        fplayer::character* tip = nullptr;
        fplayer::character* tipText = nullptr;
        // When this card last asked for the free-draw info (seconds); none yet when very low.
        int64_t lastAsk = INT64_MIN / 2;

        void reset() { *this = _st_card_item(); }
        // Binds the parts under root (which reset left to the caller).
        void init(BaseMenu* owner);
        void initText();
    };

    CCardLottery(BaseMenu* menu, const char* clipPath, DlgBase* parent);
    ~CCardLottery() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour) override;
    // Timers, the luck animation, then a pending refresh once no animation runs.
    void Update(int ms) override;
    // Shown, it asks for the free draws when none are known yet, else fills the cards.
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void SetPrizeList(LottoPrizeList* list) { m_pPrizeList = list; }
    void SetOrigInfo();
    // The cards are filled again at the next frame without a luck animation.
    void RefreshChangedInfo() { m_refreshPending = true; }
    void BeginLuckyAnim(int kind);
    bool IsLuckyAnimEnd() const { return m_luckyCard < 0; }

    bool onPressedBaseOnCursor(bool cursorMode, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor);
    bool onReleasedBaseOnCursor(bool cursorMode, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor);
    bool onClickedBaseOnCursor(bool cursorMode, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor);

    // Locks and star ranges.
    void SetItemInfo();
    // Prices, free draws, tips and luck bars.
    void RefreshItemInfo();
    void SetItemTimeState(int i);
    void UpdateLuckyAnim(int ms);
    void onClickedLotto(int i);
    // A remaining time as hours (not wrapped), minutes and seconds.
    static std::string CountdownText(int64_t seconds);

    const std::vector<_st_card_item>& Cards() const { return m_cards; }
    int LuckyCard() const { return m_luckyCard; }
    bool RefreshPending() const { return m_refreshPending; }

private:
    bool TouchesRefused() const;
    void FillFreeDraws(_st_card_item& card, int kind);
    void FillTip(_st_card_item& card);
    void FillLuck(_st_card_item& card, int kind);

    std::vector<_st_card_item> m_cards;
    LottoPrizeList* m_pPrizeList = nullptr;
    fplayer::character* m_pTipText = nullptr;
    int m_luckyCard = -1;
    bool m_refreshPending = false;
    int m_luckyElapsed = 0;
};
