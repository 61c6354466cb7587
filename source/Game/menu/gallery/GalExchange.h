#pragma once
// The gallery's exchange tab: the current tab's recipes as scrolled rows, each with its name, its
// product turning, its materials with owned and needed counts, and its exchange button.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/gallery/GalleryItemGroup.h"

class GalExchange : public DlgBase {
public:
    static constexpr int kRows = 6;
    // Display callback ids: materials row x 6 + slot, products 36 + row.
    static constexpr int kProductBase = 36;

    GalExchange(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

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
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void InitBook(int count);
    // Once the list arrived: the rows and the owner's tab bar; after an exchange: the rows again.
    void UpdateWait();
    void RefreshBook();
    bool OnClickedGroupItem(int row, const RoradeVO::Cursor& cursor);
    int SetItem(int slot, int index, int);
    void ClearItem();
    void SetItemInfo(int row, int index);
    void InitSubBook(int row);
    int SetSubItem(int slot, int material, int);
    void ClearSubItem();
    void SetSubItemInfo(int slot, int material, int row);

    Book<GalExchange> m_book;
    Book<GalExchange> m_subBook;
    int m_subBookRow = -1;
    fplayer::character* m_pScrollGroup = nullptr;
    fplayer::character* m_pBtnBar = nullptr;
    _st_gallery_item_group m_rows[kRows];
    _st_gallery_item* m_pSelectedItem = nullptr;
    eng::core::vector3d<float> m_modelRot{0, 0, 0};
    bool m_bWaitList = false;

private:
    bool Blocked() const;
    void ClearSelection();
    int SubCount(int row) const;
};
