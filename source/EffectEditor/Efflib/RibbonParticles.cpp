// Ribbon particles and the emitter's ordered update that joins their edges with splines.
#include "EffectEditor/Efflib/RibbonParticles.h"
#include "EffectEditor/Efflib/Affectors.h"
#include "EffectEditor/Efflib/CRNSpline.h"
#include "EffectEditor/Efflib/EffMath.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/ParticleDesc.h"

#include <algorithm>
#include <cmath>
#include <vector>

using effmath::vec3;

namespace {

// One spline takes at most this many nodes, so a longer ribbon is cut into chunks.
constexpr int ChunkEntries = CRNSpline::MAX_NODE_NUM;
// Five pairs fill the ten vertices of k_ribbonVertices. The step of 0.25 used with it is 1 / (5 -
// 1), so these values have to change together.
constexpr int PairsPerNode = 5;

int colorByte(const CKeyData<int>& track)
{
    // Clamping keeps the later cast to a byte from wrapping: 300 becomes 255, not 44.
    return std::clamp(track.FirstValue(0), 0, 255);
}

// Each component truncates to 0 (within one unit of zero); never true for NaN.
bool nearZero(const vec3& v)
{
    return std::fabs(v.X) < 1.0f && std::fabs(v.Y) < 1.0f && std::fabs(v.Z) < 1.0f;
}

} // namespace

void RibbonParticle::UpdateMeshVertex(const vec3& position, float u, float v, int index)
{
    EffVertex& vertex = m_firstVertex[index];
    vertex.Pos = position;
    vertex.U = u;
    vertex.V = v;
}

void RibbonParticle::InitRibbonColors(const ParticleDesc& desc, bool fade)
{
    if (!m_firstVertex)
        return;
    const int a = colorByte(desc.m_colorA);
    // An alpha of 200 at a fade level of 0.5 is written as 100.
    const int alpha = fade ? (int)((float)a * m_emitter->GetFadeLevel()) : a;
    const eng::u8 c[4] = {(eng::u8)colorByte(desc.m_colorR), (eng::u8)colorByte(desc.m_colorG),
                          (eng::u8)colorByte(desc.m_colorB), (eng::u8)alpha};
    for (int i = 0; i < k_ribbonVertices; ++i)
        std::copy(c, c + 4, m_firstVertex[i].Color);
}

void RibbonParticle::UpdateRibbonColors(const ParticleDesc& desc, eng::u32 dtMs)
{
    // Red and alpha decide whether the colour is animated; with fewer than two keys in both, the
    // colours written by init stay.
    if (desc.m_colorR.KeyAdded < 2 && desc.m_colorA.KeyAdded < 2)
        return;
    const float fade = m_emitter->GetFadeLevel();
    // The base update has already advanced m_age, so the samples cover the step just taken: age
    // 100 with a step of 40 reads the tracks at 60, 70, 80, 90 and 100.
    for (int i = 0; i < PairsPerNode; ++i) {
        // A node younger than the step would sample before its birth: start at 0.
        const int t = std::max(0, ClampToInt((float)((double)m_age - (double)dtMs) + (float)dtMs * 0.25f * (float)i));
        const eng::u8 c[4] = {(eng::u8)desc.m_colorR.getDataAtTime(t), (eng::u8)desc.m_colorG.getDataAtTime(t),
                              (eng::u8)desc.m_colorB.getDataAtTime(t),
                              (eng::u8)ClampToInt((double)desc.m_colorA.getDataAtTime(t) * fade)};
        std::copy(c, c + 4, m_firstVertex[2 * i].Color);
        std::copy(c, c + 4, m_firstVertex[2 * i + 1].Color);
    }
}

void RibbonParticle::SetEdge(const vec3& offset)
{
    // The offset is half the edge: a length of 3 gives an edge of 6 centred on the particle.
    m_firstVertex[0].Pos = m_position + offset;
    m_firstVertex[1].Pos = m_position - offset;
}

void ParticleLineStripe::init(const ParticleDesc& desc)
{
    IParticle::init(desc);
    InitRibbonColors(desc, true);
}

void ParticleLineStripe::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex)
        return;
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    UpdateRotation(desc);
    const float h = desc.m_scaleX.getDataAtTime(m_age) * m_baseWidth * 0.5f;
    vec3 offset(h, 0, 0);
    if (m_rotation.X + m_rotation.Y + m_rotation.Z != 0) {
        const float cy = std::cos(m_rotation.Y), sy = std::sin(m_rotation.Y);
        const float cz = std::cos(m_rotation.Z), sz = std::sin(m_rotation.Z);
        // This is the x axis turned about Y and then Z. The X angle does not appear because
        // turning the x axis about itself changes nothing.
        offset = vec3(cy * cz, cy * sz, -sy) * h;
    }
    SetEdge(offset);
    UpdateRibbonColors(desc, dtMs);
}

void ParticleLineStripeBillboard::init(const ParticleDesc& desc)
{
    IParticle::init(desc);
    InitRibbonColors(desc, false);
}

