#pragma once
// The collection gallery screen: four tabs (the collection series, the fish by family, the item
// cards, the exchanges), the progress of the current tab, the menu bar and a share button.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/menu/gallery/GalleryItemGroup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Achievement;
class GalExchange;
class Gallery;
class MenuBar;

class DlgGallery : public DlgBase {
public:
    enum { TAB_COLLECTION = 0, TAB_FISH = 1, TAB_CARD = 2, TAB_EXCHANGE = 3, TAB_COUNT = 4 };
    static constexpr int kRows = 6;
    static constexpr int kStripVisible = 3;
    // Series shown first, in this order, when present.
    static const uint32_t achPrior[13];
    // Display callback ids: items 6 x row + slot, series models 36 + row, the menu bar from 42,
    // the background mask 43.
    static constexpr int kSeriesModelBase = 36;
    static constexpr int kMenuBarBase = 42;
    static constexpr int kBgMaskId = 43;

    struct _gallery_item_info {
        int itemCount = 0;
        int firstItem = 0;
        float stripPos = 0;
        eng::core::vector3d<float> rotation{0, 0, 0};
        bool rotationSet = false;
    };
    struct TabButton {
        BaseMenu* menu = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* bg = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* text01 = nullptr;
    };

    DlgGallery(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgGallery() override;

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
    void _InitText() override;

    // The tab the next show opens on.
    void SetShowTabIdx(int tab) { m_curTab = tab; }
    // Takes the manager's collection again without asking the server: every pointer into the old one goes.
    void RefreshCollection();
    void SetVecGalTable();
    void SetGalleryCategoryShow(int category);
    void ShowCategory(int tab);
    void SetGalleryProgress();
    void SelectGalExTab(int index);
    void RefreshGalExTabRes();
    bool ShowDlgSubGal(const RoradeVO::Cursor& cursor);
    void OnPressedBtnLeftOrRight(int slot, const RoradeVO::Cursor& cursor);

    // The rows of the collection tab.
    void InitGalleryBook();
    int SetGalleryItem(int slot, int index, int);
    void ClearGallery();
    void InitSubGalleryBook(int slot);
    int SetSubGalleryItem(int slot, int index, int);
    void ClearSubGalleryList();
    void ShowCurGalleryInfo();
    void ShowGroupItemInfo(int slot, int galleryIndex);
    void SetGalleryName(const Gallery* gallery, int slot);
    void SetGalleryRewardName(fplayer::character* text, const Gallery* gallery);
    void SetGalleryRewardStatusText(fplayer::character* text, const Achievement* series);
    void SetGalleryItemName(fplayer::character* text, const Achievement* item);
    void InitGalleryViewModel(int slot, int itemSlot);
    void HideGroupAllItemAndPlus(int slot);
    void SetGroupItemPos(int slot, int galleryIndex);
    void UpdateItemShow();

    // A completion date written with the language pack's format formatId (three numbers): year
    // first in simplified Chinese, month first otherwise. Only the low 32 bits of time count.
    static std::string GetCompletedTime(uint64_t time, int formatId);

    int GetCurTab() const { return m_curTab; }
    const std::vector<const Gallery*>& GetGalleries() const { return m_galleries; }
    const std::vector<_gallery_item_info>& GetInfos() const { return m_infos; }
    DlgGalleryList& GetGalleryList() { return m_galList; }
    GalExchange* GetExchange() const { return m_exchange; }
    const std::vector<fplayer::character*>& GetExchangeTabButtons() const { return m_exTabs; }

    fplayer::character* m_pTxtBack = nullptr;
    fplayer::character* m_pBtnCamera = nullptr;
    fplayer::character* m_pTxtOpen = nullptr;
    fplayer::character* m_pProgress = nullptr;
    fplayer::character* m_pTxtTotal = nullptr;
    fplayer::character* m_pTxtComplete = nullptr;
    fplayer::character* m_pScissor = nullptr;
    fplayer::character* m_pBtnScroll = nullptr;
    fplayer::character* m_pBtnBar = nullptr;
    _st_gallery_item_group m_rows[kRows];
    int m_galleryCount = 0;
    std::vector<_gallery_item_info> m_infos;
    float m_startStripPos = 0;
    float m_pressX = 0, m_pressY = 0;
    std::unique_ptr<MenuBar> m_menuBar;
    int m_selGallery = -1, m_selItem = -1;
    bool m_bSelChanged = false;
    std::string m_nameText, m_dateText;
    bool m_bShowName = false, m_bShowDate = false;
    int m_timer = 0;
    fplayer::character* m_pAltText = nullptr;
    std::vector<const Gallery*> m_galleries;
    Book<DlgGallery> m_book;
    Book<DlgGallery> m_subBook;
    int m_boundRow = -1;
    bool m_bSaveStrip = false;
    int m_firstAtPress = 0;
    bool m_bDragged = false;
    fplayer::character* m_pCollection = nullptr;
    TabButton m_tabs[TAB_COUNT];
    int m_curTab = -1;
    DlgGalleryList m_galList;
    // A sub-dialog: the base releases it with the others.
    GalExchange* m_exchange = nullptr;
    std::vector<fplayer::character*> m_exTabs;
    int m_curExTab = 0;

private:
    bool Blocked() const;
    const Gallery* GalleryAt(int index) const;
    _gallery_item_info* InfoAt(int index);
    void SetTitle(int textId);
    void ClickArrows(const RoradeVO::Cursor& cursor);
    void OpenAttributes(const Achievement* item, const Gallery* gallery, const Achievement* target);
};
