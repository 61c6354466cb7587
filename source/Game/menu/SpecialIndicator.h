#pragma once
// A clip (an arrow, a glow) that follows an owner clip on screen, anchored to the owner's
// centre or edges and scaled on top of its own scale. One owner at a time; later registrations
// wait in a queue until the current one ends (the owner is touched, or unregistered).
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdint>
#include <vector>

class SpecialIndicator {
public:
    // Anchor bits: the owner's centre, and its top, bottom, left or right edge.
    enum : int32_t { ANCHOR_CENTRE = 1, ANCHOR_TOP = 2, ANCHOR_BOTTOM = 4, ANCHOR_LEFT = 8, ANCHOR_RIGHT = 16 };

    // Keeps the indicator's own matrix, restored before every placement; starts hidden.
    explicit SpecialIndicator(fplayer::character* indicator);
    virtual ~SpecialIndicator();
    SpecialIndicator(const SpecialIndicator&) = delete;
    SpecialIndicator& operator=(const SpecialIndicator&) = delete;

    // The indicator follows owner (key, when given, names the registration too); with an owner
    // already followed it waits its turn.
    void RegistOwner(fplayer::character* owner, fplayer::character* key, float scaleX, float scaleY, int32_t flags);
    // Every frame: shown and placed while the owner and all its parents are shown.
    virtual void UpdateIndicator();
    void UpdateIndicatorPos();
    // Ends the registration that clip owns or keys, then takes the next waiting one when asked.
    virtual bool UnregistOwner(const fplayer::character* clip, bool takeNext);

    fplayer::character* GetOwner() const { return m_pOwner.get_ptr(); }
    size_t QueuedCount() const { return m_queue.size(); }

private:
    struct Registration {
        fplayer::weak_ptr<fplayer::character> owner, key;
        float scaleX, scaleY;
        int32_t flags;
    };
    void Take(const Registration& r);
    void SetShown(bool shown);

    fplayer::weak_ptr<fplayer::character> m_pIndicator;
    fplayer::matrix m_matrix;
    // Held weakly: a clip that goes away while followed is simply no longer followed.
    fplayer::weak_ptr<fplayer::character> m_pOwner;
    fplayer::weak_ptr<fplayer::character> m_pKey;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int32_t m_flags = ANCHOR_CENTRE;
    std::vector<Registration> m_queue;
};
