// The emitter's particles and the one mesh buffer they are drawn with.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"

using eng::core::CMatrix4;

namespace {

// Each particle owns one block of vertices, found by its index in m_particles, and adds room for
// one block of indices.
constexpr int QuadVertices = 4, QuadIndices = 6;
constexpr int RibbonVertices = 10, RibbonIndices = 24;
// Eight triangles over five vertex pairs.
constexpr eng::u16 RibbonTable[RibbonIndices] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5,
                                                 4, 6, 5, 5, 6, 7, 6, 8, 7, 7, 8, 9};
// The two triangles share the edge between corners 1 and 2 and run the same way round, so both
// face the same side.
constexpr eng::u16 QuadTable[QuadIndices] = {0, 2, 1, 1, 2, 3};
// Position, one texture coordinate set and colour 0.
constexpr eng::u32 EffVertexAttributes = 0x40000;

} // namespace

// The size must not change while particles exist: block positions are worked out again from index
// times block size, and a new size would point particles into each other's vertices.
int IEmitter::BlockVertices() const
{
    return m_particleDesc->m_isLineStripe ? RibbonVertices : QuadVertices;
}

int IEmitter::BlockIndices() const
{
    return m_particleDesc->m_isLineStripe ? RibbonIndices : QuadIndices;
}

// Gives back a freshly initialised particle, or null when the emitter is full or the description
// supplies none. The shape methods then fill in its position and speed. Whoever sets m_bursting
// has to see that the mesh buffer is built afterwards.
IParticle* IEmitter::emit()
{
    IParticle* particle = GetIdleParticle();
    if (!particle)
        return nullptr;
    particle->init(*m_particleDesc);
    // A burst builds the mesh buffer once, after its last particle.
    if (!m_bursting)
        RecreateMeshBuffer();
    return particle;
}

// Reuses a dead particle if there is one, searching at most one full round from where the last
// search stopped, and otherwise grows the pool by one. A reused particle keeps its vertex block,
// so the arrays and the mesh buffer stay as they are.
IParticle* IEmitter::GetIdleParticle()
{
    const int count = (int)m_particles.size();
    if (count > 0 && !m_allAliveInBurst) {
        // The pool may have been emptied and refilled since the last search, leaving the cursor
        // past its end.
        if (m_idleCursor >= count)
            m_idleCursor = 0;
        for (int looked = 0; looked < count; ++looked) {
            IParticle* particle = m_particles[m_idleCursor];
            if (particle->m_dead)
                return particle;
            m_idleCursor = (m_idleCursor + 1) % count;
        }
        // No particle dies within a burst: its later particles need not look again.
        m_allAliveInBurst = m_bursting;
    }
    if (count >= k_maxEmitterParticles)
        return nullptr;
    IParticle* particle = m_particleDesc->GetParticle();
    if (!particle)
        return nullptr;
    m_particles.push_back(particle);
    // Kept only to be compared after the resize: a different address means that every stored
    // m_firstVertex points into freed memory. Without a move only the new particle needs its
    // pointer, so the third quad starts at vertex (3 - 1) * 4 = 8.
    const EffVertex* before = m_vertices.data();
    m_vertices.resize(m_vertices.size() + BlockVertices(), EffVertex{});
    m_indices.resize(m_indices.size() + BlockIndices(), 0);
    // The others' blocks moved only when the vertices were reallocated.
    if (m_vertices.data() != before)
        RefreshVertexPointers();
    else
        particle->m_firstVertex = &m_vertices[(m_particles.size() - 1) * BlockVertices()];
    // The mesh was built for the old array addresses and sizes, so it is dropped here and
    // RecreateMeshBuffer builds one that fits.
    m_meshBuffer = nullptr;
    return particle;
}

void IEmitter::RefreshVertexPointers()
{
    const int block = BlockVertices();
    for (std::size_t i = 0; i < m_particles.size(); ++i)
        m_particles[i]->m_firstVertex = &m_vertices[i * block];
}

