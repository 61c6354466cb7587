// The factory's particle systems and forces: which node is made from an emitter or force
// record, and how its particles are drawn.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CEngNewParticleSystemSceneNode.h"
#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/collada/IMesh.h"
#include "eng/os/Printer.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMesh.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>
#include <new>

namespace eng {
namespace collada {

namespace {

// The vertex layout shared by the built-in particle meshes. CrossedPlanes copies fixed sizes that
// go with it: 12 bytes of position, 8 of texture coordinates, 12 of normal and 4 of colour.
const u32 kParticleAttributes = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) |
                                (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0);

// Two triangles per quad, six quads; read in place by the index buffer.
const u16 kCrossedPlaneIndices[36] = {0,  1,  2,  0,  2,  3,  4,  5,  6,  4,  6,  7,  8,  9,  10, 8,  10, 11,
                                      12, 13, 14, 12, 14, 15, 16, 17, 18, 16, 18, 19, 20, 21, 22, 20, 22, 23};

// Normalized when not zero, then halved.
core::vector3d<f32> Axis(const f32* a)
{
    // (0, 3, 0) becomes (0, 0.5, 0). A zero vector has no direction to normalize and stays zero.
    core::vector3d<f32> v(a[0], a[1], a[2]);
    if (v.getLengthSQ() != 0)
        v.normalize();
    return v * 0.5f;
}

// Corners of one quad: the corner values along the two axes of its plane.
struct SQuad {
    // The corners go around the edge of the quad, in the same order as the texture corners in
    // CrossedPlanes, so the index pattern 0, 1, 2, 0, 2, 3 covers it with two triangles.
    f32 Corners[4][3];
    f32 Normal[3];
};

// The rows come in pairs with the same corners and opposite normals. A vertex holds only one
// normal, so the two sides of a plane cannot share vertices.
const SQuad kCrossedPlanes[6] = {
    {{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}, {0, 0, 1}},
    {{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}, {0, 0, -1}},
    {{{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}}, {0, 1, 0}},
    {{{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}}, {0, -1, 0}},
    {{{0, -0.5f, -0.5f}, {0, -0.5f, 0.5f}, {0, 0.5f, 0.5f}, {0, 0.5f, -0.5f}}, {1, 0, 0}},
    {{{0, -0.5f, -0.5f}, {0, -0.5f, 0.5f}, {0, 0.5f, 0.5f}, {0, 0.5f, -0.5f}}, {-1, 0, 0}},
};

void Put(u8* at, const void* value, std::size_t size)
{
    std::memcpy(at, value, size);
}

// Three crossed quads seen from both sides: 24 vertices, 36 indices. Every quad has texture
// coordinates 0 to 1 and is white.
boost::intrusive_ptr<scene::CMeshBuffer> CrossedPlanes(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(1, kParticleAttributes);
    // Created empty, because the size depends on the stride that setupStreams works out below.
    boost::intrusive_ptr<video::IBuffer> vertices =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    boost::intrusive_ptr<video::IBuffer> indices = driver->createBuffer(
        video::EBT_INDEX, video::EBU_MEMORY, sizeof(kCrossedPlaneIndices), const_cast<u16*>(kCrossedPlaneIndices),
        false);
    if (!streams || !vertices || !indices)
        return nullptr;
    const u16 stride = streams->setupStreams(vertices, kParticleAttributes);
    streams->setVertexCount(24);
    // Value-initialized, so bytes of the stride that no attribute covers are zero.
    u8* memory = new (std::nothrow) u8[24u * stride]();
    if (!memory)
        return nullptr;
    // The buffer takes over the block here, yet the loop below goes on writing through memory, so
    // it relies on the buffer keeping this very block.
    vertices->reset(24u * stride, memory, true);
    const video::SVertexStream* pos = streams->getStream(video::EVA_POSITION);
    const video::SVertexStream* tex = streams->getStream(video::EVA_TEXCOORD0);
    const video::SVertexStream* normal = streams->getStream(video::EVA_NORMAL);
    const video::SVertexStream* colour = streams->getStream(video::EVA_COLOR0);
    static const f32 kTex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const u32 white = 0xFFFFFFFFu;
    for (u32 q = 0; q < 6; ++q) {
        for (u32 c = 0; c < 4; ++c) {
            // Quad 2, corner 1 is vertex 9, which matches the third group of indices, 8 to 11.
            u8* v = memory + (std::size_t)(4 * q + c) * stride;
            Put(v + pos->Offset, kCrossedPlanes[q].Corners[c], 12);
            Put(v + tex->Offset, kTex[c], 8);
            Put(v + normal->Offset, kCrossedPlanes[q].Normal, 12);
            Put(v + colour->Offset, &white, 4);
        }
    }
    // The false takes over the reference the new object starts with instead of adding a second
    // one, which would never be released.
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(), false);
    buffer->VertexStreams = streams;
    video::CPrimitiveStream& p = buffer->PrimitiveStream;
    p.IndexBuffer = indices;
    p.IndexOffset = 0;
    p.ElementCount = 36;
    p.VertexStart = 0;
    // One past the last vertex; the highest index is 23.
    p.VertexEnd = 24;
    p.IndexType = video::EIT_16BIT;
    p.PrimitiveType = video::EPT_TRIANGLES;
    return buffer;
}

// Particles drawn as instances of the mesh.
void UseMesh(IParticleSystemSceneNode* node, video::IVideoDriver* driver,
             const boost::intrusive_ptr<scene::CMeshBuffer>& mesh)
{
    // Covers a target without geometry as well as a mesh that could not be built. The node then
    // remains without an initialized particle system, but its creator still returns it.
    if (!mesh) {
        os::Printer::log("particle system: no particle mesh", node->getName(), ELL_ERROR);
        return;
    }
    // Billboard nodes pass true here; nodes with a mesh pass false and are given their template by
    // the call that follows.
    node->initParticleSystem(driver, false);
    node->setParticleMesh(mesh);
}

// Buffer 0 of the geometry the emitter's target instance ("#" and the id) names.
boost::intrusive_ptr<scene::CMeshBuffer> GeometryBuffer(CColladaDatabase* database, video::IVideoDriver* driver,
                                                        const SInstance* target)
{
    // A shorter Url has no id after the leading "#". For "#rock" the geometry looked up is "rock".
    if (!database || !target || target->Url.size() < 2)
        return nullptr;
    boost::intrusive_ptr<IMesh> mesh = database->constructGeometry(driver, target->Url.c_str() + 1);
    return mesh ? mesh->getMeshBuffer(0) : nullptr;
}

// Sets the fixed axes of billboards from the shape record. With no orientation flags, or an
// unknown mode, the axes keep the values they had.
void OrientClassicBillboards(SParticleAxes& axes, const SEmitterShape& shape)
{
    if (shape.OrientationFlags == 0)
        return;
    switch (shape.OrientationMode) {
    // The particle's velocity takes the place of a given axis, so no vector is read from the
    // record.
    case 3:
        axes.AlignToVelocity = true;
        axes.FixedRightAxis = false;
        axes.FixedUpAxis = true;
        break;
    case 2:
        axes.UpAxis = Axis(shape.AxisB);
        axes.FixedUpAxis = true;
        break;
    case 1:
        // The two bits work on their own: flags 6 fix both axes, flags 2 only the right one, and
        // flags 1 neither.
        if (shape.OrientationFlags & 2) {
            axes.RightAxis = Axis(shape.AxisA);
            axes.FixedRightAxis = true;
        }
        if (shape.OrientationFlags & 4) {
            axes.UpAxis = Axis(shape.AxisB);
            axes.FixedUpAxis = true;
        }
        break;
    default:
        break;
    }
}

// The counterpart of OrientClassicBillboards for the other emitter record, which numbers its modes
// differently: following the velocity is 0 here and 3 there. It is a template because the axis
// members are set on the particle system itself.
template <class Axes>
void OrientNewBillboards(Axes& axes, const SGNPSBillboardRender& render)
{
    if (!render.OrientationOn)
        return;
    switch (render.Mode) {
    case 2:
        // Each axis has its own flag in this mode; one that is not given leaves its side free to
        // keep its earlier setting.
        if (render.AxisAGiven) {
            axes.RightAxis = Axis(render.AxisA);
            axes.FixedRightAxis = true;
        }
        if (render.AxisBGiven) {
            axes.UpAxis = Axis(render.AxisB);
            axes.FixedUpAxis = true;
        }
        // Only this mode decides the space of the axes; the other modes leave that setting alone.
        axes.AxesInLocalSpace = render.Flag != 0;
        break;
    case 1:
        axes.UpAxis = Axis(render.AxisB);
        axes.FixedUpAxis = true;
        break;
    case 0:
        axes.AlignToVelocity = true;
        axes.FixedRightAxis = false;
        axes.FixedUpAxis = true;
        break;
    default:
        break;
    }
}

} // namespace

