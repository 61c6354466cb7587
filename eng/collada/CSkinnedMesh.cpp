/*
 * Deforms a source mesh by the bones of a skin, buffer by buffer, with the technique that suits
 * the buffer's material. The four techniques are built on the same skin and share Cache, whose
 * DirtyFlags tell them what has to be computed again. Before a buffer is skinned or prepared,
 * refresh chooses its technique and initialises it if the material's render technique has changed.
 * SeenTechnique records the last choice and InitialisedTechnique the last initialisation, so a
 * choice made by a const query is still initialised later.
 */
#include "eng/collada/CSkinnedMesh.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/MappedStream.h"
#include "eng/os/Printer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

// A controller without a skin leaves the techniques null and Buffers empty. If only the source is
// missing, the techniques exist but there are still no buffers, so the per-buffer methods return
// early.
CSkinnedMesh::CSkinnedMesh(const CColladaDatabase& db, video::IVideoDriver* driver, SController& controller,
                           CRootSceneNode* root)
    : Skin(controller.Skin.get()), Box(-1, -1, -1, 1, 1, 1)
{
    Name = controller.Id;
    if (!Skin)
        return;
    instanciateMesh(db, driver, root);
    TextureTechnique = std::make_unique<detail::CColladaHardwareTextureSkinTechnique>(*Skin, Cache);
    MatrixTechnique = std::make_unique<detail::CColladaHardwareMatrixSkinTechnique>(*Skin, Cache);
    QuatTechnique = std::make_unique<detail::CColladaHardwareQuatSkinTechnique>(*Skin, Cache);
    SoftwareTechnique = std::make_unique<detail::CColladaSoftwareSkinTechnique>(*Skin, Cache);
}

// Runs while TextureTechnique still exists, since members are destroyed after this body. It is
// null for a mesh built without a skin, and a null driver is passed then.
CSkinnedMesh::~CSkinnedMesh()
{
    // The bone texture is this mesh's alone: do not leave it in the texture manager.
    video::releaseTexture(TextureTechnique ? TextureTechnique->getDriver() : nullptr, Cache.BoneTexture);
}

// Turns a local reference such as "#body" into the id "body" and looks for a geometry first, then
// for a controller, which lets one skin deform the result of another controller.
void CSkinnedMesh::instanciateMesh(const CColladaDatabase& db, video::IVideoDriver* driver, CRootSceneNode* root)
{
    const std::string id = !Skin->Source.empty() && Skin->Source[0] == '#' ? Skin->Source.substr(1) : Skin->Source;
    Source = db.constructGeometry(driver, id.c_str());
    if (!Source)
        Source = db.constructController(driver, id.c_str(), root);
    if (!Source) {
        os::Printer::logf(ELL_ERROR, "skin %s: source %s is neither a geometry nor a controller", Name.c_str(),
                          Skin->Source.c_str());
        return;
    }
    Box = Source->getBoundingBox();
    // One entry for each source buffer, with the same index. Buffers is therefore non-empty only
    // when Source is set, which setMaterial relies on.
    Buffers.resize(Source->getMeshBufferCount());
}