void ParticleLineStripeBillboard::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex || !m_emitter->PrepareCameraVectors(false))
        return;
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    // The half is already in m_halfRight, hence no 0.5 as in ParticleLineStripe.
    vec3 side = m_emitter->m_halfRight * (desc.m_scaleX.getDataAtTime(m_age) * m_baseWidth);
    m_rotation.Z = m_angle.Z + desc.m_spinZ.getDataAtTime(m_age) * m_spinFactor.Z;
    side = effmath::TurnAbout(m_emitter->m_viewDir, m_rotation.Z, side);
    SetEdge(side);
    UpdateRibbonColors(desc, dtMs);
}

// Updates the live nodes in serial order, collects their edges, then lays one spline along each
// side and spreads its points over the nodes' vertices. T must be the class of all live particles,
// as the cast is unchecked; SetParticleType keeps this by releasing the old ones.
template <class T>
void IEmitter::OrderedUpdateParticles(eng::u32 dtMs)
{
    std::vector<ParticleEntry<T>> entries;
    for (IParticle* particle : m_particles)
        if (!particle->m_dead)
            entries.push_back(ParticleEntry<T>{static_cast<T*>(particle)});
    if (entries.size() < 2)
        return;
    // Neighbours in this order get joined, so the ribbon does not depend on the order of
    // m_particles.
    std::sort(entries.begin(), entries.end());
    // The box is kept relative to the emitter. With the emitter at (100, 0, 0), a particle at
    // (103, 0, 0) that does not move with it adds (3, 0, 0).
    const vec3 origin = m_particleDesc->m_moveWithEmitter ? vec3(0, 0, 0) : getAbsolutePosition();
    std::vector<T*> kept;
    std::vector<float> sideA, sideB;
    for (const ParticleEntry<T>& entry : entries) {
        T* p = entry.particle;
        p->update(dtMs);
        for (IAffector* affector : m_affectors)
            if (affector->m_enabled)
                affector->affect(p, dtMs);
        m_bbox.addInternalPoint(p->m_position - origin);
        const vec3 a = p->Vertex(0).Pos;
        // The comparison is with the last kept edge, not the last one seen: at x = 10, 10.5 and 11
        // the second node is dropped and the third stays.
        if (nearZero(a) || (!kept.empty() && nearZero(a - kept.back()->Vertex(0).Pos))) {
            p->m_dead = true;
            continue;
        }
        const vec3 b = p->Vertex(1).Pos;
        kept.push_back(p);
        sideA.insert(sideA.end(), {a.X, a.Y, a.Z});
        sideB.insert(sideB.end(), {b.X, b.Y, b.Z});
    }
    const int n = (int)kept.size();
    if (n < 3)
        return;
    // Chunks share their boundary entry, so every entry but the last owns a segment.
    const float span = (float)(PairsPerNode * n - PairsPerNode);
    // Counts pairs over all chunks, so v runs on across their borders. Three nodes give a span of
    // 10: the first segment gets 0 to 0.4, the second 0.5 to 0.9, and the last node 1.
    int written = 0;
    for (int first = 0; first < n - 1;) {
        // With a limit of 4 and eight nodes, the chunks would be 0 to 3, 3 to 6 and 6 to 7.
        const int count = std::min(ChunkEntries, n - first);
        CRNSpline a, b;
        if (!a.Create(count, &sideA[3 * first], nullptr, nullptr, -1) ||
            !b.Create(count, &sideB[3 * first], nullptr, nullptr, -1))
            return;
        for (int j = 0; j < count - 1; ++j, written += PairsPerNode) {
            T* owner = kept[first + j];
            for (int k = 0; k < PairsPerNode; ++k) {
                // The fifth pair, at t = 1, lands on the node where the next segment starts at t =
                // 0, which closes the strip between two particles.
                const float t = 0.25f * (float)k;
                const float v = (float)(written + k) / span;
                vec3 pa, pb;
                a.GetPos(t, j, pa.X, pa.Y, pa.Z);
                b.GetPos(t, j, pb.X, pb.Y, pb.Z);
                owner->UpdateMeshVertex(pa, 0, v, 2 * k);
                owner->UpdateMeshVertex(pb, 1, v, 2 * k + 1);
            }
        }
        first += count - 1;
    }
    // The last node owns no segment, so its pairs all collapse onto its own edge and cover no
    // area.
    T* last = kept.back();
    last->Vertex(0).U = 0;
    last->Vertex(0).V = 1;
    last->Vertex(1).U = 1;
    last->Vertex(1).V = 1;
    // The low bit picks the side, so even vertices copy vertex 0 and odd ones vertex 1, colour
    // included.
    for (int i = 2; i < k_ribbonVertices; ++i)
        last->Vertex(i) = last->Vertex(i & 1);
}

// The template body is in this source file, so a ribbon class used from elsewhere needs its
// instantiation here.
template void IEmitter::OrderedUpdateParticles<ParticleLineStripe>(eng::u32);
template void IEmitter::OrderedUpdateParticles<ParticleLineStripeBillboard>(eng::u32);
