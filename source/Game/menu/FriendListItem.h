#pragma once
// One entry of the friend grids and of the hall's pull-out friend panel: the clips of the entry,
// the friend it shows and its press flags; and one grid row of two entries. The entry operations
// here fill its texts, gender mark and add icon; the friend screen fills the rest.
#include "eng/core/rect.h"

#include <string>

class BaseMenu;
namespace fplayer {
class character;
}
namespace vkrn {
class User;
}

struct _st_Item {
    vkrn::User* m_pUser = nullptr;
    fplayer::character* m_pClip = nullptr;
    fplayer::character* m_pBtnIcon = nullptr;
    fplayer::character* m_pBgItem = nullptr;
    fplayer::character* m_pBgLabel = nullptr;
    fplayer::character* m_pDisplayCallback = nullptr;
    fplayer::character* m_pTxtName = nullptr;
    fplayer::character* m_pTxtState = nullptr;
    fplayer::character* m_pAddFriend = nullptr;
    fplayer::character* m_pBgPressed = nullptr;
    fplayer::character* m_pBgOnline = nullptr;
    fplayer::character* m_pBgOffline = nullptr;
    eng::core::rect<int> m_rect;
    fplayer::character* m_pBgVip = nullptr;
    fplayer::character* m_pBtnChat = nullptr;
    fplayer::character* m_pTxtChat = nullptr;
    bool m_bEntryPressed = false;
    bool m_bChatPressed = false;
    fplayer::character* m_pBtnInvite = nullptr;
    fplayer::character* m_pTxtInvite = nullptr;
    // The chat button opens a private chat (true) or invites to the room (false).
    bool m_bWhisperMode = true;
    BaseMenu* m_pMenu = nullptr;
    fplayer::character* m_pStateIcon = nullptr;
    fplayer::character* m_pGameIconCallback = nullptr;

    // Binders: a friend entry, a recommended player's entry, a hall panel entry. A null clip
    // leaves the entry as it is.
    void Init(fplayer::character* clip, BaseMenu* menu);
    void InitRecommend(fplayer::character* clip, BaseMenu* menu);
    void InitInHall(fplayer::character* clip, BaseMenu* menu);

    void initText();
    void initRecommendText();
    // The label has no clip of its own: it is not shown.
    void setText(const std::string& label, const std::string& name, const std::string& state);
    void setEmptyText();
    void initGender();
    // 1 a man, 2 a woman; any other value shows no mark.
    void setGender(int gender);
    void SetIconAddFriendVisible(bool visible);

private:
    void Bind(fplayer::character* clip, BaseMenu* menu, bool recommend);
    void Text(fplayer::character* ch, const char* text) const;
    void ClearTexts(int inviteText);
    fplayer::character* GenderMark() const;
};

// A grid row: its clip and two entries side by side.
struct _st_Item_List {
    fplayer::character* m_pRow = nullptr;
    _st_Item m_itemA;
    _st_Item m_itemB;
};