boost::intrusive_ptr<scene::CMeshBuffer> CSkinnedMesh::getMeshBuffer(u32 i) const
{
    return i < Buffers.size() ? Buffers[i].OutputBuffer : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CSkinnedMesh::getMaterial(u32 i) const
{
    return i < Buffers.size() ? Buffers[i].Material : nullptr;
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap> CSkinnedMesh::getMaterialVertexAttributeMap(u32 i) const
{
    return i < Buffers.size() ? Buffers[i].AttributeMap : nullptr;
}

void CSkinnedMesh::setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                               const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (i >= Buffers.size())
        return;
    Buffers[i].Material = material;
    Buffers[i].AttributeMap = map;
    // 255 stands for no technique yet, so the next refresh chooses and initialises again even if
    // the new material uses the same technique number. With technique 2, chooseTechnique sets
    // SeenTechnique to 2, which differs from 255, and initTechnique then brings
    // InitialisedTechnique to 2.
    Buffers[i].SeenTechnique = 255;
    Buffers[i].InitialisedTechnique = 255;
    Source->setMaterial(i, material, map);
}

// The texture technique computes the box for the whole mesh, whichever techniques the buffers use.
// The reference returned is to the cached Box, so a later call can change what it shows.
const core::aabbox3d<f32>& CSkinnedMesh::getBoundingBox() const
{
    if ((Cache.DirtyFlags & SSkinCache::ED_BOUNDING_BOX) && TextureTechnique)
        Box = TextureTechnique->computeBoundingBox();
    return Box;
}

void CSkinnedMesh::attach(scene::ISceneNode* node)
{
    AttachedNode = node;
    if (!Skin)
        return;
    for (detail::IColladaSkinTechnique* t : {static_cast<detail::IColladaSkinTechnique*>(TextureTechnique.get()),
                                             static_cast<detail::IColladaSkinTechnique*>(MatrixTechnique.get()),
                                             static_cast<detail::IColladaSkinTechnique*>(QuatTechnique.get()),
                                             static_cast<detail::IColladaSkinTechnique*>(SoftwareTechnique.get())})
        t->attach(node);
    // What the cache holds came from bones under the previous node, so all of it is marked stale.
    Cache.DirtyFlags = 0xFFFFFFFFu;
}

void CSkinnedMesh::onAnimate(u32 timeMs)
{
    if (Source)
        Source->onAnimate(timeMs);
    // Set after the source has animated, so that the next skinning starts from its new state.
    Cache.DirtyFlags |= SSkinCache::ED_ANIMATED;
}

// Null without a material or renderer; initTechnique then falls back to the driver given to init.
video::IVideoDriver* CSkinnedMesh::driverOf(const SSkinBuffer& buffer)
{
    const video::CMaterialRenderer* renderer =
        buffer.Material ? buffer.Material->getMaterialRenderer().get() : nullptr;
    return renderer ? renderer->getDriver() : nullptr;
}

scene::CMeshBuffer* CSkinnedMesh::sourceBuffer(u32 buffer) const
{
    return Source ? Source->getMeshBuffer(buffer).get() : nullptr;
}

// Const because queries such as needOutputBuffer call it; it writes only to the mutable Buffers.
// The choice is kept while the material's technique number stays the same. Without a renderer, or
// with a number the renderer does not have, software skinning is taken.
void CSkinnedMesh::chooseTechnique(u32 i) const
{
    SSkinBuffer& b = Buffers[i];
    const video::CMaterial* material = b.Material.get();
    const u8 t = material ? material->getTechnique() : 0;
    if (t == b.SeenTechnique && b.Technique)
        return;
    b.SeenTechnique = t;
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!renderer || t >= renderer->getTechniqueCount()) {
        b.Technique = SoftwareTechnique.get();
        return;
    }
    const video::STechnique& technique = renderer->getTechnique(t);
    // The order is the preference: the first candidate that accepts the render technique wins, and
    // software skinning comes last as the fallback.
    for (detail::IColladaSkinTechnique* candidate :
         {static_cast<detail::IColladaSkinTechnique*>(TextureTechnique.get()),
          static_cast<detail::IColladaSkinTechnique*>(MatrixTechnique.get()),
          static_cast<detail::IColladaSkinTechnique*>(QuatTechnique.get()),
          static_cast<detail::IColladaSkinTechnique*>(SoftwareTechnique.get())})
        if (candidate->checkAvailability(technique)) {
            b.Technique = candidate;
            return;
        }
}

// Needs a technique chosen beforehand, as b.Technique is used unchecked. The buffer's bit is set
// or cleared on each run, so a change of technique leaves no old mark behind.
void CSkinnedMesh::initTechnique(u32 i, video::IVideoDriver* driver)
{
    SSkinBuffer& b = Buffers[i];
    const u32 bit = 1u << (i % 32);
    if (b.Technique->init(b, sourceBuffer(i), driver ? driver : Driver, PerDraw) == 1)
        HeldProcessBuffers |= bit;
    else
        HeldProcessBuffers &= ~bit;
    b.InitialisedTechnique = b.SeenTechnique;
}

void CSkinnedMesh::refresh(u32 i)
{
    chooseTechnique(i);
    if (Buffers[i].SeenTechnique != Buffers[i].InitialisedTechnique)
        initTechnique(i, driverOf(Buffers[i]));
}

