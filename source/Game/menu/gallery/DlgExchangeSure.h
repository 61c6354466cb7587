/*
 * Declares a dialog that keeps 16 material slots, four groups of four, and a Book to move through
 * them. SetType takes the mode, which starts as MODE_NONE, while SetItem and ClearItem have the
 * shape of the row and clear callbacks a Book is given. Drawing, updates and pointer events arrive
 * through overrides of DlgBase, so the menu drives the dialog without knowing its type.
 */
#pragma once
// The confirmation of a synthesis: the materials the current exchange will consume, each with its
// model, count and name, and a confirm and a cancel button. Confirming sends the exchange.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <vector>

class DlgExchangeSure : public DlgBase {
public:
    enum { MODE_NONE = -1, MODE_SYNTHESIS = 0 };
    // The button arrays m_pBtn, m_pBtnText and m_pBtnAnim are sized by BTN_COUNT, so a new button
    // has to go before it and raise it by one.
    enum { BTN_CONFIRM = 0, BTN_CANCEL = 1, BTN_THIRD = 2, BTN_COUNT = 3 };
    static constexpr int kGroups = 4;
    static constexpr int kPerGroup = 4;
    // 4 groups times 4 per group give the 16 entries of m_items, and changing either factor
    // resizes the array with it.
    static constexpr int kItems = kGroups * kPerGroup;

    struct st_consume {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pDC = nullptr;
        fplayer::character* m_pCount = nullptr;
        fplayer::character* m_pName = nullptr;
        fplayer::character* m_pMark = nullptr;
        ModelInfo m_model;
    };

    using DlgBase::DlgBase;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller,
                    const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A press that ends off the button is passed to onReleased, so both endings of a press get the
    // same handling.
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

    // The list is not used in the synthesis mode.
    void SetType(int mode, std::vector<unsigned int>* list);
    void InitBook();
    int SetItem(int slot, int row, int perColumn);
    void ClearItem();
    void SetItemInfo(int item, int index);
    void SetGalExchangeItemInfo(int item, int index);
    void onClickedGalExchange(int button);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pMessage = nullptr;
    fplayer::character* m_pBtnText[BTN_COUNT] = {};
    fplayer::character* m_pBtn[BTN_COUNT] = {};
    fplayer::character* m_pBtnAnim[BTN_COUNT] = {};
    st_consume m_items[kItems];
    Book<DlgExchangeSure> m_book;
    int m_mode = MODE_NONE;

private:
    int ButtonOf(const fplayer::character* ch) const;
};
