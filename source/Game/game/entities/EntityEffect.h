/*
 * Couples an entity to an EffectImpl it owns and to a small fade state machine. The fade runs from
 * FADE_NONE to FADE_IN or FADE_OUT and back, with m_fadeTime as its clock between 0 and kFadeMs.
 * Whoever starts a fade must keep calling UpdateFade, since nothing else here moves that clock.
 */
#pragma once
// A library effect placed by a tile object file, faded in and out by distance.
#include "Game/game/entities/Entity.h"

class EffectImpl;
namespace eng::io {
class IReadFile;
}

class EntityEffect : public Entity {
public:
    static constexpr unsigned kFadeMs = 2000;
    enum { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

    EntityEffect(Entity* parent, int id);
    ~EntityEffect() override;

    bool LoadEffect(const char* fileName);
    bool LoadEffect(eng::io::IReadFile* file, bool dropFile);
    void LoadStaticSound();

    void SetPosition(const eng::core::vector3d<float>& position) override;
    void SetRotation(const eng::core::quaternion& rotation) override;
    void SetScale(const eng::core::vector3d<float>& scale) override;
    eng::core::vector3d<float> GetPosition() const override;
    eng::core::vector3d<float> GetAbsolutePosition() const override;
    eng::core::quaternion GetRotation() const override;
    eng::core::vector3d<float> GetScale() const override;
    eng::core::aabbox3d<float> GetBoundingBox() const override;
    void SetVisible(bool visible) override;
    // Reports the caller's wish alone; an effect hidden by distance still answers true.
    bool IsVisible() const override { return m_visible; }
    bool GetIntersectionWithLine(const eng::core::vector3d<float>& origin, const eng::core::vector3d<float>& direction,
                                 eng::core::vector3d<float>& out) const override;
    const char* GetName() const override;

    void SetLODVisible(bool visible);
    bool IsLODVisible() const { return m_lodVisible; }
    void StartFadeIn();
    void StartFadeOut();
    // True when the running fade ended.
    bool UpdateFade(unsigned dt);
    float GetHideDist2() const;
    int GetFadeState() const { return m_fadeState; }
    unsigned GetFadeTime() const { return m_fadeTime; }
    // The entity keeps ownership, and another LoadEffect call drops the object this pointer refers
    // to.
    EffectImpl* GetEffect() const { return m_effect; }

private:
    void ApplyShown();
    void ApplyFadeLevel();
    void StartFade(unsigned time, int state);
    void DropEffect();

    EffectImpl* m_effect = nullptr;
    bool m_visible = true;
    bool m_lodVisible = false;
    int m_fadeState = FADE_NONE;
    // Counts up while fading in and down while fading out, so it measures how far the effect is
    // shown, not elapsed time.
    unsigned m_fadeTime = kFadeMs;
};
