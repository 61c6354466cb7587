#pragma once
// The gallery's list of fish by race family and of item cards, four cards a row; it also answers
// how a fish or a card is rated and coloured on every screen that shows one.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "base/proto/UserId.h"
#include "eng/core/SColor.h"

#include <cstdint>
#include <string>
#include <vector>

struct Achievement;
class BaseMenu;
class Gallery;

// Font colours of the card names, by colour index (0 to 4).
extern const eng::video::SColor g_card_font_color[5];

// One entry of a list: a fish or a card, or a filler that starts the next family on a new row.
struct _st_galItem_attri {
    const Achievement* item = nullptr;
    int target = -1;
    int sortKey = 0;
    int family = 0;
    int stars = 0;
    int tab = 0;
    int fishGalleryValue = 0;
    bool fishGalleryFlag = false;
};

class DlgGalleryList : public DlgBase {
public:
    enum { LIST_FISH = 0, LIST_CARD = 1, LIST_COUNT = 2 };
    static constexpr int kRows = 4;
    static constexpr int kCards = 4;
    // Display callback ids of the cards: 100 + 4 x row slot + card.
    static constexpr int _list_param_orig_index = 100;

    struct _st_gallery_list_item {
        void init(BaseMenu* menu, fplayer::character* card);
        void reset();

        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pDC = nullptr;
        fplayer::character* m_pBgName = nullptr;
        fplayer::character* m_pNameText = nullptr;
        fplayer::character* m_pBlaze = nullptr;
        ModelRendering m_render;
        std::string m_icon;
        std::string m_name;
        std::string m_date;
        bool m_bShowName = true;
        bool m_bShowDate = false;
        int m_timer = 0;
        int m_colorIdx = 0;
        bool m_bDark = true;
    };
    struct _st_gallery_list_group {
        void reset();

        fplayer::character* m_pClip = nullptr;
        _st_gallery_list_item m_items[kCards];
    };

    explicit DlgGalleryList(BaseMenu* menu);
    // The rating helpers only need no clip.
    DlgGalleryList() = default;

    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller,
                    const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int ms) override;
    void _InitText() override;
    using DlgBase::Init;
    using DlgBase::Show;
    using DlgBase::RegisterDisplayCallback;

    void Init(DlgBase* owner, fplayer::character* list, fplayer::character* scrollButton,
              fplayer::character* barButton, fplayer::character* barClip);
    void Show(bool show, int kind);
    void RegisterDisplayCallback(SwfDisplayCallback draw, std::vector<DlgBase::DisplayCallbackParams*>& params);
    void InitGalList(int kind);
    void InitGalListBook();
    int SetGalListItem(int slot, int row, int);
    void ClearGalList();
    void ShowGalListGroupInfo(int slot, int);
    void SetGalleryItemName(int slot, int card, const Achievement* item);
    void UpdateSubGalleryInfo(int ms);
    void RefreshGalListTitle();
    // Both lists are built anew when next shown.
    void ResetGalList();
    // The entry a series' reward stands for (its list is built when it is not); null when none is.
    const Achievement* GetAchieveOfGalleryRewardTarget(const Gallery* gallery);
    bool IsListShown() const;
    int GetCompleteNum(int kind) const { return kind >= 0 && kind < LIST_COUNT ? m_completeNum[kind] : 0; }
    int GetRealFishNum() const { return m_realFishNum; }
    int GetCardNum() const { return int(m_cards.size()); }
    const std::vector<_st_galItem_attri>& GetList(int kind) const { return kind == LIST_FISH ? m_fish : m_cards; }

    // The race's star rating in half stars; 0 when the race has no row.
    static int GetFishHalfStarNum(int raceId);
    // The card colour of a rating: 1 below 5 half stars, 2 to 8, 0 to 13, 4 to 17, 3 from 18.
    static int GetColorIdx(int halfStars);
    // The rarity name (a UI string) of a rating, by the same bands.
    static int GetCardNameStrId(int halfStars);
    // The nine stars of "bgstargroup" under the card: halves and full stars by the rating, every
    // frame in its colour; missing star clips are skipped.
    static void ShowStar(BaseMenu* menu, fplayer::character* card, int halfStars);
    // The family that lists the race (the lowest family id wins); -1 when none does.
    static int GetRaceFamilyIdByRaceId(int raceId);
    // The shop tab the item is sold under.
    static int GetAchTabOfStore(int itemId);

    fplayer::character* m_pList = nullptr;
    DlgBase* m_pOwner = nullptr;
    fplayer::character* m_pScrollBtn = nullptr;
    fplayer::character* m_pBarBtn = nullptr;
    fplayer::character* m_pBarClip = nullptr;
    fplayer::character* m_pTitle = nullptr;
    Book<DlgGalleryList> m_book;
    bool m_bBuilt[LIST_COUNT] = {};
    int m_entryCount = 0;
    int m_realFishNum = 0;
    int m_curKind = LIST_FISH;
    _UserId m_builtFor[LIST_COUNT];
    int m_completeNum[LIST_COUNT] = {};
    _st_gallery_list_group m_groups[kRows];
    std::vector<_st_galItem_attri> m_fish;
    std::vector<_st_galItem_attri> m_cards;

private:
    const std::vector<_st_galItem_attri>& Current() const { return GetList(m_curKind); }
    // The entry shown by card c of row slot; null for a filler or outside the list.
    const _st_galItem_attri* EntryAt(int slot, int card) const;
    void BuildFish();
    void BuildCards();
    bool TapCard(const RoradeVO::Cursor& cursor);
};
