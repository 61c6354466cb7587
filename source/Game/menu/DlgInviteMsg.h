#pragma once
// The invitations box of the overlay: room and team invitations from other players, newest
// first, at most ten and one per inviter. A tip pops up with the newest inviter and the count and
// closes by itself; tapped, it opens the list, where a row accepts and its refuse button refuses.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"
#include "eng/core/rect.h"

#include <memory>
#include <string>
#include <vector>

// 0: play in the inviter's room; 1: join the inviter's team.
enum InvitationType { INVITATION_ROOM = 0, INVITATION_TEAM = 1 };

struct _st_invite_res;

struct _st_invite_data {
    _st_invite_data(const std::vector<std::string>& texts, size_t needed, bool flag, const RoomAttributes& attrs);
    virtual ~_st_invite_data() = default;
    virtual void Accept() = 0;
    virtual void Refuse() = 0;
    virtual void OnIconClicked(eng::core::rect<int>& rect);
    virtual void Fill(_st_invite_res* row);
    virtual int Type() const = 0;

    std::string m_inviterName;
    _UserId m_inviter;
    std::string m_modeText;
    std::string m_extra;
    std::string m_gameText;
    bool m_flag = false;
    RoomAttributes m_attrs;
};

struct _st_invite_data_playing_game : _st_invite_data {
    _st_invite_data_playing_game(const std::vector<std::string>& texts, bool flag, const RoomAttributes& attrs);
    void Accept() override;
    void Refuse() override;
    int Type() const override { return INVITATION_ROOM; }
};

struct _st_invite_data_jioning_team : _st_invite_data {
    _st_invite_data_jioning_team(const std::vector<std::string>& texts, bool flag, const RoomAttributes& attrs);
    void Accept() override;
    void Refuse() override;
    int Type() const override { return INVITATION_TEAM; }
};

struct _st_invite_res {
    fplayer::character* row = nullptr;
    fplayer::character* lineButton = nullptr;
    fplayer::character* icon = nullptr;
    fplayer::character* nameText = nullptr;
    fplayer::character* modeText = nullptr;
    fplayer::character* gameText = nullptr;
    fplayer::character* refuseButton = nullptr;
    fplayer::character* iconButton = nullptr;
    eng::core::rect<int> iconRect;
    BaseMenu* menu = nullptr;
    _st_invite_data* data = nullptr;
    bool filled = false;

    void Init(BaseMenu* owner, const char* name, fplayer::character* panel);
    void Clear();
    void SetText(fplayer::character* text, const std::string& value);
};

class DlgInviteMsg : public DlgBase {
public:
    static constexpr int kMaxInvitations = 10;
    static constexpr int kRows = 6;
    // The open tip closes by itself after this long while the list stays closed.
    static constexpr int kTipOpenMs = 5000;
    // Shown in the message box when the invited mode or level is locked.
    static constexpr int kTextLocked = 2051;

    DlgInviteMsg(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgInviteMsg() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int dt) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void SetInviteMsg(int type, const std::vector<std::string>& texts, bool flag, const RoomAttributes& attrs);
    void Reset();
    int GetInviteMsgNum() const { return int(m_invitations.size()); }
    const std::vector<std::unique_ptr<_st_invite_data>>& GetInvitations() const { return m_invitations; }
    void SetInviteData();
    void DeleteAnInvitationData(_st_invite_res& row);
    void FillListWithNewData();
    // The list's fill and clear callbacks.
    int SetItem(int slot, int item, int n);
    void ClearItemList();

    fplayer::character* m_pTip = nullptr;
    fplayer::character* m_pTipButton = nullptr;
    fplayer::character* m_pTipIcon = nullptr;
    fplayer::character* m_pTipCount = nullptr;
    fplayer::character* m_pOutsideButton = nullptr;
    fplayer::character* m_pListPanel = nullptr;
    std::vector<_st_invite_res> m_rows;
    bool m_bTipActive = false;
    bool m_bTipOpening = false;
    std::vector<std::unique_ptr<_st_invite_data>> m_invitations;
    int m_tipTimer = 0;
    int m_tipStopFrame = 0;
    fplayer::character* m_pListGroup = nullptr;
    fplayer::character* m_pTouchArea = nullptr;
    fplayer::character* m_pCloseButton = nullptr;
    Book<DlgInviteMsg> m_book;

private:
    void CloseList();
    void InitInviteMsgList();
    void ShowRow(_st_invite_res& row, _st_invite_data* data);
    // The checks before an acceptance; false when one failed (its prompt is shown).
    bool AcceptChecksPass(_st_invite_data& data);
    void OpenTip();
    bool TipPlaying() const;
    int TipFrames() const;
    _st_invite_res* RowOf(const fplayer::character* ch, fplayer::character* _st_invite_res::*button);
    // The shown row with an invitation whose button is under the cursor.
    _st_invite_res* RowUnder(const RoradeVO::Cursor& cursor, fplayer::character* _st_invite_res::*button);
    void ResetRowButtons();
    // Whether the touch on the list's touch area ends as a tap rather than a drag.
    bool TouchAreaTapped(const RoradeVO::Cursor& cursor);

    // Rows a page of the list shows; the scroll bar appears past it.
    static constexpr int kRowsPerPage = 4;
    // How far (screen points) a touch on the list may move and still be a tap.
    static constexpr float kTapSlop = 8.0f;
    bool m_touchPressed = false;
    RoradeVO::Cursor m_touchStart;
};
