/*
 * Assembles a character mesh from one chosen module per slot. Whenever the choice changes,
 * updateBuffer sorts the modules into buffers by material, and modules that need an output buffer
 * share merged vertex and index memory. Attributes other than position and normal are copied once
 * at that point, while those two are written by each module's skinning when a buffer is prepared
 * for rendering. Buffers refer to modules by slot number, so a change to the slots made without an
 * update must be followed by updateBuffer before the mesh is used.
 */
#include "eng/collada/CModularSkinnedMesh.h"

#include "eng/IDevice.h"
#include "eng/collada/CColladaSkinTechnique.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/MappedStream.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace collada {

namespace {
// The two attributes that skinning rewrites. The copy in fillMerged leaves them out, and with
// process buffers they get no place in the merged vertex memory.
const u32 kPositionNormal = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
// Merged indices are 16 bits wide, so the highest vertex is 65535. Modules of 40000 and 25536
// vertices just fit together; one vertex more starts another buffer.
const u32 kMaxMergedVertices = 65536;

bool sameMaterial(const video::CMaterial* a, const video::CMaterial* b)
{
    // Two missing materials count as the same, but a missing one never matches a real one.
    if (!a || !b)
        return a == b;
    return a->equals(a->getTechnique(), *b, b->getTechnique());
}

// Index i of a buffer of the given index type.
u32 indexAt(const u8* data, u32 type, u32 i)
{
    switch (type) {
    case video::EIT_8BIT:
        return data[i];
    case video::EIT_16BIT: {
        u16 v;
        // The index data can start at any byte offset, so the value is copied out rather than read
        // through a pointer that may be misaligned.
        std::memcpy(&v, data + 2 * i, 2);
        return v;
    }
    default: {
        u32 v;
        std::memcpy(&v, data + 4 * i, 4);
        return v;
    }
    }
}

// Gives a buffer owned memory of `size` bytes when it has none, too little, or (exact rule) another size.
void reallocate(video::IBuffer& buffer, u32 size, bool exact)
{
    // With 100 bytes wanted, a buffer of 200 is kept under the loose rule and replaced under the
    // exact one.
    if (buffer.getData() && buffer.getSize() >= size && (!exact || buffer.getSize() == size))
        return;
    // New memory is zeroed, and size 0 leaves the buffer without data.
    buffer.reset(size, size ? new u8[size]() : nullptr, true);
}
} // namespace

// Looks at buffer 0 only, as the rest of this code does with module meshes; a mesh without it or
// without streams counts 0.
u32 getVertexCount(const IMesh& mesh)
{
    const boost::intrusive_ptr<scene::CMeshBuffer> b = mesh.getMeshBuffer(0);
    return b && b->VertexStreams ? b->VertexStreams->getVertexCount() : 0;
}

CModularSkinnedMesh::CModularSkinnedMesh(const CColladaDatabase& db, SInstanceModularSkin* record,
                                         CRootSceneNode* root, int allocation, bool processBuffers,
                                         video::IVideoDriver* driver)
    : Database(db), Record(record), Root(root), Driver(driver), Reallocation(allocation == 0 ? 1 : 0),
      Box(-1, -1, -1, 1, 1, 1)
{
    // A driver from the resource manager's device takes the place of the one passed in.
    if (IDevice* device = CResFileManager::Inst ? CResFileManager::Inst->getDevice() : nullptr)
        if (device->getVideoDriver())
            Driver = device->getVideoDriver();
    // Held between 0 and 256: a record asking for -5 extra slots gets none, and one asking for
    // 1000 gets 256.
    const s32 extra = record->ExtraSlots > 0 ? std::min<s32>(record->ExtraSlots, 256) : 0;
    // No update here or in the loop below, so the buffers are built once, after every slot has its
    // module.
    setModuleCount(getCategoryCount() + u32(extra), false);
    for (u32 i = 0; i < Modules.size(); ++i) {
        // Slots past the categories have no default.
        const char* name = i < getCategoryCount() ? Record->Categories[i].DefaultModule.c_str() : nullptr;
        setCategoryModule(int(i), name ? getModuleId(name) : -1, false);
    }
    updateBuffer(processBuffers);
}