// Particles are owned by the emitter and deleted here. The mesh buffer goes with the arrays it was
// created from, and m_lastEmitted is reset because it could point at a deleted particle.
void IEmitter::releaseAllParticles()
{
    for (IParticle* particle : m_particles)
        delete particle;
    m_particles.clear();
    m_vertices.clear();
    m_indices.clear();
    m_meshBuffer = nullptr;
    m_lastEmitted = nullptr;
    m_idleCursor = 0;
}

// Does nothing while a mesh exists, so a change of array size has to clear m_meshBuffer first.
// Without a library, a driver or any of the buffers it leaves the mesh null, and a later call can
// try again.
void IEmitter::RecreateMeshBuffer()
{
    if (m_meshBuffer || m_vertices.empty())
        return;
    EffInstance* lib = EffInstance::Get();
    eng::video::IVideoDriver* driver = lib ? lib->GetVideoDriver() : nullptr;
    if (!driver)
        return;
    const eng::u32 vertexBytes = (eng::u32)(m_vertices.size() * sizeof(EffVertex));
    boost::intrusive_ptr<eng::video::CVertexStreams> streams = eng::video::CVertexStreams::allocate(1, EffVertexAttributes);
    boost::intrusive_ptr<eng::video::IBuffer> vertices =
        driver->createBuffer(eng::video::EBT_VERTEX, eng::video::EBU_MEMORY, vertexBytes, m_vertices.data(), false);
    // Indices are 16 bits wide, hence two bytes for each entry.
    boost::intrusive_ptr<eng::video::IBuffer> indices = driver->createBuffer(
        eng::video::EBT_INDEX, eng::video::EBU_STATIC, (eng::u32)(m_indices.size() * 2), m_indices.data(), false);
    if (!streams || !vertices || !indices)
        return;
    streams->setupStreams(vertices, 0xFFFFFFFF);
    streams->setVertexCount(vertexBytes / sizeof(EffVertex));
    boost::intrusive_ptr<eng::scene::CMeshBuffer> mesh(new eng::scene::CMeshBuffer(), false);
    mesh->VertexStreams = streams;
    eng::video::CPrimitiveStream& primitives = mesh->PrimitiveStream;
    primitives.IndexBuffer = indices;
    primitives.IndexOffset = 0;
    primitives.ElementCount = (eng::u32)m_indices.size();
    primitives.VertexStart = 0;
    primitives.VertexEnd = streams->getVertexCount();
    primitives.IndexType = eng::video::EIT_16BIT;
    primitives.PrimitiveType = eng::video::EPT_TRIANGLES;
    // Assigned last, so a non-null mesh always has its streams and index buffer.
    m_meshBuffer = mesh;
}

// Packs the indices of the living particles at the front of m_indices, while vertices stay in
// their blocks. With quads 0 and 2 alive and 1 dead, the second group starts from base 8 and reads
// 8, 10, 9, 9, 10, 11, and 12 indices are drawn. Entries after that are left over from earlier
// calls and lie beyond ElementCount.
void IEmitter::UpdateMeshBuffer()
{
    if (m_particles.empty() || !m_meshBuffer)
        return;
    const eng::u16* table = m_particleDesc->m_isLineStripe ? RibbonTable : QuadTable;
    const int blockIndices = BlockIndices();
    const int blockVertices = BlockVertices();
    std::size_t written = 0;
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        if (m_particles[i]->m_dead)
            continue;
        const eng::u16 base = (eng::u16)(i * blockVertices);
        for (int k = 0; k < blockIndices; ++k)
            m_indices[written++] = (eng::u16)(base + table[k]);
    }
    eng::video::IBuffer* vertexBuffer = m_meshBuffer->VertexStreams->begin()->Buffer.get();
    // Buffers made by RecreateMeshBuffer have memory usage and skip this; only another usage needs
    // the dirty mark.
    if (vertexBuffer && vertexBuffer->getUsage() != eng::video::EBU_MEMORY)
        vertexBuffer->setFlags((eng::u8)(vertexBuffer->getFlags() | eng::video::IBuffer::EF_DIRTY));
    eng::video::CPrimitiveStream& primitives = m_meshBuffer->PrimitiveStream;
    primitives.ElementCount = (eng::u32)written;
    primitives.VertexStart = 0;
    // The range covers all blocks, dead ones too, because a living particle can sit in the last
    // block.
    primitives.VertexEnd = (eng::u32)m_vertices.size();
    m_meshBuffer->VertexStreams->setVertexCount((eng::u32)m_vertices.size());
    if (primitives.IndexBuffer)
        primitives.IndexBuffer->setFlags((eng::u8)(primitives.IndexBuffer->getFlags() | eng::video::IBuffer::EF_DIRTY));
}

