/*
 * Holds a material's parameter values as one raw byte block laid out by its renderer, with
 * hashing, equality, ordering and copying over it, plus a helper that rewrites index streams as
 * triangle lists. The block contains pointers, so a raw copy into it is followed by
 * grabParameters, and overwriting it is preceded by dropParameter. Each technique has a 32-bit
 * hash, which equals and operator< test first; their slower walks over passes and bindings run
 * only when the hashes match. Those walks pair parameters by binding slot, so the two materials
 * may have different renderers.
 */
#include "eng/video/CMaterial.h"

#include "eng/os/Printer.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace video {

using detail::loadRaw;
using detail::valueTypeSize;

void intrusive_ptr_add_ref(const CMaterial* m) { ++m->ReferenceCount; }

void intrusive_ptr_release(const CMaterial* m)
{
    if (--m->ReferenceCount == 0)
        delete const_cast<CMaterial*>(m);
}

namespace {

// Folds the 16-bit shader id of pass 0 into one byte by XOR of its halves: 0x1234 gives 0x12 ^
// 0x34 = 0x26. A technique without a pass or shader gives 0.
u8 shaderByte(const CMaterialRenderer& r, u8 t)
{
    const SRenderPass* pass = r.getPass(t, 0);
    if (!pass || !pass->Shader)
        return 0;
    const u16 id = pass->Shader->getID();
    return (u8)((id ^ (id >> 8)) & 0xFF);
}

// Bytes of one parameter as the hash and the ordering see them.
void parameterBytes(const SShaderParameterDef& def, const u8* values, std::vector<u8>& out)
{
    out.clear();
    const u8* p = values + def.Index;
    // Matrices are held by pointer, so each is turned into a 68-byte record; the raw address would
    // tell apart two matrices with equal content. Other types go in as stored, which for textures
    // means the pointer itself.
    if (def.ValueType == ESPVT_FLOAT4X4) {
        out.resize((std::size_t)def.ArraySize * 68);
        for (u32 k = 0; k < def.ArraySize; ++k)
            detail::matrixRecordBytes(loadRaw<const core::CMatrix4<float>*>(p + (std::size_t)k * sizeof(void*)),
                                      out.data() + (std::size_t)k * 68);
        return;
    }
    const std::size_t n = (std::size_t)def.ArraySize * valueTypeSize(def.ValueType);
    out.assign(p, p + n);
}

// A null pointer counts as the identity, and two known identities match without a look at their
// elements. A matrix that holds identity values without being flagged still matches null, through
// the element loop.
bool matrixElementsEqual(const core::CMatrix4<float>* a, const core::CMatrix4<float>* b)
{
    const bool ia = !a || a->getDefinitelyIdentityMatrix();
    const bool ib = !b || b->getDefinitelyIdentityMatrix();
    if (ia && ib)
        return true;
    const core::CMatrix4<float>& ma = a ? *a : core::IdentityMatrix;
    const core::CMatrix4<float>& mb = b ? *b : core::IdentityMatrix;
    for (u32 j = 0; j < 16; ++j)
        if (ma[j] != mb[j])
            return false;
    return true;
}

// True for a binding that names a parameter of the material itself. The id must lie below the
// count because callers index getParameterDefs with it.
bool isMaterialBinding(u16 b, u16 parameterCount) { return !isGlobalBinding(b) && !isUnboundBinding(b) && b < parameterCount; }

} // namespace

CMaterial::CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const char* name,
                     const SStateWithoutRenderState& state, const u8* values, const detail::material::SRenderState*)
    : ReferenceCount(0), Renderer(renderer), State(state), Name(name), HeapClone(false)
{
    init(values);
}

CMaterial::CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const core::SSharedString& name,
                     const SStateWithoutRenderState& state, const u8* values)
    : ReferenceCount(0), Renderer(renderer), State(state), Name(name), HeapClone(false)
{
    init(values);
}

// The block is zeroed first, so without values it holds nothing but zero bytes. memcpy copies
// pointers without taking a hold on their targets; grabParameters must follow, as the destructor
// drops each parameter.
void CMaterial::init(const u8* values)
{
    Values.assign(Renderer->getValueBlockSize(), 0);
    if (Renderer->getParameterCount() && values) {
        std::memcpy(Values.data(), values, Values.size());
        grabParameters();
    }
    // Only bits 24 to 31 are settled here. They depend on the renderer alone, so reset and the
    // parameter hash leave them as they are.
    HashCodes.assign(Renderer->getTechniqueCount(), 0);
    for (u8 t = 0; t < Renderer->getTechniqueCount(); ++t)
        HashCodes[t] = (u32)shaderByte(*Renderer, t) << 24;
}