CModularSkinnedMesh::~CModularSkinnedMesh() = default;

void CModularSkinnedMesh::setModuleCount(u32 count, bool update)
{
    // Only shrinking calls for a rebuild: added slots hold no mesh, while removed ones may still
    // be listed in Buffers.
    const bool shrinks = count < Modules.size();
    Modules.resize(count);
    // With bit 0 clear this passes true, and the rebuilt buffers leave position and normal without
    // memory of their own.
    if (shrinks && update)
        updateBuffer(!(HeldProcessBuffers & 1u));
}

void CModularSkinnedMesh::setCategoryModule(int category, int module, bool update)
{
    // Asking for the module already in place does nothing, which saves constructing its controller
    // again.
    if (category < 0 || size_t(category) >= Modules.size() || Modules[size_t(category)].Index == module)
        return;
    SModule& slot = Modules[size_t(category)];
    // The slot is emptied first, so a bad index or a failed construction leaves it at -1 and not
    // on the former module. The same module can then be requested again.
    slot.Mesh.reset();
    slot.Index = -1;
    if (module >= 0 && u32(module) < getCategoryModuleCount(u32(category))) {
        const SModularModule& entry = Record->Categories[size_t(category)].Modules[size_t(module)];
        boost::intrusive_ptr<IMesh> mesh =
            entry.Controller ? Database.constructController(Driver, entry.Controller.get(), Root, true) : nullptr;
        // A controller may give a mesh of another kind; the cast then yields null and the slot
        // stays empty.
        slot.Mesh = dynamic_cast<ISkinnedMesh*>(mesh.get());
        if (slot.Mesh)
            slot.Index = module;
        else
            os::Printer::logf(ELL_WARNING, "modular skin: module %s gives no skinned mesh", entry.Name.c_str());
    }
    if (update)
        updateBuffer(!(HeldProcessBuffers & 1u));
}

int CModularSkinnedMesh::getModuleId(const char* name) const
{
    if (!name)
        return -1;
    // The result is the position inside the category where the name is first found, not a number
    // across all categories: the second module of the third category gives 1.
    for (const SModularCategory& category : Record->Categories)
        for (size_t m = 0; m < category.Modules.size(); ++m)
            if (category.Modules[m].Name == name)
                return int(m);
    return -1;
}

const char* CModularSkinnedMesh::getCategoryName(u32 c) const
{
    return c < getCategoryCount() ? Record->Categories[c].Name.c_str() : nullptr;
}

u32 CModularSkinnedMesh::getCategoryModuleCount(u32 c) const
{
    return c < getCategoryCount() ? u32(Record->Categories[c].Modules.size()) : 0;
}

const char* CModularSkinnedMesh::getModuleName(u32 c, u32 m) const
{
    return m < getCategoryModuleCount(c) ? Record->Categories[c].Modules[m].Name.c_str() : nullptr;
}

int CModularSkinnedMesh::getCurrentModuleId(u32 c) const { return c < Modules.size() ? Modules[c].Index : -1; }

void CModularSkinnedMesh::group()
{
    // First fit in slot order. With one material and modules of 40000, 30000 and 20000 vertices,
    // the first opens a buffer, the second would make 70000 and opens another, and the third joins
    // the first for 60000.
    for (u32 i = 0; i < Modules.size(); ++i) {
        ISkinnedMesh* mesh = Modules[i].Mesh.get();
        if (!mesh)
            continue;
        const boost::intrusive_ptr<video::CMaterial> material = mesh->getMaterial(0);
        const bool merged = mesh->needOutputBuffer();
        const u32 vertices = getVertexCount(*mesh);
        SModularBuffer* into = nullptr;
        for (SModularBuffer& b : Buffers)
            if (merged && b.Merged && sameMaterial(b.Material.get(), material.get()) &&
                b.VertexCount + vertices <= kMaxMergedVertices) {
                into = &b;
                break;
            }
        if (!into) {
            // The pointer is used only within this pass, since adding a later entry may move the
            // buffers.
            into = &Buffers.emplace_back();
            into->Material = material;
            into->Merged = merged;
        }
        into->Slots.push_back(i);
        into->VertexCount += vertices;
    }
}

