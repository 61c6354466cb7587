#pragma once
// The effect node: a scene node whose children are the effect's emitters. This
// is the part the emitters rely on (placement in the scene, forced updates and
// the fade level); the effect file and its controls build on it.
#include "eng/scene/ISceneNode.h"

class EffectImpl : public eng::scene::ISceneNode {
public:
    // An empty effect under the root of the library's scene (unparented without a library).
    EffectImpl();

    void render(void*) override {}
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return m_bbox; }

    float m_fadeLevel = 1.0f;
    bool m_forceUpdate = false;
    eng::core::aabbox3d<float> m_bbox;
};
