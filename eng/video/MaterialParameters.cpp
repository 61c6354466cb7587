/*
 * Holds the tables that describe shader parameter value types and looks after the pointers kept as
 * raw bytes in a block of parameter values. Textures and lights are shared by reference count,
 * while each 4x4 matrix is a pool record belonging to one block. setArrayParameter puts textures
 * into slots. After a block has been copied bytewise, grabParameterValues gives the copy its own
 * references and matrices, and dropParameterValues gives them up again.
 */
#include "eng/os/Printer.h"
#include "eng/video/IMaterialParameters.h"
#include "eng/video/ShaderParameterNames.h"

#include "eng/video/ITexture.h"

namespace eng {
namespace video {

void intrusive_ptr_add_ref(const ITexture* texture) { detail::textureGrab(const_cast<ITexture*>(texture)); }
void intrusive_ptr_release(const ITexture* texture) { detail::textureDrop(const_cast<ITexture*>(texture)); }

namespace detail {

#define PTR_SIZE ((u32)sizeof(void*))

// Bytes per value, indexed by value type. A 4x4 matrix counts as one pointer, because the block
// stores the address of a pool record and not the 64 bytes.
const u32 SShaderParameterTypeInspection::ValueTypeSize[ESPVT_COUNT] = {
    1, 4, 8, 12, 16, 4, 8, 12, 16, 16, 36, PTR_SIZE, PTR_SIZE, PTR_SIZE, PTR_SIZE, PTR_SIZE, 4, 16, PTR_SIZE};
// Number of base elements per value; a 4x4 matrix has 16 here although its slot is a single
// pointer.
const u32 SShaderParameterTypeInspection::ValueTypeArraySize[ESPVT_COUNT] = {1, 1, 2, 3, 4, 1,  2, 3, 4, 4,
                                                                             9, 16, 1, 1, 1, 1, 4, 4, 1};
const u8 SShaderParameterTypeInspection::ValueTypeBaseType[ESPVT_COUNT] = {
    ESPVT_UBYTE,     ESPVT_INT,         ESPVT_INT,         ESPVT_INT,         ESPVT_INT,       ESPVT_FLOAT,
    ESPVT_FLOAT,     ESPVT_FLOAT,       ESPVT_FLOAT,       ESPVT_FLOAT,       ESPVT_FLOAT,     ESPVT_FLOAT,
    ESPVT_SAMPLER2D, ESPVT_SAMPLER3D,   ESPVT_SAMPLERCUBE, ESPVT_SAMPLERRECT, ESPVT_UBYTE,     ESPVT_FLOAT,
    ESPVT_LIGHT};

#define B(n) (1u << (n))
// Row n has a bit for each type that goes with type n. Int and float pair up, as do float4 and the
// two colour types; the rest match only themselves. The table is symmetric, so an added pair needs
// a bit in both rows.
const u32 SShaderParameterTypeInspection::Convertions[ESPVT_COUNT] = {
    B(ESPVT_UBYTE),
    B(ESPVT_INT) | B(ESPVT_FLOAT),
    B(ESPVT_INT2),
    B(ESPVT_INT3),
    B(ESPVT_INT4),
    B(ESPVT_INT) | B(ESPVT_FLOAT),
    B(ESPVT_FLOAT2),
    B(ESPVT_FLOAT3),
    B(ESPVT_FLOAT4) | B(ESPVT_COLOR) | B(ESPVT_COLORF),
    B(ESPVT_FLOAT2X2),
    B(ESPVT_FLOAT3X3),
    B(ESPVT_FLOAT4X4),
    B(ESPVT_SAMPLER2D),
    B(ESPVT_SAMPLER3D),
    B(ESPVT_SAMPLERCUBE),
    B(ESPVT_SAMPLERRECT),
    B(ESPVT_FLOAT4) | B(ESPVT_COLOR) | B(ESPVT_COLORF),
    B(ESPVT_FLOAT4) | B(ESPVT_COLOR) | B(ESPVT_COLORF),
    B(ESPVT_LIGHT)};
#undef B

void textureGrab(ITexture* texture)
{
    if (texture)
        texture->grab();
}
void textureDrop(ITexture* texture)
{
    if (texture)
        texture->drop();
}
// Relies on the four sampler types following each other in the order of the texture types. Null
// counts as a 2D sampler.
u8 textureSamplerType(const ITexture* texture)
{
    return (u8)(ESPVT_SAMPLER2D + (texture ? ((u32)texture->getType() & 3u) : 0u));
}

// Writes 64 bytes of elements, one identity flag and three zero bytes. A null record is written as
// the identity matrix with the flag set.
void matrixRecordBytes(const core::CMatrix4<float>* record, u8 out[68])
{
    const core::CMatrix4<float>& m = record ? *record : core::IdentityMatrix;
    for (u32 j = 0; j < 16; ++j) {
        const float f = m[j];
        std::memcpy(out + 4 * j, &f, 4);
    }
    out[64] = record ? (u8)(record->getDefinitelyIdentityMatrix() ? 1 : 0) : 1;
    // Zeroed so that the unused bytes don't differ between equal matrices.
    out[65] = out[66] = out[67] = 0;
}

// Sets every element of a texture array. dst is the first slot itself, so def->Index isn't added
// here. A stride of 0 means the source pointers are tightly packed.
void setArrayParameter(const SShaderParameterDef* def, u8* dst, const boost::intrusive_ptr<ITexture>* src, int stride)
{
    if (!def || !dst || !src)
        return;
    const u32 step = stride == 0 ? (u32)sizeof(boost::intrusive_ptr<ITexture>) : (u32)stride;
    const u8* s = reinterpret_cast<const u8*>(src);
    for (u32 k = 0; k < def->ArraySize; ++k) {
        const boost::intrusive_ptr<ITexture>* t =
            reinterpret_cast<const boost::intrusive_ptr<ITexture>*>(s + (std::size_t)k * step);
        ITexture* tex = t->get();
        // A null texture passes and empties the slot. On a type mismatch the slot keeps its old
        // texture and the loop goes on.
        if (tex && textureSamplerType(tex) != def->ValueType) {
            const char* want = def->ValueType == ESPVT_UNKNOWN
                                   ? "unknown"
                                   : getStringInternal((E_SHADER_PARAMETER_VALUE_TYPE)def->ValueType);
            const char* have = getStringInternal((E_SHADER_PARAMETER_VALUE_TYPE)textureSamplerType(tex));
            os::Printer::logf(ELL_ERROR, "Material Parameter Error: trying to set parameter %s of type %s from type %s",
                              def->Name.c_str(), want ? want : "unknown", have ? have : "unknown");
            continue;
        }
        u8* p = dst + (std::size_t)k * PTR_SIZE;
        ITexture* old = loadRaw<ITexture*>(p);
        // The new texture is grabbed before the old one is dropped; if both are the same object,
        // the other order could destroy it.
        textureGrab(tex);
        storeRaw<ITexture*>(p, tex);
        textureDrop(old);
    }
}

// Types stored by value own nothing and are skipped.
void dropParameterValues(const SShaderParameterDef& def, u8* values)
{
    const u8 vt = def.ValueType;
    if (!isHandleValueType(vt) && vt != ESPVT_FLOAT4X4)
        return;
    for (u32 k = 0; k < def.ArraySize; ++k) {
        u8* p = values + def.Index + (std::size_t)k * PTR_SIZE;
        if (vt == ESPVT_FLOAT4X4)
            memory::Matrix4Pool::release(loadRaw<core::CMatrix4<float>*>(p));
        else if (vt == ESPVT_LIGHT) {
            CLight* l = loadRaw<CLight*>(p);
            if (l)
                intrusive_ptr_release(l);
        } else
            textureDrop(loadRaw<ITexture*>(p));
        // Cleared so that a second call finds null and releases nothing twice.
        storeRaw<void*>(p, nullptr);
    }
}

// Meant for a block whose bytes were copied from another: until this runs, both blocks hold the
// same pointers with only one set of references.
void grabParameterValues(const SShaderParameterDef& def, u8* values)
{
    const u8 vt = def.ValueType;
    if (!isHandleValueType(vt) && vt != ESPVT_FLOAT4X4)
        return;
    for (u32 k = 0; k < def.ArraySize; ++k) {
        u8* p = values + def.Index + (std::size_t)k * PTR_SIZE;
        if (vt == ESPVT_FLOAT4X4) {
            const core::CMatrix4<float>* rec = loadRaw<core::CMatrix4<float>*>(p);
            if (rec) {
                // Matrix records have no reference count, so sharing one would lead to a double
                // release. The new record has unspecified contents and is overwritten whole.
                core::CMatrix4<float>* copy = memory::Matrix4Pool::allocate();
                *copy = *rec;
                storeRaw(p, copy);
            }
        } else if (vt == ESPVT_LIGHT) {
            CLight* l = loadRaw<CLight*>(p);
            if (l)
                intrusive_ptr_add_ref(l);
        } else
            textureGrab(loadRaw<ITexture*>(p));
    }
}

} // namespace detail
} // namespace video
} // namespace eng