// Lays out the shared vertex and index memory for one group, then has fillMerged copy the modules
// in. On false, updateBuffer drops the output buffer.
bool CModularSkinnedMesh::buildMerged(SModularBuffer& b, bool processBuffers)
{
    // No null check is needed, because group has just listed only slots that hold a mesh.
    const ISkinnedMesh& first = *Modules[b.Slots.front()].Mesh;
    const boost::intrusive_ptr<scene::CMeshBuffer> firstBuffer = first.getMeshBuffer(0);
    if (!firstBuffer || !firstBuffer->VertexStreams)
        return false;
    // The attributes come from the material's pass; if that names none, those of the first module
    // are used without the skinning inputs, which the merged result no longer needs.
    u32 mask = passZeroAttributes(b.Material.get());
    if (!mask)
        mask = firstBuffer->VertexStreams->getAttributeMask() & ~detail::kSkinAttributes;
    const video::CMaterialRenderer* renderer = b.Material ? b.Material->getMaterialRenderer().get() : nullptr;
    // The driver of the material's renderer is preferred over the mesh's own.
    video::IVideoDriver* driver = renderer && renderer->getDriver() ? renderer->getDriver() : Driver;
    if (!driver)
        return false;
    boost::intrusive_ptr<video::CVertexStreams> streams =
        video::CVertexStreams::allocate(firstBuffer->VertexStreams->getTextureCoordinateSets(), mask);
    // Both buffers start empty, since their sizes depend on the stride and the totals worked out
    // below.
    b.VertexBuffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    boost::intrusive_ptr<video::IBuffer> indices =
        driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, 0, nullptr, true);
    if (!streams || !b.VertexBuffer || !indices)
        return false;
    // With process buffers the mask leaves out position and normal, so the stride covers only the
    // copied attributes.
    const u16 stride = streams->setupStreams(b.VertexBuffer, processBuffers ? ~kPositionNormal : 0xFFFFFFFFu);
    if (processBuffers)
        for (video::E_VERTEX_ATTRIBUTE a : {video::EVA_POSITION, video::EVA_NORMAL})
            if (video::SVertexStream* s = findStream(streams.get(), a)) {
                // Described as three floats with no buffer yet; skinMerged returns early until the
                // position stream has been given one.
                s->Buffer.reset();
                s->Type = video::EVAVT_FLOAT;
                s->Count = 3;
                s->Offset = 0;
                s->Stride = 0;
            }
    streams->updateHomogeneityInternal(true);
    u32 indexCount = 0, vertexCount = 0;
    // The modules are laid end to end in slot order, and fillMerged and skinMerged walk the same
    // order.
    for (u32 slot : b.Slots) {
        const ISkinnedMesh& mesh = *Modules[slot].Mesh;
        const boost::intrusive_ptr<scene::CMeshBuffer> part = mesh.getMeshBuffer(0);
        if (!mesh.needOutputBuffer() || !part)
            continue;
        indexCount += part->PrimitiveStream.ElementCount;
        vertexCount += getVertexCount(mesh);
    }
    streams->setVertexCount(vertexCount);
    b.OutputBuffer = boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(), false);
    b.OutputBuffer->VertexStreams = streams;
    video::CPrimitiveStream& p = b.OutputBuffer->PrimitiveStream;
    p.IndexBuffer = indices;
    p.IndexOffset = 0;
    p.ElementCount = indexCount;
    p.VertexStart = 0;
    p.VertexEnd = vertexCount;
    // Fits because group keeps shared buffers within kMaxMergedVertices.
    p.IndexType = video::EIT_16BIT;
    p.PrimitiveType = video::EPT_TRIANGLES;
    // A stride of 20 and 1000 vertices need 20000 bytes; 3000 indices need 6000 at two bytes each.
    reallocate(*b.VertexBuffer, u32(stride) * vertexCount, Reallocation == 1);
    reallocate(*indices, 2 * indexCount, Reallocation == 1);
    // Comes last, as it writes into the streams and memory set up above.
    fillMerged(b);
    return true;
}

