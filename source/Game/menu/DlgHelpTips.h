#pragma once
// Calls for help from frozen teammates: up to four bubbles, each with the teammate's head and a
// waiting text, placed beside the teammate on screen (or pinned to the screen's edge) and
// blinking until the teammate is rescued, no longer frozen or out of view.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "eng/core/vector2d.h"

#include <cstdint>
#include <vector>

class DlgHelpTips : public DlgBase {
public:
    enum TipState { TIP_IDLE, TIP_FADING_IN, TIP_SHOWN, TIP_FADING_OUT, TIP_CLOSING };
    static constexpr int kSlots = 4;
    static constexpr int kFadeMs = 1000;
    static constexpr int kShownMs = 3000;
    // Fading runs this many times faster than the frame time.
    static constexpr int kFadeSpeed = 3;
    // Screen pixels kept between a pinned bubble and the screen's edge.
    static constexpr float kEdgeMargin = 4.0f;

    // One bubble slot.
    struct _st_freeze_tips_item {
        fplayer::character* slot = nullptr;
        fplayer::character* head = nullptr;
        fplayer::character* headCallback = nullptr;
        fplayer::character* bubble = nullptr;
        fplayer::character* panelLeft = nullptr;  // "chatpanel01": the tail towards a head on the left
        fplayer::character* panelRight = nullptr; // "chatpanel02": the tail towards a head on the right
        fplayer::character* text = nullptr;
        uint64_t guid = 0;
        _UserId userId;
        int timer = 0;
        int state = TIP_IDLE;
        int lastState = TIP_IDLE;

        void updateStatus(int dt);
    };
    struct _st_tip_status_info {
        uint64_t guid = 0;
        int slot = -1;
        bool show = false;
    };

    DlgHelpTips(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override { return true; }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override {}

    void UpdateTipShow(int dt);
    void SetTipStatus(unsigned long long guid, bool show);
    void SetTipPos(_st_tip_status_info* status);
    void SetTipPos(int slot, eng::core::vector2d<float> point, bool showHead);
    void SetItemPos(fplayer::character* clip, eng::core::vector2d<float> point);

    const std::vector<_st_tip_status_info>& GetStatusList() const { return m_status; }
    _st_freeze_tips_item& GetSlot(int i) { return m_slots[i]; }
    bool IsActive() const { return m_active; }

private:
    // Whether the status's unit still calls for help.
    bool StillCalling(const _st_tip_status_info& status) const;

    _st_freeze_tips_item m_slots[kSlots];
    float m_slotWidth = 0;
    float m_slotHeight = 0;
    float m_headWidth = 0;
    float m_bubbleWidth = 0;
    std::vector<_st_tip_status_info> m_status;
    bool m_active = false;
};