CMaterial::~CMaterial()
{
    // Parameters are dropped before the driver is told, so the driver gets a material whose values
    // can no longer be relied on.
    for (u16 id = 0; id < Renderer->getParameterCount(); ++id)
        dropParameter(id);
    if (Renderer->getDriver())
        Renderer->getDriver()->onMaterialDestroyed(this);
}

boost::intrusive_ptr<CMaterial> CMaterial::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, u8)
{
    if (!renderer)
        return boost::intrusive_ptr<CMaterial>();
    SStateWithoutRenderState state;
    return boost::intrusive_ptr<CMaterial>(
        new CMaterial(renderer, name, state, renderer->getDefaultValues(), nullptr));
}

boost::intrusive_ptr<CMaterial> CMaterial::clone(const char* name) const
{
    if (name)
        return boost::intrusive_ptr<CMaterial>(new CMaterial(Renderer, name, State, Values.data(), nullptr));
    return boost::intrusive_ptr<CMaterial>(new CMaterial(Renderer, Name, State, Values.data()));
}

CMaterial* CMaterial::cloneHeap(const char* name) const
{
    CMaterial* m = name ? new CMaterial(Renderer, name, State, Values.data(), nullptr)
                        : new CMaterial(Renderer, Name, State, Values.data());
    m->HeapClone = true;
    return m;
}

// Ends a clone from cloneHeap, which starts with a count of 0. Once an intrusive_ptr has taken the
// clone, the last release deletes it instead, and the raw pointer must not be passed here
// afterwards.
void CMaterial::destroyHeap(CMaterial* material)
{
    if (material && material->ReferenceCount == 0)
        delete material;
}

void CMaterial::reset(const detail::material::SRenderState*)
{
    State = SStateWithoutRenderState();
    // Dropped before the overwrite, because the defaults would otherwise replace the pointers
    // still held; the grab afterwards covers the new contents.
    for (u16 id = 0; id < Renderer->getParameterCount(); ++id)
        dropParameter(id);
    if (!Values.empty())
        std::memcpy(Values.data(), Renderer->getDefaultValues(), Values.size());
    grabParameters();
}

// Hashes the bindings of pass 0 into two running values, one for textures and one for the rest, by
// acc * 13 + byte with 32-bit wrap-around. Bytes 1 and 2 give 1, then 1 * 13 + 2 = 15. The order
// of the bindings matters, and global or unbound slots add nothing.
void CMaterial::updateParametersHashCode(u8 t) const
{
    if (t >= HashCodes.size())
        return;
    const SRenderPass* pass = Renderer->getPass(t, 0);
    u32 value = 0, texture = 0;
    if (pass && pass->Bindings) {
        const u16 n = pass->getBindingCount();
        const u16 count = Renderer->getParameterCount();
        std::vector<u8> bytes;
        for (u32 k = 0; k < n; ++k) {
            const u16 b = pass->Bindings[k];
            if (!isMaterialBinding(b, count))
                continue;
            const SShaderParameterDef& def = Renderer->getParameterDefs()[b];
            // Bone matrices and weight masks stay out of the hash, so a change to them does not
            // alter it; areParametersEqual still compares them.
            if (def.Type == ESPT_BONE_MATRICES || def.Type == ESPT_WEIGHT_MASK)
                continue;
            parameterBytes(def, Values.data(), bytes);
            u32& acc = def.Type == ESPT_TEXTURE ? texture : value;
            for (u8 c : bytes)
                acc = acc * 13u + c;
        }
    }
    // Shader byte in bits 24-31, textures in 12-23, render state in 8-11, other values in 0-7; the
    // mask keeps the two fields not computed here. Shader byte 0x26, texture 0x1ABC, render state
    // 3 and value 0x10F give 0x26ABC30F.
    HashCodes[t] = (HashCodes[t] & 0xFF000F00u) | (value & 0xFFu) | ((texture & 0xFFFu) << 12);
}