void CModularSkinnedMesh::fillMerged(SModularBuffer& b)
{
    video::IBuffer& indices = *b.OutputBuffer->PrimitiveStream.IndexBuffer;
    u8* out = static_cast<u8*>(indices.map(video::EBMA_WRITE));
    // A null mapping is accepted only for an empty index buffer, where there is nothing to write.
    if (!out && indices.getSize())
        return;
    u32 base = 0, written = 0;
    for (u32 slot : b.Slots) {
        const ISkinnedMesh& mesh = *Modules[slot].Mesh;
        const boost::intrusive_ptr<scene::CMeshBuffer> part = mesh.getMeshBuffer(0);
        if (!part || !part->VertexStreams)
            continue;
        const u32 vertices = getVertexCount(mesh);
        // Places the module's vertices from position base onwards. Position and normal are left
        // for skinMerged.
        b.OutputBuffer->VertexStreams->copyStreams(part->VertexStreams, 0, vertices, int(base), ~kPositionNormal);
        const video::CPrimitiveStream& from = part->PrimitiveStream;
        const u32 size = video::CPrimitiveStream::getIndexSize(from.IndexType);
        const u8* in = from.IndexBuffer && size
                           ? static_cast<const u8*>(static_cast<const video::IBuffer&>(*from.IndexBuffer)
                                                        .map(video::EBRMA_LOCAL))
                           : nullptr;
        // Computed in 64 bits, so a large offset or count cannot wrap around and pass the test.
        const bool fits = in && u64(from.IndexOffset) + u64(from.ElementCount) * size <= from.IndexBuffer->getSize();
        // Unindexed parts draw their vertices in order.
        const bool sequential = from.IndexType == video::EIT_NONE;
        for (u32 i = 0; i < from.ElementCount; ++i, ++written) {
            // Indices are moved by the vertices that come before: index 7 of a module starting at
            // 100 becomes 107. If the source range does not fit its buffer, every index becomes
            // base and the triangles collapse to a point.
            const u32 index = sequential ? from.VertexStart + i + base
                              : fits     ? indexAt(in + from.IndexOffset, from.IndexType, i) + base
                                         : base;
            // An index past the module's own vertices falls back to its first one, so it cannot
            // pull in a neighbour's vertices.
            const u16 v = u16(index < base + vertices ? index : base);
            std::memcpy(out + 2 * written, &v, 2);
        }
        if (in)
            from.IndexBuffer->unmap();
        base += vertices;
    }
    if (out)
        indices.unmap();
}

void CModularSkinnedMesh::updateBuffer(bool processBuffers)
{
    // Materials and maps given through setMaterial are lost here; group takes the materials from
    // the modules again.
    Buffers.clear();
    group();
    NeedsOutputBuffer = false;
    for (SModularBuffer& b : Buffers) {
        if (!b.Merged)
            continue;
        NeedsOutputBuffer = true;
        if (!buildMerged(b, processBuffers)) {
            os::Printer::log("modular skin: a merged buffer cannot be built", ELL_ERROR);
            // The entry stays in the list so that other buffers keep their numbers, but
            // getMeshBuffer returns null for it.
            b.OutputBuffer.reset();
        }
    }
    BoxDirty = true;
}

