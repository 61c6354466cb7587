#pragma once
// Typed access to a block of parameter values described by a table of
// parameter definitions. Shared by material instances, material renderers
// (their defaults) and the global parameter manager.
#include "eng/core/SColor.h"
#include "eng/core/matrix4.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "eng/core/vector4d.h"
#include "eng/video/CLight.h"
#include "eng/video/SShaderParameterDef.h"

#include <boost/intrusive_ptr.hpp>

#include <cmath>
#include <cstring>

namespace eng {
namespace video {

class ITexture;

// Counted texture handles that work whether or not the texture class is visible.
void intrusive_ptr_add_ref(const ITexture* texture);
void intrusive_ptr_release(const ITexture* texture);

namespace detail {

struct SShaderParameterTypeInspection {
    // Bytes one element takes in a value block (handles take a pointer).
    static const u32 ValueTypeSize[ESPVT_COUNT];
    static const u32 ValueTypeArraySize[ESPVT_COUNT];
    static const u8 ValueTypeBaseType[ESPVT_COUNT];
    // Bit n: a value of type n may be stored into this type.
    static const u32 Convertions[ESPVT_COUNT];
};

inline u32 valueTypeSize(u32 valueType)
{
    return valueType < ESPVT_COUNT ? SShaderParameterTypeInspection::ValueTypeSize[valueType] : 0;
}
inline bool isSamplerValueType(u32 vt) { return vt >= ESPVT_SAMPLER2D && vt <= ESPVT_SAMPLERRECT; }
inline bool isHandleValueType(u32 vt) { return isSamplerValueType(vt) || vt == ESPVT_LIGHT; }

// Texture handles as the value blocks hold them.
void textureGrab(ITexture* texture);
void textureDrop(ITexture* texture);
// 12 + (the texture's type & 3).
u8 textureSamplerType(const ITexture* texture);

// The 68 bytes a matrix record contributes to hashes and orderings
// (16 floats, the identity flag, three zero bytes); null is the identity.
void matrixRecordBytes(const core::CMatrix4<float>* record, u8 out[68]);

// Sets every texture of an array parameter; a texture of another sampler type
// is skipped with a log line.
void setArrayParameter(const SShaderParameterDef* def, u8* dst, const boost::intrusive_ptr<ITexture>* src, int stride);

// Raw element access: value blocks hold pointers at unaligned offsets.
template <class T>
inline T loadRaw(const u8* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <class T>
inline void storeRaw(u8* p, const T& v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Releases the handles and matrix records of one parameter, storing null.
void dropParameterValues(const SShaderParameterDef& def, u8* values);
// After a raw copy: the copy takes its own references and matrix records.
void grabParameterValues(const SShaderParameterDef& def, u8* values);

// Owner supplies: getParameterDefsImpl(), getParameterCountImpl(), getValuesImpl(), markDirtyImpl().
template <class Owner, class Base>
class IMaterialParameters : public Base {
public:
    bool setParameter(u16 id, u32 i, const int& v) { return setPlain(id, i, ESPVT_INT, &v, sizeof(v)); }
    bool setParameter(u16 id, u32 i, const core::vector2d<int>& v) { return setPlain(id, i, ESPVT_INT2, &v, 8); }
    bool setParameter(u16 id, u32 i, const core::vector3d<int>& v) { return setPlain(id, i, ESPVT_INT3, &v, 12); }
    bool setParameter(u16 id, u32 i, const core::vector4d<int>& v) { return setPlain(id, i, ESPVT_INT4, &v, 16); }
    bool setParameter(u16 id, u32 i, const float& v) { return setPlain(id, i, ESPVT_FLOAT, &v, 4); }
    bool setParameter(u16 id, u32 i, const core::vector2d<float>& v) { return setPlain(id, i, ESPVT_FLOAT2, &v, 8); }
    bool setParameter(u16 id, u32 i, const core::vector3d<float>& v) { return setPlain(id, i, ESPVT_FLOAT3, &v, 12); }
    bool setParameter(u16 id, u32 i, const core::vector4d<float>& v) { return setPlain(id, i, ESPVT_FLOAT4, &v, 16); }
    bool setParameter(u16 id, u32 i, const SColor& v) { return setPlain(id, i, ESPVT_COLOR, &v.color, 4); }
    bool setParameter(u16 id, u32 i, const SColorf& v)
    {
        const float f[4] = {v.r, v.g, v.b, v.a};
        return setPlain(id, i, ESPVT_COLORF, f, 16);
    }
    bool setParameter(u16 id, u32 i, const boost::intrusive_ptr<CLight>& v);
    bool setParameter(u16 id, u32 i, const core::CMatrix4<float>& v);
    bool setParameter(u16 id, u32 i, const boost::intrusive_ptr<ITexture>& v);

    bool setParameterCvt(u16 id, u32 i, const float& v);
    bool setParameterCvt(u16 id, u32 i, const core::vector2d<float>& v)
    {
        return setPlain(id, i, ESPVT_FLOAT2, &v, 8);
    }
    bool setParameterCvt(u16 id, u32 i, const core::vector3d<float>& v)
    {
        return setPlain(id, i, ESPVT_FLOAT3, &v, 12);
    }
    bool setParameterCvt(u16 id, u32 i, const core::vector4d<float>& v)
    {
        const float f[4] = {v.X, v.Y, v.Z, v.W};
        return setFloat4Cvt(id, i, f);
    }
    bool setParameterCvt(u16 id, u32 i, const SColor& v)
    {
        const float f[4] = {v.getRed() / 255.f, v.getGreen() / 255.f, v.getBlue() / 255.f, v.getAlpha() / 255.f};
        // a colour into a colour keeps its bytes exactly
        const SShaderParameterDef* def = getDef(id);
        if (def && def->ValueType == ESPVT_COLOR)
            return setParameter(id, i, v);
        return setFloat4Cvt(id, i, f);
    }
    bool setParameterCvt(u16 id, u32 i, const SColorf& v)
    {
        const float f[4] = {v.r, v.g, v.b, v.a};
        return setFloat4Cvt(id, i, f);
    }

    // Whole arrays; element k is read at src + k * stride bytes (0: sizeof(T)).
    bool setParameterCvt(u16 id, const int* src, int stride) { return setArrayCvt(id, ESPVT_INT, src, stride); }
    bool setParameterCvt(u16 id, const float* src, int stride) { return setArrayCvt(id, ESPVT_FLOAT, src, stride); }
    bool setParameterCvt(u16 id, const core::vector4d<float>* src, int stride)
    {
        return setArrayCvt(id, ESPVT_FLOAT4, src, stride);
    }
    bool setParameterCvt(u16 id, const SColor* src, int stride) { return setArrayCvt(id, ESPVT_COLOR, src, stride); }
    bool setParameterCvt(u16 id, const SColorf* src, int stride)
    {
        return setArrayCvt(id, ESPVT_COLORF, src, stride);
    }
    bool setParameterCvt(u16 id, const boost::intrusive_ptr<CLight>* src, int stride)
    {
        return setArrayCvt(id, ESPVT_LIGHT, src, stride);
    }
    bool setParameterCvt(u16 id, const boost::intrusive_ptr<ITexture>* src, int stride)
    {
        return setArrayCvt(id, ESPVT_SAMPLER2D, src, stride);
    }
    bool setParameterCvt(u16 id, E_SHADER_PARAMETER_VALUE_TYPE type, const void* data, int stride);

    bool getParameter(u16 id, u32 i, int& out) const { return getPlain(id, i, ESPVT_INT, &out, 4); }
    bool getParameter(u16 id, u32 i, core::vector2d<int>& out) const { return getPlain(id, i, ESPVT_INT2, &out, 8); }
    bool getParameter(u16 id, u32 i, core::vector3d<int>& out) const { return getPlain(id, i, ESPVT_INT3, &out, 12); }
    bool getParameter(u16 id, u32 i, core::vector4d<int>& out) const { return getPlain(id, i, ESPVT_INT4, &out, 16); }
    bool getParameter(u16 id, u32 i, float& out) const { return getPlain(id, i, ESPVT_FLOAT, &out, 4); }
    bool getParameter(u16 id, u32 i, core::vector2d<float>& out) const
    {
        return getPlain(id, i, ESPVT_FLOAT2, &out, 8);
    }
    bool getParameter(u16 id, u32 i, core::vector3d<float>& out) const
    {
        return getPlain(id, i, ESPVT_FLOAT3, &out, 12);
    }
    bool getParameter(u16 id, u32 i, core::vector4d<float>& out) const
    {
        return getPlain(id, i, ESPVT_FLOAT4, &out, 16);
    }
    bool getParameter(u16 id, u32 i, SColor& out) const { return getPlain(id, i, ESPVT_COLOR, &out.color, 4); }
    bool getParameter(u16 id, u32 i, SColorf& out) const
    {
        float f[4];
        if (!getPlain(id, i, ESPVT_COLORF, f, 16))
            return false;
        out = SColorf(f[0], f[1], f[2], f[3]);
        return true;
    }
    bool getParameter(u16 id, u32 i, boost::intrusive_ptr<CLight>& out) const;
    bool getParameter(u16 id, u32 i, core::CMatrix4<float>& out) const;
    bool getParameter(u16 id, u32 i, boost::intrusive_ptr<ITexture>& out) const;
    bool getParameter(u16 id, SColor* out, int stride) const;

    void grabParameters();
    bool dropParameter(u16 id);
    void initParametersToIdentity();

    // Null past the table.
    const SShaderParameterDef* getDef(u16 id) const
    {
        return id < owner().getParameterCountImpl() ? &owner().getParameterDefsImpl()[id] : nullptr;
    }
    // Element i of parameter id; null when out of range.
    const u8* getElement(u16 id, u32 i) const
    {
        const SShaderParameterDef* def = getDef(id);
        if (!def || i >= def->ArraySize)
            return nullptr;
        return owner().getValuesImpl() + def->Index + i * valueTypeSize(def->ValueType);
    }

protected:
    const Owner& owner() const { return *static_cast<const Owner*>(this); }
    Owner& owner() { return *static_cast<Owner*>(this); }
    u8* element(const SShaderParameterDef& def, u32 i)
    {
        return owner().getValuesImpl() + def.Index + i * valueTypeSize(def.ValueType);
    }
    bool setPlain(u16 id, u32 i, u8 valueType, const void* v, u32 size);
    bool getPlain(u16 id, u32 i, u8 valueType, void* out, u32 size) const;
    bool setFloat4Cvt(u16 id, u32 i, const float f[4]);
    bool storeFloat4(const SShaderParameterDef& def, u32 i, const float f[4]);
    bool setArrayCvt(u16 id, u8 sourceType, const void* src, int stride);
    bool storeMatrix(const SShaderParameterDef& def, u32 i, const core::CMatrix4<float>& m);
};

} // namespace detail
} // namespace video
} // namespace eng

#include "eng/video/IMaterialParameters.inl"