void CMaterial::updateHashCode(u8 t) const
{
    if (t >= HashCodes.size())
        return;
    const STechnique& tech = Renderer->getTechnique(t);
    // With two or more passes the hash is all ones, so such materials share one hash and are told
    // apart by the walk over their passes.
    if (tech.PassCount >= 2)
        HashCodes[t] = 0xFFFFFFFFu;
    else {
        if (State.ParametersHashDirty & (1u << t))
            updateParametersHashCode(t);
        const SRenderPass* pass = Renderer->getPass(t, 0);
        // Bits 8 to 11 have room for just the low four bits of the first byte. A pass not flagged
        // as changed keeps the bits already there.
        if (pass && pass->RenderStateChanged)
            HashCodes[t] = (HashCodes[t] & ~0xF00u) | ((u32)(pass->RenderState.getFirstByte() & 0xF) << 8);
    }
    State.HashCodeDirty &= (u16)~(1u << t);
}

// The tests run from cheap to costly. LightEnable is not part of the hash and needs its own test;
// the render state is only partly in it, so the pass loop compares it in full. t and otherT each
// index their own renderer and may differ.
bool CMaterial::equals(u8 t, const CMaterial& other, u8 otherT) const
{
    if (t >= Renderer->getTechniqueCount() || otherT >= other.Renderer->getTechniqueCount())
        return false;
    if (getHashCode(t) != other.getHashCode(otherT) || State.LightEnable != other.State.LightEnable)
        return false;
    const STechnique& a = Renderer->getTechnique(t);
    const STechnique& b = other.Renderer->getTechnique(otherT);
    if (a.PassCount != b.PassCount)
        return false;
    for (u32 p = 0; p < a.PassCount; ++p) {
        if (a.Passes[p].Shader != b.Passes[p].Shader || a.Passes[p].RenderState != b.Passes[p].RenderState)
            return false;
    }
    return areParametersEqual(t, a.PassCount, other, otherT);
}

// Pairs bindings by position, so slot 3 may name parameter 7 here and parameter 2 in the other
// material. A slot counts when both sides bind a material parameter; value type and array size
// must then agree, since one size serves for reading both blocks.
bool CMaterial::areParametersEqual(u8 t, u8 passCount, const CMaterial& other, u8 otherT) const
{
    for (u8 p = 0; p < passCount; ++p) {
        const SRenderPass* pa = Renderer->getPass(t, p);
        const SRenderPass* pb = other.Renderer->getPass(otherT, p);
        if (!pa || !pb)
            return false;
        if (!pa->Bindings || !pb->Bindings)
            continue;
        const u16 n = std::min(pa->getBindingCount(), pb->getBindingCount());
        for (u32 k = 0; k < n; ++k) {
            const u16 ba = pa->Bindings[k], bb = pb->Bindings[k];
            if (!isMaterialBinding(ba, Renderer->getParameterCount()) ||
                !isMaterialBinding(bb, other.Renderer->getParameterCount()))
                continue;
            const SShaderParameterDef& da = Renderer->getParameterDefs()[ba];
            const SShaderParameterDef& db = other.Renderer->getParameterDefs()[bb];
            if (da.ValueType != db.ValueType || da.ArraySize != db.ArraySize)
                return false;
            const u8* va = Values.data() + da.Index;
            const u8* vb = other.Values.data() + db.Index;
            if (da.ValueType == ESPVT_FLOAT4X4) {
                for (u32 e = 0; e < da.ArraySize; ++e)
                    if (!matrixElementsEqual(loadRaw<const core::CMatrix4<float>*>(va + e * sizeof(void*)),
                                             loadRaw<const core::CMatrix4<float>*>(vb + e * sizeof(void*))))
                        return false;
                continue;
            }
            if (std::memcmp(va, vb, (std::size_t)da.ArraySize * valueTypeSize(da.ValueType)) != 0)
                return false;
        }
    }
    return true;
}

// Sorts by hash, then pass count, then the walk in compare, which relies on the equal pass counts
// established here. An out-of-range technique has no passes to read, so the technique numbers
// decide.
bool CMaterial::operator<(const CMaterial& other) const
{
    const u8 t = getTechnique(), ot = other.getTechnique();
    if (t >= Renderer->getTechniqueCount() || ot >= other.Renderer->getTechniqueCount())
        return t < ot;
    const u32 ha = getHashCode(t), hb = other.getHashCode(ot);
    if (ha != hb)
        return ha < hb;
    const u8 pa = Renderer->getTechnique(t).PassCount, pb = other.Renderer->getTechnique(ot).PassCount;
    if (pa != pb)
        return pa < pb;
    return compare(t, pa, other, ot);
}