boost::intrusive_ptr<scene::CMeshBuffer> CModularSkinnedMesh::getMeshBuffer(u32 i) const
{
    if (i >= Buffers.size())
        return nullptr;
    const SModularBuffer& b = Buffers[i];
    if (b.Merged)
        return b.OutputBuffer;
    // The mesh may be gone if the slot was emptied without an update.
    return Modules[b.Slots.front()].Mesh ? Modules[b.Slots.front()].Mesh->getMeshBuffer(0) : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CModularSkinnedMesh::getMaterial(u32 i) const
{
    return i < Buffers.size() ? Buffers[i].Material : nullptr;
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap> CModularSkinnedMesh::getMaterialVertexAttributeMap(u32 i) const
{
    return i < Buffers.size() ? Buffers[i].AttributeMap : nullptr;
}

void CModularSkinnedMesh::setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                                      const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (i >= Buffers.size())
        return;
    // Changes this mesh's entry only, not the module's own material, and lasts until the next
    // updateBuffer.
    Buffers[i].Material = material;
    Buffers[i].AttributeMap = map;
}

void CModularSkinnedMesh::computeBoundingBox() const
{
    bool first = true;
    for (const SModule& module : Modules) {
        if (!module.Mesh)
            continue;
        const core::aabbox3d<f32>& box = module.Mesh->getBoundingBox();
        // The first box is copied, not added, so that the old contents of Box do not widen the
        // result. With no modules the former box stays.
        if (first)
            Box = box;
        else {
            Box.addInternalPoint(box.MaxEdge);
            Box.addInternalPoint(box.MinEdge);
        }
        first = false;
    }
    BoxDirty = false;
}

const core::aabbox3d<f32>& CModularSkinnedMesh::getBoundingBox() const
{
    // Worked out on demand, so several changes between two queries cost one computation.
    if (BoxDirty)
        computeBoundingBox();
    return Box;
}

void CModularSkinnedMesh::onAnimate(u32 timeMs)
{
    for (SModule& module : Modules)
        if (module.Mesh)
            module.Mesh->onAnimate(timeMs);
    // The new pose may move the modules' boxes.
    BoxDirty = true;
}

void CModularSkinnedMesh::updateTechnique(u32 buffer)
{
    if (buffer < Buffers.size())
        for (u32 slot : Buffers[buffer].Slots)
            if (Modules[slot].Mesh)
                Modules[slot].Mesh->updateTechnique(0);
}

void CModularSkinnedMesh::setIsSkinningEnabled(bool enabled)
{
    // With skinning off, onPrepareBufferForRendering returns before it asks for a process buffer.
    // The switch is therefore ignored unless bit 0 says that one is held.
    if (!(HeldProcessBuffers & 1u))
        return;
    for (SModule& module : Modules)
        if (module.Mesh)
            module.Mesh->setIsSkinningEnabled(enabled);
    ISkinnedMesh::setIsSkinningEnabled(enabled);
}

void CModularSkinnedMesh::skin(u32 buffer)
{
    if (buffer >= Buffers.size())
        return;
    SModularBuffer& b = Buffers[buffer];
    // An unmerged module skins through its own mesh and needs no redirected streams.
    if (!b.Merged) {
        for (u32 slot : b.Slots)
            if (Modules[slot].Mesh)
                Modules[slot].Mesh->skin(0);
        return;
    }
    skinMerged(b);
}

// Each module's technique writes straight into its region of the merged buffer: its own
// position and normal streams are pointed there for the time of its skinning.
void CModularSkinnedMesh::skinMerged(SModularBuffer& b)
{
    if (!b.OutputBuffer)
        return;
    video::CVertexStreams* d = b.OutputBuffer->VertexStreams.get();
    const video::SVertexStream* dPosition = findStream(d, video::EVA_POSITION);
    // There is no position memory until the driver has supplied a process buffer or buildMerged
    // has given position a place in the merged one.
    if (!dPosition || !dPosition->Buffer)
        return;
    const boost::intrusive_ptr<video::IBuffer> target = dPosition->Buffer;
    if (!target->map(video::EBMA_READ_WRITE))
        return;
    // A stride of 0 means tightly packed, which is 12 bytes for three floats.
    const u32 stride = dPosition->Stride ? dPosition->Stride : 12;
    const video::SVertexStream* dNormal = findStream(d, video::EVA_NORMAL);
    u32 running = 0;
    for (u32 slot : b.Slots) {
        ISkinnedMesh* mesh = Modules[slot].Mesh.get();
        if (!mesh)
            continue;
        mesh->updateTechnique(0);
        const boost::intrusive_ptr<scene::CMeshBuffer> part = mesh->getMeshBuffer(0);
        // Such a module skins into its own target and takes no room here, so running does not
        // advance.
        if (!mesh->needOutputBuffer() || !part || !part->VertexStreams) {
            mesh->skin(0);
            continue;
        }
        video::CVertexStreams* s = part->VertexStreams.get();
        // Moves the stream so that the module's first vertex lands at running. With stride 12,
        // running 1200 and VertexStart 10 the shift is 1080, and vertex 10 falls at 1080 + 120 =
        // 1200.
        const s64 shift = s64(running) - s64(stride) * part->PrimitiveStream.VertexStart;
        video::SVertexStream* sPosition = findStream(s, video::EVA_POSITION);
        video::SVertexStream* sNormal = dNormal && dNormal->Buffer ? findStream(s, video::EVA_NORMAL) : nullptr;
        // Saved whole, because buffer, offset, type, count and stride are all replaced below.
        const video::SVertexStream savedPosition = sPosition ? *sPosition : video::SVertexStream();
        const video::SVertexStream savedNormal = sNormal ? *sNormal : video::SVertexStream();
        for (auto [to, from] : {std::pair(sPosition, dPosition), std::pair(sNormal, dNormal)}) {
            // The offset is unsigned, so a stream whose shifted offset would be negative is not
            // redirected.
            if (!to || s64(from->Offset) + shift < 0)
                continue;
            to->Buffer = from->Buffer;
            to->Offset = u32(s64(from->Offset) + shift);
            to->Type = from->Type;
            to->Count = from->Count;
            // The computed stride is written since the source may say 0. The normal gets the
            // position's stride too, so both must lie in memory with the same spacing.
            to->Stride = u16(stride);
            s->updateHomogeneityInternal(true);
        }
        mesh->skin(0);
        // Put back before the next module, so the part's streams refer to its own memory again
        // outside this call.
        if (sPosition)
            *sPosition = savedPosition;
        if (sNormal)
            *sNormal = savedNormal;
        s->updateHomogeneityInternal(true);
        // Counts in bytes what fillMerged counts in vertices: a base of 100 there is 100 strides
        // here.
        running += s->getVertexCount() * stride;
    }
    target->unmap();
}

u32 CModularSkinnedMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                                     u32 buffer)
{
    // 16 tells the scene node to draw without a process buffer; 0, below, leaves the buffer out.
    if (!SkinningEnabled)
        return 16;
    if (buffer >= Buffers.size())
        return 0;
    SModularBuffer& b = Buffers[buffer];
    if (!b.Merged) {
        // Skinning waits for the render step, so a buffer that is registered but not drawn costs
        // nothing.
        if (step == EPBS_RENDER)
            skin(buffer);
        return 16;
    }
    if (!b.OutputBuffer || !driver)
        return 0;
    scene::CMeshBuffer& out = *b.OutputBuffer;
    // Registration asks for a binding buffer and rendering for a temporary one, limited to the
    // position and normal attributes that the material's pass uses.
    const u32 r = driver->getProcessBuffer(step == EPBS_REGISTER ? video::EPBT_BINDING : video::EPBT_TEMPORARY,
                                           out.PrimitiveStream.VertexStart, out.PrimitiveStream.VertexEnd,
                                           passZeroAttributes(b.Material.get()) & kPositionNormal,
                                           out.VertexStreams, &out.DriverBinding, false);
    // Bit 4 reports memory that has to be filled, so skinning comes after the request. The bit set
    // here is the one CMeshSceneNode::render tests, with the same wrap at 32.
    if (r & 4) {
        HeldProcessBuffers |= 1u << (buffer % 32);
        skin(buffer);
    }
    return r;
}

} // namespace collada
} // namespace eng
