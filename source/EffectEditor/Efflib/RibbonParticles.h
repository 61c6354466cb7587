#pragma once
// The two ribbon classes (particle types 4 and 5). Each particle is a node of
// its emitter's one ribbon: it writes an edge of two points across the ribbon
// into its first vertex pair, and the emitter joins consecutive edges with
// splines over the particle's ten vertices (five pairs, side A u = 0, side B u = 1).
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticlePool.h"

constexpr int k_ribbonVertices = 10;

// Shared by both ribbon kinds.
class RibbonParticle : public IParticle {
public:
    using IParticle::IParticle;
    // Writes the position and texture coordinate of vertex index; its colour stays.
    void UpdateMeshVertex(const eng::core::vector3d<float>& position, float u, float v, int index);
    EffVertex& Vertex(int index) { return m_firstVertex[index]; }

protected:
    // The colour of the definition's first keys on all ten vertices, alpha faded when asked.
    void InitRibbonColors(const ParticleDesc& desc, bool fade);
    // With an animated colour, five samples between the previous and the current age.
    void UpdateRibbonColors(const ParticleDesc& desc, eng::u32 dtMs);
    void SetEdge(const eng::core::vector3d<float>& offset);
};

// An edge turned by the particle's own angles.
class ParticleLineStripe : public PooledParticle<ParticleLineStripe, 1000, 100, RibbonParticle> {
public:
    static constexpr const char* k_className = "ParticleLineStripe";
    using PooledParticle::PooledParticle;
    void init(const ParticleDesc& desc) override;
    void update(eng::u32 dtMs) override;
    bool operator<(const ParticleLineStripe& other) const { return m_serial < other.m_serial; }
};

// An edge across the view direction.
class ParticleLineStripeBillboard : public PooledParticle<ParticleLineStripeBillboard, 1000, 100, RibbonParticle> {
public:
    static constexpr const char* k_className = "ParticleLineStripeBillboard";
    using PooledParticle::PooledParticle;
    void init(const ParticleDesc& desc) override;
    void update(eng::u32 dtMs) override;
    bool operator<(const ParticleLineStripeBillboard& other) const { return m_serial < other.m_serial; }
};

// One entry of the emitter's sorted ribbon list.
template <class T>
struct ParticleEntry {
    T* particle;
    bool operator<(const ParticleEntry& other) const { return *particle < *other.particle; }
};