void CSkinnedMesh::init(video::IVideoDriver* driver, bool perDraw)
{
    if (!Source)
        return;
    // The source is initialised first, because the techniques are handed its buffers below.
    Source->init(driver, false);
    PerDraw = perDraw;
    Driver = driver;
    for (u32 i = 0; i < Buffers.size(); ++i) {
        chooseTechnique(i);
        // Called without comparing technique numbers, so a repeated init with another driver or
        // perDraw value takes effect.
        initTechnique(i, driver);
    }
}

void CSkinnedMesh::updateTechnique(u32 buffer)
{
    if (buffer < Buffers.size())
        refresh(buffer);
}

void CSkinnedMesh::skin(u32 buffer)
{
    if (buffer >= Buffers.size())
        return;
    // Ensures that Technique is set and initialised for the material's current render technique
    // before it is used.
    refresh(buffer);
    Buffers[buffer].Technique->skin(Buffers[buffer], sourceBuffer(buffer));
}

// The loop does not stop at the first hit, so each buffer leaves with a technique chosen.
bool CSkinnedMesh::needOutputBuffer() const
{
    bool need = false;
    for (u32 i = 0; i < Buffers.size(); ++i) {
        chooseTechnique(i);
        need = need || Buffers[i].Technique->needOutputBuffer();
    }
    return need;
}

u32 CSkinnedMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, u32 buffer)
{
    if (!Source || buffer >= Buffers.size())
        return 0;
    const u32 r = Source->onPrepareBufferForRendering(step, driver, buffer);
    // Remembers that the source asked, through bit 4 at the render step, for a release;
    // releaseProcessBuffer passes it on once and clears the mark.
    SourceReleasePending = step == EPBS_RENDER && (r & 4);
    // With skinning off no technique runs: the result is 8 if the output buffer has a batch in its
    // driver binding, otherwise the source's own answer.
    if (!SkinningEnabled) {
        const scene::CMeshBuffer* out = Buffers[buffer].OutputBuffer.get();
        return out && out->DriverBinding && out->DriverBinding->getBatch() ? 8 : r;
    }
    refresh(buffer);
    return Buffers[buffer].Technique->onPrepareBufferForRendering(step, driver, Buffers[buffer], sourceBuffer(buffer));
}

void CSkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer)
{
    if (SourceReleasePending && Source) {
        Source->releaseProcessBuffer(driver, buffer);
        SourceReleasePending = false;
    }
    if (SkinningEnabled)
        ISkinnedMesh::releaseProcessBuffer(driver, buffer);
}

void CSkinnedMesh::setIsSkinningEnabled(bool enabled)
{
    // Makes the first skinning after a pause recompute instead of reusing old results.
    if (!SkinningEnabled && enabled)
        Cache.DirtyFlags |= SSkinCache::ED_ANIMATED;
    if (!(HeldProcessBuffers & 1u)) {
        for (u32 i = 0; i < Buffers.size(); ++i) {
            chooseTechnique(i);
            scene::CMeshBuffer* out = Buffers[i].OutputBuffer.get();
            scene::CMeshBuffer* from = sourceBuffer(i);
            if (!Buffers[i].Technique->needOutputBuffer() || !out || !out->VertexStreams || !from)
                continue;
            video::CVertexStreams& streams = *out->VertexStreams;
            // Switching on lets go of the position and normal buffers that the output shared with
            // the source; switching off shares them again, so the unskinned shape is drawn. Other
            // attributes are left alone.
            if (enabled) {
                for (video::E_VERTEX_ATTRIBUTE a : {video::EVA_POSITION, video::EVA_NORMAL})
                    if (video::SVertexStream* s = findStream(&streams, a)) {
                        s->Buffer.reset();
                        streams.updateHomogeneityInternal(true);
                    }
            } else {
                streams.setStreams(from->VertexStreams, (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL), 0,
                                   false);
            }
        }
    }
    // Comes last because the test at the top needs the old value of SkinningEnabled.
    ISkinnedMesh::setIsSkinningEnabled(enabled);
}

core::CMatrix4<f32> CSkinnedMesh::getTransform(const core::CMatrix4<f32>& m) const
{
    if (drawsInWorldSpace() || !Skin)
        return core::CMatrix4<f32>();
    // Unskinned vertices are still in the source's own space, so the bind shape has to be applied
    // before the node's transformation.
    return m * Skin->BindShapeMatrix;
}

} // namespace collada
} // namespace eng