// Emitters are queued for the transparent pass. A hidden or culled one is not queued and returns
// false.
bool IEmitter::onRegisterSceneNode()
{
    eng::scene::CSceneManager* scene = getSceneManager();
    if (!scene || !isVisible() || m_culled)
        return false;
    scene->registerNodeForRendering(this, nullptr, nullptr, eng::scene::RENDER_PASS_TRANSPARENT, nullptr,
                                    eng::scene::NODE_RENDERING_LAYER);
    return true;
}

// Supplies at draw time what FinishShape did not apply at birth. With both flags set the particles
// are in emitter space and need the full matrix; with neither they are already in world space and
// get the identity.
CMatrix4<float> IEmitter::ParticleWorld() const
{
    const bool move = m_particleDesc->m_moveWithEmitter;
    const bool turn = m_particleDesc->m_rotateWithEmitter;
    const CMatrix4<float>& w = getAbsoluteTransformation();
    if (move && turn)
        return w;
    // Only the translation is passed on, because FinishShape has already applied the emitter's
    // rotation to the start and velocity.
    if (move) {
        CMatrix4<float> t;
        t.setTranslation(w.getTranslation());
        return t;
    }
    if (!turn)
        return CMatrix4<float>();
    // World positions turned about the emitter: T(+p) x W' x T(-p).
    const eng::core::vector3d<float> p = getAbsolutePosition();
    // Read from right to left: move the emitter to the origin, turn, move back. With the emitter
    // at (10, 0, 0) and a quarter turn taking +X to +Y, a particle at (12, 0, 0) is drawn at (10,
    // 2, 0), and one at the emitter itself stays put.
    CMatrix4<float> rotation = w;
    rotation.setTranslation(eng::core::vector3d<float>(0, 0, 0));
    CMatrix4<float> to, back;
    to.setTranslation(p);
    back.setTranslation(-p);
    return to * rotation * back;
}

void IEmitter::render(void*)
{
    eng::scene::CSceneManager* scene = getSceneManager();
    if (!scene || m_culled || !isVisible() || m_type == 5)
        return;
    eng::video::IVideoDriver* driver = scene->getVideoDriver();
    if (!driver)
        return;
    const boost::intrusive_ptr<eng::video::CMaterial>& material = m_particleDesc->m_material;
    driver->setMaterial(material, material ? material->getTechnique() : (eng::u8)0xFF, nullptr);
    // A line stripe with fewer than three particles in its pool, dead ones included, is not drawn;
    // the debug box below still is.
    if (!(m_particleDesc->m_isLineStripe && m_particles.size() < 3)) {
        driver->setTransform(eng::video::ETS_WORLD, ParticleWorld());
        if (m_meshBuffer)
            driver->drawMeshBuffer(m_meshBuffer);
        EffInstance::EmitterRendered();
    }
    EffInstance* lib = EffInstance::Get();
    if (EffInstance::s_drawDebugBoxes && lib) {
        boost::intrusive_ptr<eng::video::CMaterial> debug = lib->GetMaterial(-1);
        if (debug && debug->getMaterialRenderer()) {
            const eng::u16 colour = debug->getMaterialRenderer()->getParameterID(eng::video::ESPT_COLOR, 0);
            // 0xFFFF means the renderer has no such parameter, so there is nothing to set.
            if (colour != 0xFFFF)
                debug->setParameter(colour, 0, eng::video::SColor(0, 255, 0, 255));
        }
        driver->setMaterial(debug, 0xFF, nullptr);
        driver->draw3DBox(getTransformedBoundingBox(), eng::video::SColor(0xFFFFFFFF));
    }
}
