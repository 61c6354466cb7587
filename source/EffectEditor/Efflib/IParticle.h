#pragma once
// The base of the particle classes: initialisation from the emitter's
// definition, ageing and motion, colour over life, homing, the copies of child
// emitters a particle carries, and the growth of the emitter's box.
#include "EffectEditor/Efflib/EffTypes.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/vector3d.h"

#include <vector>

class IEmitter;
class ParticleDesc;
namespace eng {
namespace scene {
class ISceneNode;
}
namespace video {
class IVideoDriver;
}
} // namespace eng

class IParticle {
public:
    explicit IParticle(IEmitter* emitter);
    virtual ~IParticle();
    IParticle(const IParticle&) = delete;
    IParticle& operator=(const IParticle&) = delete;

    virtual void update(eng::u32 dtMs);
    virtual void init(const ParticleDesc& desc);
    // The emitter draws all its particles at once.
    virtual void render(eng::video::IVideoDriver*) {}
    virtual void UpdateEmitterBBox(eng::core::aabbox3d<float>& box);

    void setSpeed(const eng::core::vector3d<float>& speed) { m_speed = speed; }
    // Vertex 0..3 of the particle's block.
    EffVertex* getVertex(int id);
    // Takes every clone of a child emitter out of the scene and deletes it.
    void DestroyEmitters();

    IEmitter* m_emitter;
    int m_age = 0;
    int m_lifespan = 0;
    bool m_dead = false;
    EffVertex* m_firstVertex = nullptr;
    eng::core::vector3d<float> m_angle;
    eng::core::vector3d<float> m_rotation;
    float m_baseWidth = 0;
    float m_baseHeight = 0;
    eng::core::vector3d<float> m_speed;
    eng::core::vector3d<float> m_position;
    eng::core::vector3d<float> m_spinFactor;
    int m_serial = -100;
    std::vector<IEmitter*> m_childEmitters;
    eng::scene::ISceneNode* m_dummyNode = nullptr;

protected:
    // Current width and height: the base size times the scale tracks at the particle's age.
    float CurrentWidth() const;
    float CurrentHeight() const;
    // m_rotation: the initial angles plus the spin tracks at the particle's age.
    void UpdateRotation(const ParticleDesc& desc);
    // Writes the quad corners from the half-extent vectors and the definition's anchors.
    void WriteCorners(const eng::core::vector3d<float>& halfRight, const eng::core::vector3d<float>& halfUp);

private:
    bool UpdateLife(eng::u32 dtMs);
    void InitQuadVertices(const ParticleDesc& desc);
    void InitMaterialColor(const ParticleDesc& desc);
    void InitChildEmitters();
    void UpdateColors(const ParticleDesc& desc);
    void UpdateChildEmitters(const ParticleDesc& desc);
    void SetVertexColor(int r, int g, int b, int a);
    void SetVertexAlpha(int a);
};
