#pragma once
// The banner of short notices at the top of the screen (the overlay's clip "dlgtip"): texts
// are queued and shown one after another by playing the clip's own timeline, which stops
// 1.5 s in its middle with a sound. It takes no input.
#include "Game/menu/DlgBase.h"

#include <string>
#include <vector>

enum TOP_TIP_MSG_TYPE : int32_t {
    // Notices of session handlers and dialogs.
    TOP_TIP_MSG_NOTICE = 1,
    // Invitations received: dropped while a match loads and when the banner hides in a match.
    TOP_TIP_MSG_INVITED = 2,
    // The player's own invitation sent.
    TOP_TIP_MSG_INVITING = 3
};

struct _st_ttm {
    std::string text;
    TOP_TIP_MSG_TYPE type = TOP_TIP_MSG_NOTICE;
};

class DlgTopTipMsg : public DlgBase {
public:
    static constexpr int kHoldMs = 1500;

    DlgTopTipMsg(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgTopTipMsg() override;

    bool Init() override;
    // A null or empty text is ignored.
    void SetTopTipMsg(const char* text, TOP_TIP_MSG_TYPE type);
    void SetTopTipMsg(const char* text, int type) { SetTopTipMsg(text, TOP_TIP_MSG_TYPE(type)); }
    void ClearMsg(int type);
    int GetTopTipMsgNum() const { return int(m_msgs.size()); }
    // The first queued tip's type, 0 when none is queued.
    int GetCurMsgType() const { return m_msgs.empty() ? 0 : m_msgs.front().type; }
    const std::vector<_st_ttm>& GetMsgs() const { return m_msgs; }
    void Show(bool show) override;
    void Update(int dtMs) override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override
    {
        return true;
    }
    void FreeTexture() override {}

private:
    void Rewind();
    void StartTip();
    void HoldInTheMiddle();

    fplayer::character* m_pTxtTip = nullptr;
    fplayer::character* m_pTipAnim = nullptr;
    int32_t m_holdTime = 0;
    bool m_bHolding = false;
    bool m_bHeld = false;
    std::vector<_st_ttm> m_msgs;
};
