#pragma once
// A match object without a body: a spell visual the server places at a point for a while
// (a zone or a trap that belongs to no unit).
#include "Game/game/entities/Actors/SubstanceObject.h"

#include <cstdint>

class EtherealObject : public SubstanceObject {
public:
    // The spell-visual kind of a visual at a point.
    static constexpr int kVisualAtPoint = 5;

    EtherealObject() : SubstanceObject(KIND_ETHEREAL) {}
    ~EtherealObject() override;

    void LoadFromCreatePacket(INetPacket& packet) override;
    // Starts the visual while time is left and removes it once the time has run out.
    void Update(int dt) override;
    void LoadModelsAndAnimations() override {}
    void UnLoadModelsAndAnimations() override {}

    int GetTimeLeft() const { return m_timeLeft; }
    uint32_t GetSpellId() const { return m_spellId; }
    int GetEffectHandle() const { return m_effectHandle; }

private:
    void RemoveVisual();

    int32_t m_timeLeft = 0;
    uint32_t m_spellId = 0;
    int m_effectHandle = 0;
};
