/*
 * Keeps a pool of shadow volumes, one for each light and mesh buffer in use, and draws them under
 * the parent's transformation. updateShadowVolumes goes through the lights, castFromLight brings
 * each into mesh space, createShadowVolume fills an entry from takeEntry, and updateDriverObjects
 * hands the result to the driver. Entries are taken in the order of lights and buffers, so their
 * arrays and driver buffers can be reused; only the first ShadowVolumesUsed count. render draws
 * what the last update left, so an update must come first.
 */
#include "eng/scene/CShadowVolumeSceneNode.h"

#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/IMesh.h"
#include "eng/scene/MeshBufferReading.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng {
namespace scene {

namespace {

// Two volume slots per mesh vertex must fit 16-bit indices.
constexpr u32 MaxShadowVertices = 32768;

} // namespace

// The vertices start zeroed, and one index is kept even for an empty mesh. The vertex range starts
// inverted, so the first widenRange sets both ends.
void CShadowVolumeSceneNode::SShadowVolume::allocate(u32 vertexCapacity, u32 indexCapacity)
{
    Vertices.reset(new core::vector3df[vertexCapacity]());
    Indices.reset(new u16[indexCapacity ? indexCapacity : 1]);
    VertexCapacity = vertexCapacity;
    IndexCapacity = indexCapacity;
    IndexCount = 0;
    MinIndex = 0xFFFF;
    IndexEnd = 0;
}

// Covers slot i and its projection i + 1, with an end one past them: slot 4 gives an end of 6. The
// sum is made in 32 bits, as 65534 + 2 does not fit 16. Reused entries keep their old range, so it
// only grows until the next allocate.
void CShadowVolumeSceneNode::SShadowVolume::widenRange(u16 i)
{
    MinIndex = std::min(MinIndex, i);
    IndexEnd = std::max(IndexEnd, (u32)i + 2);
}

// The type is a set of bits read through three masks: 0x08 hits all of them and means static
// geometry, depth-fail and silhouette; 0x10 hits none. Dirty reads StaticGeometry, so the header
// must declare StaticGeometry first.
CShadowVolumeSceneNode::CShadowVolumeSceneNode(video::IVideoDriver* driver,
                                               const boost::intrusive_ptr<const IMesh>& shadowMesh, int id,
                                               E_SHADOW_VOLUME_TYPE type, float infinity)
    : IShadowVolumeSceneNode(id), Driver(driver), ShadowMesh(shadowMesh), EdgeCapacity(0), ShadowVolumesUsed(0),
      Box(-1, -1, -1, 1, 1, 1), Infinity(infinity), StaticGeometry((type & 0x0F) != 0), Dirty(StaticGeometry),
      UseZFailMethod((type & 0xAA) != 0), UseSilhouette((type & 0xCC) != 0), CapBias(0.5f)
{
    // The volumes can stretch far past the mesh, so culling by a box could drop a shadow still in
    // view.
    setAutomaticCulling(CULLING_OFF);
    setupMaterials(driver);
}

CShadowVolumeSceneNode::~CShadowVolumeSceneNode() { unSetupMaterials(); }

void CShadowVolumeSceneNode::setShadowMesh(const boost::intrusive_ptr<const IMesh>& mesh)
{
    ShadowMesh = mesh;
    // Makes the next update copy positions and redo silhouettes even for static geometry.
    Dirty = true;
}

bool CShadowVolumeSceneNode::onRegisterSceneNode()
{
    if (!SceneManager)
        return true;
    // The numbers 1 and 2 come back as pass in render and choose the technique there; with
    // SinglePass only the first is registered.
    SceneManager->registerNodeForRendering(this, nullptr, (void*)1, RENDER_PASS_SHADOW_VOLUME, nullptr,
                                           NODE_RENDERING_LAYER);
    if (!SinglePass)
        SceneManager->registerNodeForRendering(this, nullptr, (void*)2, RENDER_PASS_SHADOW_VOLUME, nullptr,
                                               NODE_RENDERING_LAYER);
    return true;
}

void CShadowVolumeSceneNode::render(void* pass)
{
    if (!ShadowVolumesUsed || !Driver || !Material)
        return;
    Driver->setTransform(video::ETS_WORLD, Parent ? Parent->getAbsoluteTransformation() : core::CMatrix4<f32>());
    const u8* techniques = UseZFailMethod ? TechniqueZFail : TechniqueZPass;
    const std::uintptr_t which = (std::uintptr_t)pass;
    if (which == 1 || which == 2)
        Material->setTechnique(techniques[which - 1]);
    Driver->setMaterial(Material, Material->getTechnique(), nullptr);
    for (u32 i = 0; i < ShadowVolumesUsed; ++i)
        Driver->draw(ShadowVolumes[i]->VertexStreams, ShadowVolumes[i]->Primitives, nullptr);
}

void CShadowVolumeSceneNode::updateShadowVolumes()
{
    // Only the count is reset; the entries keep their arrays and buffers for reuse.
    ShadowVolumesUsed = 0;
    if (!ShadowMesh || !Parent)
        return;
    const core::CMatrix4<f32>& world = Parent->getAbsoluteTransformation();
    core::CMatrix4<f32> toObject = world;
    if (!world.getDefinitelyIdentityMatrix() && !world.getInverse(toObject))
        toObject = world;
    const core::vector3df casterPosition = world.getTranslation();
    // Lights set on the node replace the driver's dynamic lights instead of adding to them.
    if (!Lights.empty()) {
        for (const boost::intrusive_ptr<video::CLight>& light : Lights)
            castFromLight(*light, toObject, casterPosition);
    } else if (Driver) {
        for (u16 i = 0; i < Driver->getDynamicLightCount(); ++i)
            if (const boost::intrusive_ptr<video::CLight>& light = Driver->getDynamicLight(i))
                castFromLight(*light, toObject, casterPosition);
    }
    // Cleared only after the loops, since every light and buffer of this update must still see the
    // flag.
    Dirty = false;
}

void CShadowVolumeSceneNode::castFromLight(const video::CLight& light, const core::CMatrix4<f32>& toObject,
                                           const core::vector3df& casterPosition)
{
    const video::E_LIGHT_TYPE type = (video::E_LIGHT_TYPE)light.Type;
    const core::CMatrix4<f32>& transformation = light.getTransformation();
    core::vector3df towards;
    if (type == video::ELT_DIRECTIONAL) {
        // towards must point at the light, so the light's own direction is brought into mesh space
        // and then negated.
        toObject.rotateVect(towards, core::vector3df(transformation[8], transformation[9], transformation[10]));
        towards = -towards;
    } else if (type == video::ELT_POINT || type == video::ELT_SPOT) {
        // Distances are compared squared, which saves a root: a radius of 10 reaches 20 units, so
        // the limit is 400.
        const core::vector3df position = transformation.getTranslation();
        // A light reaches twice its radius.
        if (!light.CastShadows ||
            position.getDistanceFromSQ(casterPosition) > 4 * light.Radius * light.Radius)
            return;
        toObject.transformVect(towards, position);
    } else {
        return;
    }
    // A zero vector gives no direction to cast along, and createSilhouetteVolume uses zero to mark
    // a silhouette not yet made.
    if (towards == core::vector3df(0, 0, 0))
        return;
    for (u32 i = 0; i < ShadowMesh->getMeshBufferCount(); ++i)
        if (const boost::intrusive_ptr<CMeshBuffer> buffer = ShadowMesh->getMeshBuffer(i))
            createShadowVolume(buffer, towards, type);
}

CShadowVolumeSceneNode::SShadowVolume* CShadowVolumeSceneNode::takeEntry(u32 vertexCount, u32 triangleCount,
                                                                         bool& isNew)
{
    // Two slots per vertex, itself and its projection. A lit triangle takes at most 24 indices, 6
    // for its two caps and 6 for each of three sides, so 50 triangles reserve 1200.
    const u32 vertexCapacity = 2 * vertexCount, indexCapacity = 24 * triangleCount;
    isNew = false;
    SShadowVolume* volume;
    if (ShadowVolumesUsed < ShadowVolumes.size()) {
        volume = ShadowVolumes[ShadowVolumesUsed].get();
        // An entry is reallocated when either array is too small; isNew then tells the caller to
        // fill the positions and create the driver buffers again.
        isNew = volume->VertexCapacity < vertexCapacity || volume->IndexCapacity < indexCapacity;
    } else {
        ShadowVolumes.emplace_back(new SShadowVolume());
        volume = ShadowVolumes.back().get();
        isNew = true;
    }
    if (isNew)
        volume->allocate(vertexCapacity, indexCapacity);
    else
        volume->IndexCount = 0;
    ++ShadowVolumesUsed;
    return volume;
}

void CShadowVolumeSceneNode::createShadowVolume(const boost::intrusive_ptr<CMeshBuffer>& meshBuffer,
                                                const core::vector3df& light, video::E_LIGHT_TYPE type)
{
    SMeshPositionReader positions(*meshBuffer);
    SMeshIndexReader indices(meshBuffer->PrimitiveStream);
    const u32 vertexCount = positions.getVertexCount();
    // Checked before takeEntry, so a rejected buffer uses up no entry.
    if (!positions.valid() || !indices.valid() || vertexCount > MaxShadowVertices ||
        !indices.inRange(vertexCount)) {
        os::Printer::log("shadow volume: a mesh buffer over 32768 vertices or without readable positions and "
                         "16-bit indices casts no shadow",
                         ELL_ERROR);
        return;
    }
    // Leftover indices are dropped: 100 make 33 triangles.
    const u32 triangles = indices.getCount() / 3;
    bool isNew;
    SShadowVolume& volume = *takeEntry(vertexCount, triangles, isNew);
    // Depth-fail caps move the vertices in place, so they are copied afresh for every build.
    if (!StaticGeometry || isNew || Dirty || UseZFailMethod)
        for (u32 i = 0; i < vertexCount; ++i)
            volume.Vertices[2 * i] = positions[i];
    if (UseSilhouette) {
        createSilhouetteVolume(meshBuffer, light, type, volume);
    } else {
        std::unique_ptr<u16[]> corners(new u16[3 * triangles + 1]);
        for (u32 i = 0; i < 3 * triangles; ++i)
            corners[i] = indices[i];
        createFacingTriangleVolume(corners.get(), triangles, light, type, volume);
    }
    updateDriverObjects(volume, isNew);
}

// Without a driver the volume still exists in memory, which is enough for save.
void CShadowVolumeSceneNode::updateDriverObjects(SShadowVolume& volume, bool isNew)
{
    if (!Driver)
        return;
    if (isNew) {
        const u32 mask = 1u << video::EVA_POSITION;
        volume.VertexStreams = video::CVertexStreams::allocate(mask);
        volume.VertexBuffer = Driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY,
                                                   volume.VertexCapacity * sizeof(core::vector3df),
                                                   volume.Vertices.get(), false);
        volume.IndexBuffer = Driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, volume.IndexCapacity * 2,
                                                  volume.Indices.get(), false);
        if (volume.VertexStreams)
            volume.VertexStreams->setupStreams(volume.VertexBuffer, mask);
        volume.Primitives.IndexBuffer = volume.IndexBuffer;
        volume.Primitives.IndexOffset = 0;
        volume.Primitives.IndexType = video::EIT_16BIT;
        volume.Primitives.PrimitiveType = video::EPT_TRIANGLES;
    } else {
        // The builders have already rewritten the arrays these buffers were created with; the flag
        // is added to those already set and marks the content as changed.
        for (video::IBuffer* b : {volume.VertexBuffer.get(), volume.IndexBuffer.get()})
            if (b)
                b->setFlags(b->getFlags() | video::IBuffer::EF_DIRTY);
    }
    if (volume.VertexStreams)
        volume.VertexStreams->setVertexCount(volume.VertexCapacity);
    // Only the filled part is drawn, though the buffers span the full capacity.
    volume.Primitives.ElementCount = volume.IndexCount;
    volume.Primitives.VertexStart = volume.MinIndex;
    volume.Primitives.VertexEnd = volume.IndexEnd;
}

} // namespace scene
} // namespace eng
