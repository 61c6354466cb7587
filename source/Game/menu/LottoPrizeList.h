#pragma once
// Everything a lottery kind can give: up to three special prizes large in a row on the first
// page, the others fourteen to a page in a vertically scrolled list, each with its preview on a
// card of its rarity colour; a tapped prize is selected and named. Game thread only.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/game/LottoState.h"
#include "Game/menu/ModelInfo.h"

#include <vector>

struct Store;

class LottoPrizeList : public DlgBase {
public:
    static constexpr int kPageSlots = 3;
    static constexpr int kSlotsPerPage = 14;
    static constexpr int kNormalSlots = kPageSlots * kSlotsPerPage;
    static constexpr int kBigSlots = 5;
    static constexpr int kMaxBig = 3;

    struct _st_callBack {
        fplayer::character* slot = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* frame = nullptr;
        fplayer::character* colour = nullptr;
        ModelInfo preview;
        fplayer::character* name = nullptr;
        fplayer::character* draw = nullptr;
    };

    LottoPrizeList(BaseMenu* menu, const char* clip, DlgBase* parent);
    ~LottoPrizeList() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // On show: the kind's prizes from chest on, titled; then shows or hides the list.
    void ShowPrizeList(bool show, int kind, int chest, const char* title);
    // The pages of table index kind + chest; a negative chest leaves the pages as they are.
    void InitPrizeListBook(int chest);
    void SetLottoListInfo();
    int SetPrizeListItem(int pageSlot, int page, int perRow);
    void ClearPrizeList();
    void ShowPrizeListGroupInfo(bool show, int pageSlot, int perRow = 1);
    void ShowBigReward();

    // The table index's prize rows, null when it is beyond the game's tables.
    const std::vector<storeWithSpecial>* Prizes() const;
    // The prize row of visible row `visible`, null when out of range.
    const Store* VisibleStore(int visible) const;
    // The big prizes shown: at most three, and no more than the table's specials.
    int BigCount() const;
    int PageCount() const { return m_pageCount; }
    int Kind() const { return m_kind; }
    int Selected() const { return m_selected; }
    const std::vector<int>& VisibleRows() const { return m_visibleRows; }
    Book<LottoPrizeList>& GetBook() { return m_book; }
    _st_callBack& NormalSlot(int i) { return m_normal[i]; }
    _st_callBack& BigSlot(int i) { return m_big[i]; }

private:
    void FillSlot(_st_callBack& slot, int visibleRow);
    void HideNormal(int i);
    void Select(int slot);
    // The visible row of normal slot i on the book's current pages.
    int RowOfNormalSlot(int i) const;
    bool Touchable() const;

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pClose = nullptr;
    fplayer::character* m_pBarButton = nullptr;
    fplayer::character* m_pScrollArea = nullptr;
    fplayer::character* m_pBigGroup = nullptr;
    fplayer::character* m_pPages[kPageSlots] = {};
    _st_callBack m_normal[kNormalSlots];
    _st_callBack m_big[kBigSlots];
    int m_selected = -1;
    Book<LottoPrizeList> m_book;
    int m_kind = 0;
    int m_chest = 0;
    int m_pageCount = 0;
    std::vector<int> m_visibleRows;
};