// Ranks a pass by shader id, then texture pointers, then the render state byte, then the first
// other parameter that differs; the next pass counts only when all of these tie. A complete tie
// ends in false, as a less-than requires.
bool CMaterial::compare(u8 t, u8 passCount, const CMaterial& other, u8 otherT) const
{
    std::vector<u8> ba, bb;
    for (u8 p = 0; p < passCount; ++p) {
        const SRenderPass* pa = Renderer->getPass(t, p);
        const SRenderPass* pb = other.Renderer->getPass(otherT, p);
        if (!pa || !pb)
            return false;
        const u16 ida = pa->Shader ? pa->Shader->getID() : 0xFFFF;
        const u16 idb = pb->Shader ? pb->Shader->getID() : 0xFFFF;
        if (ida != idb)
            return ida < idb;
        // Remembers the first non-texture difference instead of returning it, because a later slot
        // may still hold a texture, which outranks it. If slot 0 differs in colour and slot 1 in
        // texture, the texture decides.
        int pending = 0;
        if (pa->Bindings && pb->Bindings) {
            const u16 n = std::min(pa->getBindingCount(), pb->getBindingCount());
            for (u32 k = 0; k < n; ++k) {
                const u16 xa = pa->Bindings[k], xb = pb->Bindings[k];
                if (!isMaterialBinding(xa, Renderer->getParameterCount()) ||
                    !isMaterialBinding(xb, other.Renderer->getParameterCount()))
                    continue;
                const SShaderParameterDef& da = Renderer->getParameterDefs()[xa];
                const SShaderParameterDef& db = other.Renderer->getParameterDefs()[xb];
                if (da.Type == ESPT_TEXTURE && db.Type == ESPT_TEXTURE) {
                    const u32 m = std::min(da.ArraySize, db.ArraySize);
                    for (u32 e = 0; e < m; ++e) {
                        const uintptr_t ta = loadRaw<uintptr_t>(Values.data() + da.Index + e * sizeof(void*));
                        const uintptr_t tb = loadRaw<uintptr_t>(other.Values.data() + db.Index + e * sizeof(void*));
                        if (ta != tb)
                            return ta < tb;
                    }
                    continue;
                }
                if (pending)
                    continue;
                parameterBytes(da, Values.data(), ba);
                parameterBytes(db, other.Values.data(), bb);
                const std::size_t m = std::min(ba.size(), bb.size());
                // This is byte order, not numeric order: on a little-endian machine int 256 (00 01
                // 00 00) sorts before int 1 (01 00 00 00). When one value is a prefix of the
                // other, the shorter comes first.
                int c = m ? std::memcmp(ba.data(), bb.data(), m) : 0;
                if (c == 0 && ba.size() != bb.size())
                    c = ba.size() < bb.size() ? -1 : 1;
                pending = c;
            }
        }
        const u8 fa = pa->RenderState.getFirstByte(), fb = pb->RenderState.getFirstByte();
        if (fa != fb)
            return fa < fb;
        if (pending)
            return pending < 0;
    }
    return false;
}

} // namespace video

