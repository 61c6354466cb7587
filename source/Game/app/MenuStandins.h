#pragma once
// Stand-ins for the menu framework's managers that are not built yet: each is a bare
// menu-manager base that queues the touches the touch pad forwards.
#include "Game/menu/BaseMenu.h"
#include "Game/menu/IGM.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"

#include <string>
#include <vector>

extern bool g_bShowWorldView;
// The world menu manager. Its introduction has no screens yet, so it is over as soon as it
// starts, and ends as an ordinary (not developer) start: the server choice for section "gold".
class WGM : public BaseMenu, public Singleton<WGM> {
public:
    void Init(unsigned) override;
};
// The loading screen's menu manager (STOREM, "ui/loading.swf"): made when a match starts
// loading, destroyed when play starts.
class STOREM : public BaseMenu, public Singleton<STOREM> {};
// The common menu manager. AddFriend (the player card of a user at a screen rectangle) only
// records what it is asked to open.
class CGM : public BaseMenu, public Singleton<CGM> {
public:
    // The slots others look into.
    enum {
        DLG_CHAT_TEXT = 1,
        DLG_CHAT_CONTROL = 2,
        DLG_FRIEND_LIST = 3,
        DLG_MSGBOX = 4,
        DLG_TOP_TIP = 10,
        DLG_INVITE_MSG = 12
    };
    struct FriendCard {
        eng::core::rect<int> at;
        std::string user;
        std::string name;
    };
    void AddFriend(eng::core::rect<int>& at, const _UserId& user, const char* name, DlgBase*, bool, bool)
    {
        m_friendCards.push_back({at, user.c_str(), name ? name : ""});
    }

    // The overlay is drawn over every screen while it exists.
    bool IsShow() const { return m_bShow; }
    // The chat icon (kept hidden while the account reloads).
    void ShowChatIcon() {}
    // Closes every overlay dialog but keep (all with null).
    void CloseAllDlg(DlgBase* keep) override;

    void RefreshFriendList() { ++m_friendListRefreshes; }
    // A chat line: recorded as "type channel receiver text".
    void ReceiveMsg(int type, int channel, const _UserId& receiver, const std::string& text)
    {
        m_chatLines.push_back(std::to_string(type) + " " + std::to_string(channel) + " " + receiver.c_str() + " " + text);
    }

    std::vector<FriendCard> m_friendCards;
    int m_friendListRefreshes = 0;
    std::vector<std::string> m_chatLines;
    // The top tip bar's messages (an invitation: the inviter's name and the invitation text).
    std::vector<std::string> m_topTips;
    bool m_bShow = true;
    // The overlay's friend list dialog, once the overlay makes one.
    DlgBase* m_pDlgFriendList = nullptr;
};