// Makes the node first and then chooses how its particles are drawn. Only a null emitter gives
// null: when no drawing can be set up, the node is returned all the same, so a caller cannot take
// a non-null result as proof of a drawable system.
IParticleSystemSceneNode* CColladaFactory::createParticleSystem(CColladaDatabase* database,
                                                                video::IVideoDriver* driver, SEmitter* emitter,
                                                                const std::vector<std::string>& strings,
                                                                CRootSceneNode* root)
{
    if (!emitter)
        return nullptr;
    auto* node = new CParticleSystemSceneNode(database, emitter, strings, root);
    // Kind 2 draws the geometry the emitter points at and needs no shape record, so it is handled
    // before the test for one.
    if (emitter->Kind == 2) {
        UseMesh(node, driver, GeometryBuffer(database, driver, emitter->target()));
        return node;
    }
    if (emitter->Kind != 0 || !driver || !emitter->Shape)
        return node;
    switch (emitter->Shape->Shape) {
    case 1:
        // If no cube is made the node simply gets no mesh; UseMesh logs only when the cube exists
        // but its first buffer does not.
        if (boost::intrusive_ptr<scene::CMesh> cube = scene::createCubeMesh(kParticleAttributes, driver, 1.0f))
            UseMesh(node, driver, cube->getMeshBuffer(0));
        break;
    case 7:
        if (boost::intrusive_ptr<scene::CMesh> sphere =
                scene::createSphereMesh(kParticleAttributes, driver, 1.0f, 15, 15))
            UseMesh(node, driver, sphere->getMeshBuffer(0));
        break;
    case 2:
        UseMesh(node, driver, CrossedPlanes(driver));
        break;
    case 3:
    case 4:
        // Orientation follows initialization, so the values from the record are the last ones
        // written to the axes.
        node->initParticleSystem(driver, true);
        OrientClassicBillboards(node->getAxes(), *emitter->Shape);
        break;
    default:
        break;
    }
    return node;
}

