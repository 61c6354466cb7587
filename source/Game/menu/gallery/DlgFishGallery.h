#pragma once
// The fish card gallery: every fish card of the collection with its model, name, stars and a tag
// when it can be synthesised now, sorted by family, rating and race, five to a row with every
// family on a new row, over four tabs by rating. A tapped card opens the synthesis panel.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/gallery/DlgGalleryList.h"

#include <string>
#include <vector>

struct Achievement;
class CFishGalShow;

// The half-star thresholds of the four star icon grades.
extern const int fish_star_icon_grade[4];

// One card on screen.
struct _st_fish_gal_item {
    void init(BaseMenu* menu);
    void reset();

    BaseMenu* m_pMenu = nullptr;
    fplayer::character* m_pClip = nullptr;
    fplayer::character* m_pBtn = nullptr;
    fplayer::character* m_pDC = nullptr;
    fplayer::character* m_pName = nullptr;
    fplayer::character* m_pState = nullptr;
    fplayer::character* m_pColour = nullptr;
    fplayer::character* m_pTag = nullptr;
    fplayer::character* m_pTagText = nullptr;
    ModelInfo m_model;
    std::string m_name;
    std::string m_completion;
    bool m_bShowName = false;
    bool m_bShowCompletion = false;
    int m_phaseTime = 0;
    int m_colourIdx = 0;
    bool m_bDark = false;
};

// A card's preview: its model turned by `turn`, else its item picture; dimmed when dark.
void DrawFishCardPreview(ModelInfo& preview, const eng::core::quaternion& turn, bool dark, eng::core::rect<int> rect);

// One row clip of five cards.
struct _st_fish_gal_group {
    static constexpr int kCards = 5;
    fplayer::character* m_pClip = nullptr;
    _st_fish_gal_item m_items[kCards];
};

class DlgFishGallery : public DlgBase {
public:
    static constexpr int kTabs = 4;
    static constexpr int kRows = 4;
    static constexpr int kPerRow = _st_fish_gal_group::kCards;
    static constexpr int kFishCardKind = 29;

    DlgFishGallery(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgFishGallery() override;

    bool Init() override;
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
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override;
    void _InitText() override {}

    // The tab of a half-star rating: 16 and above 0, 11 to 15 1, 6 to 10 2, below 3.
    static int TabOfRating(int halfStars);
    void SetTabTipNum();
    void UpdateGalName(int ms);
    void UpdateShow();
    void RefreshGalTitle();
    void SetGalData(int tab, bool force);
    void InitGalBook(int tab);
    int SetGalItem(int slot, int row, int perColumn);
    void ClearGal();
    void ShowGroupInfo(int slot);
    void InitGalData();
    static void SetGalCardAndModel(BaseMenu* menu, _st_fish_gal_item& card, int race, bool dark,
                                   const char* iconName);
    void SetGalName(_st_fish_gal_item& card, const Achievement* achievement);
    static void SetGalStarLevel(_st_fish_gal_item& card, int halfStars);

    const std::vector<_st_galItem_attri>& GetList(int tab) const { return m_lists[tab]; }
    int GetBadge(int tab) const { return m_badges[tab]; }
    CFishGalShow* GetShow() const { return m_pShow; }

    CFishGalShow* m_pShow = nullptr;
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pTitleText = nullptr;
    fplayer::character* m_pTabBar = nullptr;
    fplayer::character* m_pTabs[kTabs] = {};
    fplayer::character* m_pListArea = nullptr;
    fplayer::character* m_pListClip = nullptr;
    _st_fish_gal_group m_groups[kRows];
    Book<DlgFishGallery> m_book;
    std::vector<_st_galItem_attri> m_lists[kTabs];
    int m_badges[kTabs] = {};
    int m_curTab = 0;
    bool m_bRefresh = true;

private:
    bool Blocked() const;
    void SetTabFrames();
    void ShowListControls(bool show);
    int Rows(int tab) const { return (int(m_lists[tab].size()) + kPerRow - 1) / kPerRow; }
    void PadList(std::vector<_st_galItem_attri>& list);
    bool TapCard(const RoradeVO::Cursor& cursor);
};
