#pragma once
#include "base/thread/Singleton.h"

#include <cstdint>
#include <deque>

// A queue of values drained one per step.
class Smoother {
public:
    std::deque<int32_t> m_values;
};

// Ten smoother slots stepped once per match frame; a slot whose queue has run dry is freed.
class SmootherManager : public Singleton<SmootherManager> {
public:
    static constexpr int kSlots = 10;

    SmootherManager() = default;
    ~SmootherManager() override;
    SmootherManager(const SmootherManager&) = delete;
    SmootherManager& operator=(const SmootherManager&) = delete;

    // The frame time is not used.
    void Update(unsigned int frameTime);

    // Owned; empty slots are null.
    Smoother* m_slots[kSlots] = {};
};
