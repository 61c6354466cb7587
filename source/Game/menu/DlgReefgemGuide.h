#pragma once
// The lobby's guide to getting reefgems: the free-currency list, a back button and a button to
// the recharge screen. It also tells the list which of the portal's entries are offer walls.
#include "Game/menu/DlgBase.h"

class FreeReefgemList;

class DlgReefgemGuide : public DlgBase {
public:
    // The offer-wall entries' type prefix, shared with the portal's recharge list.
    static constexpr const char* kAdWallPrefix = "offer";
    static constexpr int kAdWalls = 6;

    DlgReefgemGuide(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void Show(bool show) override;
    void _InitText() override;

    static bool IsAdWallType(const char* type);
    // The wall's index after the prefix (none reads as 0), 0 to 5; -1 without the prefix, for a
    // number out of range or too long to be one.
    static int GetAdWallIndex(const char* type);

    fplayer::character* m_btnBack = nullptr;
    fplayer::character* m_txtTitle = nullptr;
    fplayer::character* m_btnRecharge = nullptr;
    // A sub-dialog: the guide's sub-dialog list owns it.
    FreeReefgemList* m_list = nullptr;

private:
    bool InputClosed() const;
};
