#pragma once
// The game's input front: operations pressed or held this frame, the per-frame input step
// (touch pad, then key pad) and a finger-drag test over the touch pad.
#include "Game/engine/event/CEventUtil.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"

class CVisualKeyService;

class CEventManager : public Singleton<CEventManager> {
public:
    CEventManager();
    ~CEventManager() override;

    void Init();
    void Enable(bool on);
    void Update(int frameMs);
    bool IsPressed(EVENT_OPERATION_DEFINE op);
    bool IsHold(EVENT_OPERATION_DEFINE op, int frames);
    bool IsAnyKeyPressed();
    bool IsAnyKeyReleased();
    bool IsHoldOn() const { return m_holdOn; }
    void StartVisualKeyMap();
    void PushVisualKeyMapDisable();
    void PopVisualKeyMapDisable();
    void StartTargetSel() { m_targetSel = 0; }
    // The latest frame's movement of a finger that began inside the area, in design pixels;
    // true when it moved along the tested axis.
    bool CheckMoveFinger(eng::core::rect<int> area, float, float& distance, bool& positive, bool horizontal,
                         int touch);

    CVisualKeyService* GetVisualKeyService() const { return m_service; }
    int GetVisualKeyMapDisableDepth() const { return m_disableDepth; }

private:
    CVisualKeyService* m_service;
    bool m_holdOn;
    bool m_enabled;
    int m_disableDepth;
    int m_targetSel;
};
