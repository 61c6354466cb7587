#pragma once
// The player card of the overlay: who a touched player is (portrait, gender, VIP mark, name,
// guild, flowers, week trophy, intimacy hearts and mate) and ten actions on him, refreshed every
// frame from the platform client's user cache so late records fill in by themselves.
#include "Game/menu/DlgBase.h"
#include "Game/menu/TrophyDisplay.h"
#include "base/proto/UserId.h"
#include "eng/core/rect.h"

#include <string>
#include <utility>
#include <vector>

namespace vkrn {
class User;
}

class DlgPlayerLink : public DlgBase {
public:
    enum GroupFunction {
        FUNC_CHAT = 0,
        FUNC_VISIT = 1,
        FUNC_ADD_FRIEND = 2,
        FUNC_DEL_FRIEND = 3,
        FUNC_BLACK_LIST = 4,
        FUNC_JOIN = 5,
        FUNC_INVITE = 6,
        FUNC_WATCH = 7,
        FUNC_PROPOSE = 8,
        FUNC_MAIL = 9,
        FUNC_FLOWERS = 10,
        FUNC_GUILD_INVITE = 11,
        FUNC_GUILD_QUIT_OR_KICK = 12,
        FUNC_GUILD_TRANSFER = 13,
        FUNC_GUILD_RAISE = 14,
        FUNC_GUILD_LOWER = 15,
        FUNC_NUM = 16
    };
    static constexpr int kButtons = 10;
    static constexpr int kUpperRowButtons = 6;
    // Button n's function (index n - 1) in the normal and in the guild set.
    static const GroupFunction s_normalSet[kButtons];
    static const GroupFunction s_guildSet[kButtons];
    // The icon frame of a final function in the upper and the lower row (-1: never there).
    static const int _above_func_frame[FUNC_NUM];
    static const int _under_func_frame[FUNC_NUM];
    // Draw ids of the target's portrait, the mate's and the trophy model.
    static constexpr int kPlayerPortraitId = 10;
    static constexpr int kMatePortraitId = 11;
    static constexpr int kTrophyId = 20;
    static constexpr size_t kNameBytes = 128;

    // One player box: "bgplayer01" (the target) or "bgplayer02" (the mate).
    struct st_player {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pVip = nullptr;
        fplayer::character* m_pBtnInfo = nullptr;
        fplayer::character* m_pPortrait = nullptr;
        _UserId m_id;
        char m_name[kNameBytes] = {};

        void init(BaseMenu* menu, fplayer::character* root);
        void reset();
        // Null empties the box's id and name.
        void setInfo(const vkrn::User* user);
    };

    struct st_button {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pButton = nullptr;
        fplayer::character* m_pIcon = nullptr;
        fplayer::character* m_pText = nullptr;
        fplayer::character* m_pTouch = nullptr;
        GroupFunction m_function = FUNC_CHAT;

        // The rules of the situation decide the look; `text` is not used. `card` is the card the
        // button sits on (its target, name and upper dialog).
        void setInfo(const vkrn::User* user, const char* text, bool guildMode, bool upperRow, GroupFunction function,
                     const DlgPlayerLink* card);
    };

    struct _st_new_group {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pMarryText = nullptr;
        fplayer::character* m_pHeart = nullptr;
        st_player m_player;
        st_player m_mate;
        fplayer::character* m_pName = nullptr;
        fplayer::character* m_pMateName = nullptr;
        fplayer::character* m_pGuildText = nullptr;
        fplayer::character* m_pGuildIcon = nullptr;
        fplayer::character* m_pFlowerLabel = nullptr;
        fplayer::character* m_pFlowerCount = nullptr;
        fplayer::character* m_pTrophyView = nullptr;
        _st_model_info m_trophy;
        fplayer::character* m_pTrophyLabel = nullptr;
        fplayer::character* m_pTrophyName = nullptr;
        fplayer::character* m_pHeartLabel = nullptr;
        fplayer::character* m_pBtnClose = nullptr;
        fplayer::character* m_pBtnHelp = nullptr;
        std::vector<std::pair<st_button, bool>> m_buttons;
        // The card these belong to.
        DlgPlayerLink* m_pCard = nullptr;

        void init(BaseMenu* menu, fplayer::character* root, DlgPlayerLink* card);
        void initShow();
        void setIntimacy(unsigned level);
        void setInfo(const _UserId& id, const char* name, bool guildMode);
    };

    DlgPlayerLink(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgPlayerLink() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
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
    void DoShowEffectFinish(bool, void*) override {}

    void SetPlayer(eng::core::rect<int>& rect, const _UserId& id, const char* name, bool, bool guildMode);
    void SetUpperDlg(DlgBase* dialog) { m_pUpperDlg = dialog; }
    // The server answered the visit: the target's aquarium opens.
    void VisitOtherAquarium();
    // The zero-size rectangle at the centre of the stage.
    static void SetPlayerLinkPlacedMiddle(eng::core::rect<int>& rect);
    void _Close() { Show(false); }
    // The close control: the card closes and the screen it was opened from comes back.
    void CloseToOpener();
    static void SetUserGuildName(const vkrn::User* user, BaseMenu* menu, fplayer::character* root);

    bool onPressedNewGroup(const fplayer::character* ch);
    bool onReleasedNewGroup(const fplayer::character* ch);
    bool onClickedNewGroup(const fplayer::character* ch);

    // Confirmations: each acts on OK (10) only.
    void CallBackDeleteFriend(void* result);
    void CallBackAddFriendToBlackList(void* result);
    void CallBackQuitGuild(void* result);
    void CallBackKickGuildMember(void* result);
    void CallBackTransferGuildMaster(void* result);

    const _UserId& GetUserId() const { return m_userId; }
    const std::string& GetName() const { return m_name; }
    const eng::core::rect<int>& GetRect() const { return m_rect; }
    DlgBase* GetUpperDlg() const { return m_pUpperDlg; }
    bool IsGuildMode() const { return m_bGuildMode; }
    uint32_t GetIntimacy() const { return m_intimacy; }
    const _st_new_group& GetGroup() const { return m_group; }

private:
    void RunFunction(GroupFunction function);
    void Propose();
    void WriteMail();
    void InviteToRoom();
    void JoinOrWatch(bool watch);
    void InviteToGuild();
    // A notice or a confirmation of UI text (already formatted) on the overlay's message box.
    void Notice(const std::string& text);
    void Confirm(const std::string& text, void (DlgPlayerLink::*callback)(void*));
    static void StartStandardWait();

    std::string m_name;
    _UserId m_userId;
    eng::core::rect<int> m_rect;
    fplayer::character* m_pHelpPanel = nullptr;
    fplayer::character* m_pHelpTitle = nullptr;
    fplayer::character* m_pHelpInfo = nullptr;
    std::vector<fplayer::character*> m_helpLines;
    fplayer::character* m_pHelpClose = nullptr;
    DlgBase* m_pUpperDlg = nullptr;
    uint32_t m_intimacy = 0;
    bool m_bShown = false;
    _st_new_group m_group;
    bool m_bGuildMode = false;
};

// The mate part of a card: finds the user's mate (the player himself, or the user of attribute
// 35 once cached) and shows him in `mate`, or shows the user as not married.
void SetPlayerMarryInfo(const vkrn::User* user, DlgPlayerLink::st_player& mate, BaseMenu* menu,
                        fplayer::character* heart, fplayer::character* marryText, fplayer::character* mateName);
