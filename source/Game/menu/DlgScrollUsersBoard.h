#pragma once
// The waiting room's board of the players waiting in the entered mode: a horizontally scrolled
// row of cards, two players to a card with name and ready mark, under a title line about the
// mode. A tap on a portrait opens that player's card.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <vector>

// One player of a card.
class DisplayCallbackUserIcon;

class SubDlgGameUser : public DlgBase {
public:
    SubDlgGameUser(BaseMenu* menu, const char* clipName, DlgBase* parent);

    bool Init() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // Shows the user of that id, or hides the player when nobody of that id waits.
    void SetUserID(const _UserId& id);
    const _UserId& GetUserID() const { return m_userId; }
    fplayer::character* GetPortrait() const { return m_pPortrait; }
    const DisplayCallbackUserIcon* GetPortraitIcon() const { return m_portraitIcon; }
    // The board's visible window: the portrait is drawn inside it.
    fplayer::character* m_pMask = nullptr;

private:
    // Owned through the dialog's display callbacks.
    DisplayCallbackUserIcon* m_portraitIcon = nullptr;
    fplayer::character* m_pPortrait = nullptr;
    fplayer::character* m_pReadyMark = nullptr;
    fplayer::character* m_pName = nullptr;
    _UserId m_userId;
};

// One card: two players.
class SubDlgGameUsersItem : public DlgBase {
public:
    SubDlgGameUsersItem(BaseMenu* menu, const char* clipName, DlgBase* parent);

    bool Init() override;
    void SetMask(fplayer::character* mask);
    void SetUserIDs(const _UserId& first, const _UserId& second);
    // A click on one of the two portraits opens that player's card; true when a portrait was hit.
    bool ClickProcessing(int controller, const RoradeVO::Cursor& cursor);
    SubDlgGameUser* GetUser(int i) const { return i == 0 ? m_first : m_second; }

private:
    SubDlgGameUser* m_first = nullptr;
    SubDlgGameUser* m_second = nullptr;
};

class DlgScrollUsersBoard : public DlgBase {
public:
    static constexpr int kCards = 8;
    static constexpr int kPerLine = 2;
    static constexpr int kLinesPerPage = 4;
    static constexpr int kSlots = 7;

    DlgScrollUsersBoard(BaseMenu* menu, const char* clipName, DlgBase* parent);

    bool Init() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;

    // Rebuilds the list from the waiting users and sets the title.
    void InitBook();
    int SetUserItem(int slot, int index, int perLine);
    void ClearUsersList();
    SubDlgGameUsersItem* GetCard(int i) const { return i >= 0 && i < int(m_cards.size()) ? m_cards[size_t(i)] : nullptr; }
    const std::string& GetTitle() const { return m_title; }

private:
    std::vector<SubDlgGameUsersItem*> m_cards;
    fplayer::character* m_pMask = nullptr;
    fplayer::character* m_pTouch = nullptr;
    fplayer::character* m_pTip = nullptr;
    fplayer::character* m_pList = nullptr;
    fplayer::character* m_pScrollGroup = nullptr;
    Book<DlgScrollUsersBoard> m_book;
    std::string m_title;
};