namespace core {

using namespace video;

// Copies element by element through the typed accessors, up to the shorter array: 4 into 2 copies
// elements 0 and 1. Null materials and unknown ids copy nothing and still return true, as do types
// without a case, such as ESPVT_FLOAT3X3.
bool copyParameter(const boost::intrusive_ptr<CMaterial>& dst, u16 dstId, const boost::intrusive_ptr<const CMaterial>& src,
                   u16 srcId)
{
    if (!dst || !src)
        return true;
    const SShaderParameterDef* sd = src->getDef(srcId);
    const SShaderParameterDef* dd = dst->getDef(dstId);
    if (!sd || !dd)
        return true;
    const u32 n = std::min(sd->ArraySize, dd->ArraySize);
    for (u32 k = 0; k < n; ++k) {
        switch (sd->ValueType) {
#define COPY_AS(T)                                                                                                     \
    {                                                                                                                  \
        T v{};                                                                                                         \
        if (src->getParameter(srcId, k, v))                                                                            \
            dst->setParameter(dstId, k, v);                                                                            \
        break;                                                                                                         \
    }
        case ESPVT_INT: COPY_AS(int)
        case ESPVT_INT2: COPY_AS(core::vector2d<int>)
        case ESPVT_INT3: COPY_AS(core::vector3d<int>)
        case ESPVT_INT4: COPY_AS(core::vector4d<int>)
        case ESPVT_FLOAT: COPY_AS(float)
        case ESPVT_FLOAT2: COPY_AS(core::vector2d<float>)
        case ESPVT_FLOAT3: COPY_AS(core::vector3d<float>)
        case ESPVT_FLOAT4: COPY_AS(core::vector4d<float>)
        case ESPVT_FLOAT4X4: COPY_AS(core::CMatrix4<float>)
        case ESPVT_SAMPLER2D:
        case ESPVT_SAMPLER3D:
        case ESPVT_SAMPLERCUBE:
        case ESPVT_SAMPLERRECT: COPY_AS(boost::intrusive_ptr<ITexture>)
        case ESPVT_COLOR: COPY_AS(SColor)
        case ESPVT_COLORF: COPY_AS(SColorf)
        case ESPVT_LIGHT: COPY_AS(boost::intrusive_ptr<CLight>)
#undef COPY_AS
        default: return true;
        }
    }
    return true;
}

void copyMaterialParameters(const boost::intrusive_ptr<CMaterial>& dst, const boost::intrusive_ptr<const CMaterial>& src)
{
    if (!dst || !src)
        return;
    const SRenderPass* pd = dst->getMaterialRenderer()->getPass(dst->getTechnique(), 0);
    const SRenderPass* ps = src->getMaterialRenderer()->getPass(src->getTechnique(), 0);
    if (!pd || !ps || !pd->Bindings || !ps->Bindings)
        return;
    // Slots are paired by position in pass 0 of each material's current technique, so the
    // parameter ids may differ; slots beyond the shorter list are left alone.
    const u16 n = std::min(pd->getBindingCount(), ps->getBindingCount());
    for (u32 k = 0; k < n; ++k) {
        const u16 a = pd->Bindings[k], b = ps->Bindings[k];
        if (isGlobalBinding(a) || isUnboundBinding(a) || isGlobalBinding(b) || isUnboundBinding(b))
            continue;
        copyParameter(dst, a, src, b);
    }
}

bool compareParameter(const boost::intrusive_ptr<const CMaterial>& a, u16 aId,
                      const boost::intrusive_ptr<const CMaterial>& b, u16 bId)
{
    if (!a || !b)
        return false;
    const SShaderParameterDef* da = a->getDef(aId);
    const SShaderParameterDef* db = b->getDef(bId);
    if (!da || !db || da->ArraySize != db->ArraySize || da->ValueType != db->ValueType)
        return false;
    for (u32 k = 0; k < da->ArraySize; ++k) {
        const u8* ea = a->getElement(aId, k);
        const u8* eb = b->getElement(bId, k);
        switch (da->ValueType) {
        case ESPVT_COLORF: {
            // Colours match within a tolerance per channel: 0.5 and 0.5000005 are equal, 0.5 and
            // 0.50001 are not.
            float fa[4], fb[4];
            std::memcpy(fa, ea, 16);
            std::memcpy(fb, eb, 16);
            for (int c = 0; c < 4; ++c)
                if (std::fabs(fa[c] - fb[c]) >= 1e-6f)
                    return false;
            break;
        }
        case ESPVT_FLOAT4X4:
            if (!matrixElementsEqual(loadRaw<const core::CMatrix4<float>*>(ea), loadRaw<const core::CMatrix4<float>*>(eb)))
                return false;
            break;
        default: {
            const u32 size = valueTypeSize(da->ValueType);
            if (da->ValueType == ESPVT_UBYTE || da->ValueType == ESPVT_FLOAT2X2 || da->ValueType == ESPVT_FLOAT3X3 ||
                size == 0)
                break;
            if (std::memcmp(ea, eb, size) != 0)
                return false;
        }
        }
    }
    return true;
}

// Rewrites triangles of a list, strip or fan as a plain list of 16-bit indices in dst, starting at
// triangleOffset. The result is the byte count for an unindexed source; an indexed one returns 0
// on success too, so 0 alone does not mean failure.
u32 overridePrimitiveStream(const CPrimitiveStream& src, u32 first, u32 end, CPrimitiveStream& dst, u32 triangleOffset,
                            int indexOffset)
{
    const u16 type = src.PrimitiveType;
    if (!dst.IndexBuffer || (type != EPT_TRIANGLES && type != EPT_TRIANGLE_STRIP && type != EPT_TRIANGLE_FAN))
        return 0;
    const bool indexed = (bool)src.IndexBuffer;
    const u32 total = src.getPrimitiveCount();
    // The range from first up to but not including end applies to an indexed source; an unindexed
    // one is taken whole, whatever the two say.
    if (indexed) {
        end = std::min(end, total);
        if (first >= end)
            return 0;
    } else {
        first = 0;
        end = total;
    }
    const u32 count = end - first;
    // Three 16-bit indices make 6 bytes per triangle: offset 10 and count 4 need (10 + 4) * 6 =
    // 84. The sum is formed in 64 bits so that a large offset cannot wrap past the check.
    const u64 dstBytes = ((u64)triangleOffset + count) * 6;
    if (dstBytes > dst.IndexBuffer->getSize()) {
        os::Printer::log("overridePrimitiveStream: destination index buffer too small", ELL_ERROR);
        return 0;
    }
    const u8* in = nullptr;
    u32 indexSize = 0;
    if (indexed) {
        indexSize = CPrimitiveStream::getIndexSize(src.IndexType);
        // Strips and fans read two indices past the triangle number.
        const u64 indices = type == EPT_TRIANGLES ? 3ull * end : (u64)end + 2;
        // Measured up to end rather than count, since triangle numbers run from the start of the
        // index data: a strip with end 4 reads index 5 last, so it needs 4 + 2 = 6.
        if (!indexSize || (u64)src.IndexOffset + indices * indexSize > src.IndexBuffer->getSize()) {
            os::Printer::log("overridePrimitiveStream: source index range outside its buffer", ELL_ERROR);
            return 0;
        }
        in = static_cast<const u8*>(static_cast<const IBuffer*>(src.IndexBuffer.get())->map(EBRMA_LOCAL));
        if (!in)
            return 0;
        in += src.IndexOffset;
    }
    u8* outBytes = static_cast<u8*>(dst.IndexBuffer->map(EBMA_LOCAL_WRITE));
    if (!outBytes) {
        if (in)
            src.IndexBuffer->unmap();
        return 0;
    }
    u16* out = reinterpret_cast<u16*>(outBytes) + (std::size_t)triangleOffset * 3;
    auto index = [&](u32 i) -> u32 {
        switch (indexSize) {
        case 1: return in[i];
        case 2: return loadRaw<u16>(in + 2 * (std::size_t)i);
        default: return loadRaw<u32>(in + 4 * (std::size_t)i);
        }
    };
    // A negative indexOffset works because the unsigned sum wraps back: 10 with -4 gives 6. The
    // sum has to fit in 16 bits, as the cast drops anything higher.
    auto put = [&](u32 k, u32 a, u32 b, u32 c) {
        u16 tri[3] = {(u16)(a + indexOffset), (u16)(b + indexOffset), (u16)(c + indexOffset)};
        std::memcpy(out + 3 * (std::size_t)k, tri, 6);
    };
    for (u32 k = 0; k < count; ++k) {
        const u32 i = first + k;
        // Odd strip triangles swap two corners to keep the winding. For i = 1 the indexed branch
        // reads slots 2, 1, 3 and the unindexed one writes 1, 3, 2: the same turn from another
        // starting corner.
        if (indexed) {
            if (type == EPT_TRIANGLES)
                put(k, index(3 * i), index(3 * i + 1), index(3 * i + 2));
            else if (type == EPT_TRIANGLE_STRIP)
                (i & 1) ? put(k, index(i + 1), index(i), index(i + 2)) : put(k, index(i), index(i + 1), index(i + 2));
            else
                put(k, index(0), index(i + 1), index(i + 2));
        } else {
            if (type == EPT_TRIANGLES)
                put(k, 3 * i, 3 * i + 1, 3 * i + 2);
            else if (type == EPT_TRIANGLE_STRIP)
                (i & 1) ? put(k, i, i + 2, i + 1) : put(k, i, i + 1, i + 2);
            else
                put(k, 0, i + 1, i + 2);
        }
    }
    dst.IndexBuffer->unmap();
    if (in)
        src.IndexBuffer->unmap();
    return indexed ? 0 : count * 6;
}

} // namespace core
} // namespace eng
