#pragma once
// One of the waiting room's eight seats: an empty place, an invitation place, a free place the
// player may move to, or a player with a name, a ready mark and side colours.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "eng/core/quaternion.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>

class DisplayCallbackUserIcon;
class Model;
class GameRoomUser;
namespace vkrn {
class User;
}
struct TeamMemberInfo;

class PlayerSeat : public DlgBase {
public:
    enum SeatState { SEAT_HIDDEN, SEAT_INVITE, SEAT_EMPTY, SEAT_FREE, SEAT_OCCUPIED };

    PlayerSeat(BaseMenu* menu, const char* clipName, DlgBase* waitingRoom);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A press on the fish's touch area starts turning the fish; a drag there turns it.
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // The seat's buttons click with UI sound 8; other clips are not the seat's.
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    // An occupied seat whose user the platform knows shows his level, VIP mark, special item
    // box and name.
    void Update(int dt) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // Id 1: the chosen special item's icon; id 0 the seat's fish, turning in 3D.
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;

    // Applies the seat state: what the seat shows and which of its buttons work.
    void UpdateSeatState();
    // 2: ready; 1: already in the game; anything else: no mark.
    void ShowPlayerState(int mark);
    void ShowEnemy(bool enemy);
    // Keeps the seat's user; the rating bar shows the user's rating when a shown team has him.
    void SetUserId(const _UserId& id);
    void ShowPlayerELO(int value, bool show);
    void FillWithRoomUserInfo(const GameRoomUser& user, bool enemy);
    void FillWithTeamUserInfo(const TeamMemberInfo& member, bool enemy);
    // The marks the waiting room sets on an occupied seat.
    void ShowLeader(bool show) { ShowChild("info.bgcaptain", show); }
    void ShowMyself(bool show) { ShowChild("bgmyself", show); }
    void ShowKick(bool show) { ShowChild("btnban", show); }
    void FillPlayerAndFamilyName(const _UserId& id);
    // The chat bubble over the seat: what the user said in the room.
    void ShowMessage(const char* text, const _UserId& user);
    bool IsBubbleShown() const { return m_bubbleShown; }
    void HideBubble();
    // The star rating of the seat's fish, in half stars, from its race.
    void ShowStar();
    // The top row's seats use the first rating bar, the others the second.
    void setZYPos(bool top);

    int m_seatState = SEAT_HIDDEN;
    bool m_enemy = false;
    _UserId m_userId;
    uint64_t m_fishGuid = 0;
    uint32_t m_chosenItem = 0;
    eng::core::rect<int> m_fishViewport;
    // Where the item icon was drawn; the player card opens there.
    eng::core::rect<int> m_itemIconRect;

private:
    fplayer::character* Child(const char* name) { return FindUnder(name); }
    void ShowChild(const char* name, bool show);
    void UpdateItemBox(const vkrn::User& user);
    void OpenInvite();
    void SetChatPopText(const char* text, const _UserId& user);
    void SetChatPopPos();
    void UpdateDisplayChatPop(int dt);
    // The seat's fish model from the fish view, or null.
    Model* SeatFishModel() const;
    void RenderViewModel();

    fplayer::character* m_pName = nullptr;
    fplayer::character* m_pFamily = nullptr;
    fplayer::character* m_pLevel = nullptr;
    fplayer::character* m_pRatingBar = nullptr;
    fplayer::character* m_pRatingText = nullptr;
    fplayer::character* m_pBubble = nullptr;
    fplayer::character* m_pBubbleText = nullptr;
    fplayer::character* m_pBubbleTop = nullptr;
    fplayer::character* m_pBubbleMid = nullptr;
    int m_bubbleTimer = 0;
    bool m_bubbleShown = false;
    _UserId m_bubbleUser;
    float m_bubbleTextX = 0, m_bubbleTextY = 0;
    // The fish's rotation and the cursor when the turning drag began.
    eng::core::quaternion m_savedRotation;
    RoradeVO::Cursor m_pressCursor;
    // Owned through the dialog's display callbacks.
    DisplayCallbackUserIcon* m_headIcon = nullptr;
};
