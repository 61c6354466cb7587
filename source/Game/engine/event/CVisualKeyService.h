#pragma once
// Steps the touch pad each frame for the event manager and keeps the on-screen key table.
#include "Game/engine/event/CVisualKeyProvider.h"

class CEventManager;

class CVisualKeyService {
public:
    explicit CVisualKeyService(CEventManager* owner);
    virtual ~CVisualKeyService() {}
    // The touch pad's frame step while the owner holds input on.
    virtual void Update(int frameMs);
    void SetEnable(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    CVisualKeyProvider& GetProvider() { return m_provider; }

private:
    CEventManager* m_owner;
    CVisualKeyProvider m_provider;
    bool m_enabled;
};
