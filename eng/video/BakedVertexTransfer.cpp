/*
 * Bakes a run of vertices from a draw's streams into the streams of a batch. overrideVertexStreams
 * picks the attributes, checks their ranges and lists them as jobs, then maps the buffers and has
 * copyAttribute or writeDefault fill each one. For positions, directions and texture coordinates,
 * copyAttribute sets up a component with a matrix and passes it to a loop for the value type.
 * Packed input may have its decoding folded into that matrix first, which changes the component,
 * so each attribute gets a fresh one.
 */
#include "eng/video/BakedVertexTransfer.h"

#include "eng/os/Printer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IShader.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace core {

using namespace video;

namespace {
// Factors that bring signed packed components to about -1 to 1: a short of 32767 and a byte of 127
// both become 1.
constexpr float InvShort = 1.f / 32767.f;
constexpr float InvByte = 1.f / 127.f;

// Reads through memcpy because an attribute may start at any byte offset, where a direct typed
// read could be misaligned. The store functions write the same way.
template <class T>
T load(const u8* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Strides count bytes, not elements, hence the step through a byte pointer.
template <class Out>
Out* advance(Out* out, u32 stride)
{
    return (Out*)((u8*)out + stride);
}

// m applied to (x, y, z, w) with w = 1 for points, 0 for directions.
vector3d<float> apply(const float* m, float x, float y, float z, float w)
{
    // The matrix is stored by columns with the translation in m[12] to m[14], so w = 0 leaves a
    // direction unmoved.
    return vector3d<float>(m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
                           m[2] * x + m[6] * y + m[10] * z + m[14] * w);
}

void store(vector3d<float>* out, const vector3d<float>& v) { std::memcpy((void*)out, &v, sizeof(v)); }
void store(vector2d<float>* out, float u, float v)
{
    const float uv[2] = {u, v};
    std::memcpy((void*)out, uv, sizeof(uv));
}

// Scales the 3 x 3 part (the diagonal of an identity) and clears the identity mark.
void scaleRotation(CMatrix4<float>& m, float s)
{
    // Has to be read before pointer(), which drops the mark on a matrix that is not const. With
    // the mark gone, the loops that follow use the matrix and so the scale in it.
    const bool identity = m.getDefinitelyIdentityMatrix();
    float* p = m.pointer();
    for (u32 c = 0; c < 3; ++c)
        for (u32 r = 0; r < 3; ++r)
            p[4 * c + r] = identity ? (r == c ? s : 0.f) : p[4 * c + r] * s;
}

// Transforms of one call: the world matrix, the decode records, the texture matrices.
struct STransferContext {
    const CVertexStreams& Source;
    const CMatrix4<float>& World;
    const CMaterial* Material;
    const CMaterialRenderer* Renderer;
    // Where the next search starts. 0xFFFF means a search has already missed, and later coordinate
    // sets get the identity without asking the renderer again.
    u16 TexMatrixSearch = 0;

    const vector3d<float>* decode(u32 record, u32 stateBit) const
    {
        // Null tells the loops that the stream's values are to be used as they are.
        return (Source.getState() & stateBit) ? Source.getDecode(record) : nullptr;
    }
    // The material's next texture matrix, or the identity after the first miss.
    CMatrix4<float> nextTextureMatrix()
    {
        CMatrix4<float> m;
        if (TexMatrixSearch == 0xFFFF || !Renderer || !Material)
            return m;
        const u16 id = Renderer->getParameterID(ESPT_TEXTURE_MATRIX, TexMatrixSearch);
        if (id == 0xFFFF) {
            TexMatrixSearch = 0xFFFF;
            return m;
        }
        Material->getParameter(id, 0, m);
        // Moving past the found id makes the next call find the following matrix. Matrices are
        // thus given out in the order in which coordinate sets are copied, not by set number.
        TexMatrixSearch = (u16)(id + 1);
        return m;
    }
};

// Mapped buffers of one side, each mapped once per call.
class CMappedBuffers {
public:
    // The flag chooses the mapping mode of all buffers held here, so reading and writing need one
    // object each.
    explicit CMappedBuffers(bool write) : Write(write) {}
    ~CMappedBuffers()
    {
        // Only successful mappings are counted, so each gets exactly one unmap, on whichever path
        // the call ends.
        for (u32 i = 0; i < Count; ++i)
            Buffers[i]->unmap();
    }
    CMappedBuffers(const CMappedBuffers&) = delete;
    CMappedBuffers& operator=(const CMappedBuffers&) = delete;

    u8* get(IBuffer* b)
    {
        // Interleaved attributes share one buffer; they get the pointer of the first mapping
        // instead of mapping it again.
        for (u32 i = 0; i < Count; ++i)
            if (Buffers[i] == b)
                return Data[i];
        if (Count == EVA_COUNT)
            return nullptr;
        u8* d = Write ? (u8*)b->map(EBMA_LOCAL_WRITE) : (u8*)b->map(EBRMA_LOCAL);
        // A failed mapping is not remembered, so the next attribute in the same buffer tries
        // again.
        if (!d)
            return nullptr;
        Buffers[Count] = b;
        Data[Count++] = d;
        return d;
    }

private:
    bool Write;
    u32 Count = 0;
    IBuffer* Buffers[EVA_COUNT] = {};
    u8* Data[EVA_COUNT] = {};
};

// Whether n vertices of the record from vertex first lie inside its buffer.
bool inside(const SVertexStream& s, u32 first, u32 n, u32 bytes)
{
    // Without this exit, first = 0 and n = 0 would make first + n - 1 wrap to a huge index.
    if (n == 0)
        return true;
    // The last vertex needs only its own bytes, not a full stride. With offset 12, stride 32,
    // first 10, n 4 and 12 bytes, the end is 12 + 32 * 13 + 12 = 440. The 64-bit sum keeps large
    // offsets from wrapping past the test.
    const u64 end = (u64)s.Offset + (u64)s.Stride * (first + n - 1) + bytes;
    return end <= s.Buffer->getSize();
}

// Relies on the tangents and binormals being consecutive in the enumeration.
bool isDirection(u32 a) { return a == EVA_NORMAL || (a >= EVA_TANGENT0 && a <= EVA_BINORMAL3); }

// Directions become the unit Y axis, texture coordinates zero and colour the given value. Other
// attributes have no default, and their bytes in the target stay untouched.
void writeDefault(u32 a, u8* out, u32 stride, u32 n, u32 color)
{
    for (u32 i = 0; i < n; ++i, out += stride) {
        if (isDirection(a))
            store((vector3d<float>*)out, vector3d<float>(0.f, 1.f, 0.f));
        else if (a >= EVA_TEXCOORD0 && a <= EVA_TEXCOORD7)
            store((vector2d<float>*)out, 0.f, 0.f);
        else if (a == EVA_COLOR0)
            std::memcpy(out, &color, 4);
    }
}

// Bytes the target format writes per vertex for the attribute.
u32 targetBytes(u32 a)
{
    // These sizes must agree with what copyAttribute and writeDefault store, since the range check
    // on the target relies on them. Skin indices take 16 bytes because they are written as four
    // floats. A result of 0 keeps the attribute out of the job list.
    if (a == EVA_POSITION || isDirection(a))
        return 12;
    if (a == EVA_COLOR0)
        return 4;
    if (a == EVA_SKIN_WEIGHTS || a == EVA_SKIN_INDICES)
        return 16;
    if (a >= EVA_TEXCOORD0 && a <= EVA_TEXCOORD7)
        return 8;
    return 0;
}

void copyPositions(u8* out, u32 outStride, const u8* in, u32 inStride, u16 type, u16 n, STransformPositionComponent& t)
{
    vector3d<float>* o = (vector3d<float>*)out;
    if (type == EVAVT_FLOAT) {
        const bool identity = t.Matrix.getDefinitelyIdentityMatrix();
        const float* m = static_cast<const CMatrix4<float>&>(t.Matrix).pointer();
        for (u16 i = 0; i < n; ++i, in += inStride, o = advance(o, outStride)) {
            const float x = load<float>(in), y = load<float>(in + 4), z = load<float>(in + 8);
            store(o, identity ? vector3d<float>(x, y, z) : apply(m, x, y, z, 1.f));
        }
    } else if (type == EVAVT_SHORT) {
        // Folds the decoding before the loop, which ignores Scale and Offset when the matrix is
        // not the identity. The argument is not used.
        t.setConvertType(nullptr);
        copyComponent<vector3d<float>, vector3d<short>, STransformPositionComponent>(
            o, outStride, (const vector3d<short>*)in, inStride, n, t);
    }
}

void copyAttribute(u32 a, u8* out, u32 outStride, const u8* in, const SVertexStream& from, u16 n,
                   STransferContext& ctx, bool textureMatrices)
{
    const u32 inStride = from.Stride;
    const u16 type = from.Type;
    if (a == EVA_POSITION) {
        STransformPositionComponent t;
        t.Matrix = ctx.World;
        t.Scale = ctx.decode(0, CVertexStreams::ES_QUANTIZED_BASE);
        // A decode record is two vectors in a row, the scale and then the offset.
        t.Offset = t.Scale ? t.Scale + 1 : nullptr;
        copyPositions(out, outStride, in, inStride, type, n, t);
    } else if (a >= EVA_TEXCOORD0 && a <= EVA_TEXCOORD7) {
        const u32 set = a - EVA_TEXCOORD0;
        STransformTexCoordComponent t;
        if (textureMatrices)
            t.Matrix = ctx.nextTextureMatrix();
        // Record 0 belongs to the position, so set 2 uses record 3 and the state bit three places
        // above the base.
        const vector3d<float>* d = ctx.decode(set + 1, CVertexStreams::ES_QUANTIZED_BASE << (set + 1));
        t.Scale = d ? &d[0].X : nullptr;
        t.Offset = d ? &d[1].X : nullptr;
        copyComponentSF<vector2d<float>, STransformTexCoordComponent>((vector2d<float>*)out, outStride, in, inStride,
                                                                      (E_VERTEX_ATTRIBUTE_VALUE_TYPE)type, n, t);
    } else if (isDirection(a)) {
        STransformNormalComponent t;
        t.Matrix = ctx.World;
        copyComponentBSF<vector3d<float>, STransformNormalComponent>((vector3d<float>*)out, outStride, in, inStride,
                                                                     (E_VERTEX_ATTRIBUTE_VALUE_TYPE)type, n, t);
    } else if (a == EVA_COLOR0) {
        for (u16 i = 0; i < n; ++i, in += inStride, out += outStride)
            std::memcpy(out, in, 4);
    } else if (a == EVA_SKIN_WEIGHTS) {
        for (u16 i = 0; i < n; ++i, in += inStride, out += outStride) {
            // Clearing first gives absent weights the value 0: a 12-byte record fills three floats
            // and leaves the fourth at zero.
            std::memset(out, 0, 16);
            std::memcpy(out, in, from.getValueSize() < 16 ? from.getValueSize() : 16);
        }
    } else if (a == EVA_SKIN_INDICES) {
        for (u16 i = 0; i < n; ++i, in += inStride, out += outStride) {
            // The four index bytes are widened to floats by value, so 7 becomes 7.0; they are not
            // normalised.
            const float f[4] = {(float)in[0], (float)in[1], (float)in[2], (float)in[3]};
            std::memcpy(out, f, sizeof(f));
        }
    }
}

// Bytes the copy reads per source vertex: never less than the record holds.
u32 sourceBytes(u32 a, const SVertexStream& s)
{
    const u32 size = SVertexAttributeTypeInspection::getValueTypeSize(s.Type);
    const u32 read = a == EVA_POSITION || isDirection(a) ? 3 * size
                     : a >= EVA_TEXCOORD0 && a <= EVA_TEXCOORD7 ? 2 * size
                                                                : 4;
    // Taking the larger size covers both cases: a position of three shorts reads 6 bytes, but a
    // record of four shorts counts as 8.
    return read > s.getValueSize() ? read : s.getValueSize();
}

// The first "Diffuse Color" of the material, white when its renderer has none.
u32 defaultColor(const CMaterial* material, const CMaterialRenderer* renderer)
{
    SColor c(0xFFFFFFFFu);
    const u16 id = renderer ? renderer->getParameterID(ESPT_DIFFUSE_COLOR) : 0xFFFF;
    if (id != 0xFFFF && material)
        material->getParameter(id, 0, c);
    return c.color;
}
} // namespace

// Does nothing when part of the decoding is absent. It must run at most once per component, as a
// second call would apply scale and offset again.
void STransformPositionComponent::setConvertType(void*)
{
    // An identity world decodes in the loop itself.
    if (Matrix.getDefinitelyIdentityMatrix() || !Scale || !Offset)
        return;
    float* m = Matrix.pointer();
    const vector3d<float> s = *Scale, o = *Offset;
    // The offset goes through the matrix before the columns are scaled, as it is already in
    // decoded units. On one axis, with m[0] = 2, m[12] = 1, scale 0.5 and offset 5, m[12] becomes
    // 11 and m[0] becomes 1. A stored 4 then gives 4 + 11 = 15, the same as 2 * (0.5 * 4 + 5) + 1.
    m[12] += m[0] * o.X + m[4] * o.Y + m[8] * o.Z;
    m[13] += m[1] * o.X + m[5] * o.Y + m[9] * o.Z;
    m[14] += m[2] * o.X + m[6] * o.Y + m[10] * o.Z;
    for (u32 r = 0; r < 3; ++r) {
        m[r] *= s.X;
        m[4 + r] *= s.Y;
        m[8 + r] *= s.Z;
    }
}

// A matrix that is not the identity must already contain the decoding, because only the identity
// path looks at Scale and Offset. With neither, the raw shorts are stored as floats.
template <>
vector3d<float>* copyComponent<vector3d<float>, vector3d<short>, STransformPositionComponent>(
    vector3d<float>* out, u32 outStride, const vector3d<short>* in, u32 inStride, u16 count,
    STransformPositionComponent& t)
{
    const u8* p = (const u8*)in;
    const bool identity = t.Matrix.getDefinitelyIdentityMatrix();
    const float* m = static_cast<const CMatrix4<float>&>(t.Matrix).pointer();
    for (u16 i = 0; i < count; ++i, p += inStride, out = advance(out, outStride)) {
        const float x = load<s16>(p), y = load<s16>(p + 2), z = load<s16>(p + 4);
        if (!identity)
            store(out, apply(m, x, y, z, 1.f));
        else if (t.Scale && t.Offset)
            store(out, vector3d<float>(t.Offset->X + t.Scale->X * x, t.Offset->Y + t.Scale->Y * y,
                                       t.Offset->Z + t.Scale->Z * z));
        else
            store(out, vector3d<float>(x, y, z));
    }
    return out;
}

template <class In>
static vector3d<float>* copyDirections(vector3d<float>* out, u32 outStride, const u8* p, u32 inStride, u16 count,
                                       const CMatrix4<float>& matrix, float scale)
{
    const bool identity = matrix.getDefinitelyIdentityMatrix();
    const float* m = matrix.pointer();
    for (u16 i = 0; i < count; ++i, p += inStride, out = advance(out, outStride)) {
        const float x = load<In>(p), y = load<In>(p + sizeof(In)), z = load<In>(p + 2 * sizeof(In));
        // The scale argument counts only for an identity matrix. Any other matrix must carry it
        // already, as copyComponentBSF arranges through scaleRotation.
        store(out, identity ? vector3d<float>(x * scale, y * scale, z * scale) : apply(m, x, y, z, 0.f));
    }
    return out;
}

template <>
vector3d<float>* copyComponent<vector3d<float>, vector3d<char>, STransformNormalComponent>(
    vector3d<float>* out, u32 outStride, const vector3d<char>* in, u32 inStride, u16 count, STransformNormalComponent& t)
{
    // Reads as s8 because plain char is unsigned on some platforms, where a stored -127 would come
    // out as 129.
    return copyDirections<s8>(out, outStride, (const u8*)in, inStride, count, t.Matrix, InvByte);
}

template <>
vector3d<float>* copyComponent<vector3d<float>, vector3d<short>, STransformNormalComponent>(
    vector3d<float>* out, u32 outStride, const vector3d<short>* in, u32 inStride, u16 count,
    STransformNormalComponent& t)
{
    return copyDirections<s16>(out, outStride, (const u8*)in, inStride, count, t.Matrix, InvShort);
}

// For packed input this changes the component's matrix, so using the same component for a second
// call would scale twice. A type not listed writes nothing and returns the output pointer unmoved.
template <>
vector3d<float>* copyComponentBSF<vector3d<float>, STransformNormalComponent>(vector3d<float>* out, u32 outStride,
                                                                              const u8* in, u32 inStride,
                                                                              E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                                                                              u16 count, STransformNormalComponent& t)
{
    switch (type) {
    case EVAVT_FLOAT: return copyDirections<float>(out, outStride, in, inStride, count, t.Matrix, 1.f);
    case EVAVT_SHORT:
        scaleRotation(t.Matrix, InvShort);
        return copyComponent<vector3d<float>, vector3d<short>, STransformNormalComponent>(
            out, outStride, (const vector3d<short>*)in, inStride, count, t);
    case EVAVT_BYTE:
        scaleRotation(t.Matrix, InvByte);
        return copyComponent<vector3d<float>, vector3d<char>, STransformNormalComponent>(
            out, outStride, (const vector3d<char>*)in, inStride, count, t);
    default: return out;
    }
}

template <>
vector2d<float>* copyComponentSF<vector2d<float>, STransformTexCoordComponent>(vector2d<float>* out, u32 outStride,
                                                                               const u8* in, u32 inStride,
                                                                               E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                                                                               u16 count, STransformTexCoordComponent& t)
{
    if (type != EVAVT_FLOAT && type != EVAVT_SHORT)
        return out;
    const bool identity = t.Matrix.getDefinitelyIdentityMatrix();
    // Only shorts are decoded; float coordinates go straight to the matrix. Folded keeps a second
    // call with the same component from applying the decoding again.
    if (type == EVAVT_SHORT && !identity && t.Scale && t.Offset && !t.Folded) {
        float* m = t.Matrix.pointer();
        // A texture matrix keeps its translation in m[8] and m[9], and it is updated before the
        // columns are scaled. With m[0] = 2, m[4] = 0, m[8] = 0.1, scale 0.01 and offset 0.5, a
        // stored 50 gives 0.02 * 50 + 1.1 = 2.1, the same as 2 * 1.0 + 0.1.
        m[8] += m[0] * t.Offset[0] + m[4] * t.Offset[1];
        m[9] += m[1] * t.Offset[0] + m[5] * t.Offset[1];
        m[0] *= t.Scale[0], m[1] *= t.Scale[0];
        m[4] *= t.Scale[1], m[5] *= t.Scale[1];
        t.Folded = true;
    }
    const float* m = static_cast<const CMatrix4<float>&>(t.Matrix).pointer();
    for (u16 i = 0; i < count; ++i, in += inStride, out = advance(out, outStride)) {
        float u, v;
        if (type == EVAVT_FLOAT) {
            u = load<float>(in);
            v = load<float>(in + 4);
        } else {
            u = load<s16>(in);
            v = load<s16>(in + 2);
            if (identity && t.Scale && t.Offset) {
                u = u * t.Scale[0] + t.Offset[0];
                v = v * t.Scale[1] + t.Offset[1];
            }
        }
        if (identity)
            store(out, u, v);
        else
            store(out, m[0] * u + m[4] * v + m[8], m[1] * u + m[5] * v + m[9]);
    }
    return out;
}

// The maps are indexed by attribute and give the record number in each stream set. A missing
// object, pass or shader ends the call without a log line and with nothing written.
template <bool WorldSpace, bool TextureMatrices, bool Defaults>
void overrideVertexStreams(const u8* sourceMap, const boost::intrusive_ptr<const CVertexStreams>& source,
                           u16 firstVertex, u16 endVertex, const u8* targetMap,
                           const boost::intrusive_ptr<CVertexStreams>& target, const CMaterial* material, u8 technique,
                           const IVideoDriver* driver, u16 targetVertex, u32 mask)
{
    const CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!source || !target || !driver || !renderer || technique >= renderer->getTechniqueCount() ||
        renderer->getTechnique(technique).PassCount == 0)
        return;
    const SRenderPass* pass = renderer->getPass(technique, 0);
    boost::intrusive_ptr<const IShader> shader(pass->Shader);
    if (!shader)
        return;
    // The end is exclusive, so 10 to 14 means four vertices; endVertex must not be below
    // firstVertex.
    const u16 n = (u16)(endVertex - firstVertex);
    // An attribute is baked only if the shader reads it, the caller asks for it and the target
    // holds it.
    const u32 inForce = shader->getVertexAttributeMask() & mask & target->getAttributeMask();
    // Every range is checked before anything is written: a draw is baked whole or not at all.
    struct SJob {
        u32 Attribute;
        const SVertexStream* From;
        const SVertexStream* To;
    } jobs[EVA_COUNT];
    u32 jobCount = 0;
    for (u32 i = 0; i < shader->getVertexAttributeCount(); ++i) {
        const u32 a = shader->getVertexAttributes()[i].Attribute;
        // The bound comes first because the attribute is then used as a shift count and as an
        // index into both maps.
        if (a >= EVA_COUNT || !((inForce >> a) & 1u) || targetBytes(a) == 0)
            continue;
        const u8 s = sourceMap[a], d = targetMap[a];
        // A record number past the end, or a record without a buffer, counts as no stream.
        const SVertexStream* to = d < target->getRecordCount() && (*target)[d].Buffer ? &(*target)[d] : nullptr;
        const SVertexStream* from = s < source->getRecordCount() && (*source)[s].Buffer ? &(*source)[s] : nullptr;
        // Without a source the target is filled only when Defaults is set; otherwise its bytes
        // stay as they are.
        if (!to || (!from && !Defaults))
            continue;
        if (!inside(*to, targetVertex, n, targetBytes(a))) {
            os::Printer::logf(ELL_ERROR, "baking: %u vertices from %u do not fit the batch buffer", (unsigned)n,
                              (unsigned)targetVertex);
            return;
        }
        if (from && !inside(*from, firstVertex, n, sourceBytes(a, *from))) {
            os::Printer::logf(ELL_ERROR, "baking: vertices %u to %u lie outside the source buffer",
                              (unsigned)firstVertex, (unsigned)endVertex);
            return;
        }
        jobs[jobCount++] = SJob{a, from, to};
    }
    // Uses the world matrix the driver holds at this moment, so the draw's own has to be set
    // before the call.
    STransferContext ctx{*source, driver->getTransform(ETS_WORLD), material, renderer};
    CMappedBuffers reads(false), writes(true);
    bool colorLooked = false;
    u32 color = 0xFFFFFFFFu;
    for (u32 j = 0; j < jobCount; ++j) {
        const SJob& job = jobs[j];
        u8* out = writes.get(job.To->Buffer.get());
        // A buffer that cannot be mapped costs only the attributes in it; the other jobs still
        // run.
        if (!out)
            continue;
        out += job.To->Offset + (std::size_t)job.To->Stride * targetVertex;
        if (!job.From) {
            // The material is asked for its colour only when a colour stream is missing, and once
            // per call.
            if (job.Attribute == EVA_COLOR0 && !colorLooked) {
                color = defaultColor(material, renderer);
                colorLooked = true;
            }
            writeDefault(job.Attribute, out, job.To->Stride, n, color);
            continue;
        }
        const u8* in = reads.get(job.From->Buffer.get());
        if (!in)
            continue;
        in += job.From->Offset + (std::size_t)job.From->Stride * firstVertex;
        copyAttribute(job.Attribute, out, job.To->Stride, in, *job.From, n, ctx, TextureMatrices);
    }
}

// The template's body is in this source file, so other files can link only against the
// combinations instantiated here.
template void overrideVertexStreams<true, false, true>(const u8*, const boost::intrusive_ptr<const CVertexStreams>&, u16,
                                                       u16, const u8*, const boost::intrusive_ptr<CVertexStreams>&,
                                                       const CMaterial*, u8, const IVideoDriver*, u16, u32);
template void overrideVertexStreams<true, true, true>(const u8*, const boost::intrusive_ptr<const CVertexStreams>&, u16,
                                                      u16, const u8*, const boost::intrusive_ptr<CVertexStreams>&,
                                                      const CMaterial*, u8, const IVideoDriver*, u16, u32);

} // namespace core
} // namespace eng