// The same scheme for the other emitter record: RenderKind 0 draws billboards, 1 draws the
// target's geometry, and other values return the node with no drawing set up. Billboards without a
// Billboard record keep their default axes.
IParticleSystemSceneNode* CColladaFactory::createEngNewParticleSystem(CColladaDatabase* database,
                                                                      video::IVideoDriver* driver,
                                                                      SGNPSEmitter* emitter,
                                                                      const std::vector<std::string>& strings,
                                                                      CRootSceneNode* root)
{
    if (!emitter)
        return nullptr;
    auto* node = new CEngNewParticleSystemSceneNode(database, emitter, strings, root);
    if (emitter->RenderKind == 0) {
        node->initParticleSystem(driver, true);
        if (emitter->Billboard)
            OrientNewBillboards(*node->getParticleSystem(), *emitter->Billboard);
    } else if (emitter->RenderKind == 1) {
        UseMesh(node, driver, GeometryBuffer(database, driver, emitter->target()));
    }
    return node;
}

// A missing record gives no node, here and in the two functions below, so callers have to expect
// null.
scene::ISceneNode* CColladaFactory::createParticleSystemGravityForce(CColladaDatabase* database, SForce* force)
{
    return force ? new particle_system::CGravityForceSceneNode(database, force) : nullptr;
}

scene::ISceneNode* CColladaFactory::createParticleSystemWindForce(CColladaDatabase* database, SForce* force)
{
    return force ? new particle_system::CWindForceSceneNode(database, force) : nullptr;
}

scene::ISceneNode* CColladaFactory::createParticleSystemDeflectorForce(CColladaDatabase* database, SForce* force)
{
    return force ? new particle_system::CDeflectorForceSceneNode(database, force) : nullptr;
}

} // namespace collada
} // namespace eng
