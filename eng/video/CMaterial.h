#pragma once
// A material instance: one material renderer, its own copy of every parameter
// value, the current technique and one hash code per technique for batching.
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CVertexStreams.h"

#include <vector>

namespace eng {
namespace video {

class CMaterial : public detail::IMaterialParameters<CMaterial, detail::SEmptyParametersBase> {
public:
    struct SStateWithoutRenderState {
        u8 Technique = 0;
        u16 ParametersHashDirty = 0xFFFF;
        u16 HashCodeDirty = 0xFFFF;
        u8 TechniqueMapIndex = 0;
        // Per technique: changed since the driver last made it current.
        u16 Changed = 0xFFFF;
        // Clear: the fixed-function driver draws without lighting whatever the shader's lights.
        bool LightEnable = true;
    };

    static boost::intrusive_ptr<CMaterial> allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name = nullptr, u8 unused = 0);
    boost::intrusive_ptr<CMaterial> clone(const char* name = nullptr) const;
    // A copy whose count starts at 0; the driver keeps it as its last material.
    CMaterial* cloneHeap(const char* name = nullptr) const;
    static void destroyHeap(CMaterial* material);

    void reset(const detail::material::SRenderState* = nullptr);
    u8 getTechnique() const { return State.Technique; }
    // Draws with another technique of the renderer from now on.
    void setTechnique(u8 technique)
    {
        State.Technique = technique;
        State.Changed = 0xFFFF;
    }

    bool isLightEnable() const { return State.LightEnable; }
    void setLightEnable(bool on)
    {
        if (on == State.LightEnable)
            return;
        State.LightEnable = on;
        State.Changed = 0xFFFF;
    }

    void updateParametersHashCode(u8 t) const;
    void updateHashCode(u8 t) const;
    u32 getHashCode(u8 t) const
    {
        if (t < HashCodes.size() && (State.HashCodeDirty & (1u << t)))
            updateHashCode(t);
        return t < HashCodes.size() ? HashCodes[t] : 0;
    }

    bool equals(u8 t, const CMaterial& other, u8 otherT) const;
    bool operator<(const CMaterial& other) const;
    bool compare(u8 t, u8 passCount, const CMaterial& other, u8 otherT) const;
    bool areParametersEqual(u8 t, u8 passCount, const CMaterial& other, u8 otherT) const;

    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    const core::SSharedString& getName() const { return Name; }
    const SStateWithoutRenderState& getState() const { return State; }
    u16 getParametersHashDirty() const { return State.ParametersHashDirty; }
    u16 getHashCodeDirty() const { return State.HashCodeDirty; }
    void clearParametersHashDirty(u8 t) { State.ParametersHashDirty &= (u16)~(1u << t); }
    bool isChanged(u8 t) const { return t < 16 && (State.Changed & (1u << t)) != 0; }
    void clearChanged(u8 t) const
    {
        if (t < 16)
            State.Changed &= (u16)~(1u << t);
    }
    u32 getReferenceCount() const { return ReferenceCount; }

    // Value-block access for the typed parameter operations.
    const SShaderParameterDef* getParameterDefsImpl() const { return Renderer->getParameterDefs(); }
    u16 getParameterCountImpl() const { return Renderer->getParameterCount(); }
    u8* getValuesImpl() const { return const_cast<u8*>(Values.data()); }
    void markDirtyImpl()
    {
        State.ParametersHashDirty = 0xFFFF;
        State.HashCodeDirty = 0xFFFF;
        State.Changed = 0xFFFF;
    }

    CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const char* name,
              const SStateWithoutRenderState& state, const u8* values, const detail::material::SRenderState*);
    CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const core::SSharedString& name,
              const SStateWithoutRenderState& state, const u8* values);

private:
    friend void intrusive_ptr_add_ref(const CMaterial* m);
    friend void intrusive_ptr_release(const CMaterial* m);

    ~CMaterial();
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;
    void init(const u8* values);

    mutable u32 ReferenceCount;
    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    mutable SStateWithoutRenderState State;
    core::SSharedString Name;
    std::vector<u8> Values;
    mutable std::vector<u32> HashCodes;
    bool HeapClone;
};

void intrusive_ptr_add_ref(const CMaterial* m);
void intrusive_ptr_release(const CMaterial* m);

} // namespace video

namespace core {
// Element-wise copy by value type; a value-type mismatch leaves dst unchanged. Always true.
bool copyParameter(const boost::intrusive_ptr<video::CMaterial>& dst, u16 dstId,
                   const boost::intrusive_ptr<const video::CMaterial>& src, u16 srcId);
// Copies the material-bound parameters of the first passes' shaders position by position.
void copyMaterialParameters(const boost::intrusive_ptr<video::CMaterial>& dst,
                            const boost::intrusive_ptr<const video::CMaterial>& src);
bool compareParameter(const boost::intrusive_ptr<const video::CMaterial>& a, u16 aId,
                      const boost::intrusive_ptr<const video::CMaterial>& b, u16 bId);
// Writes triangles of src as a 16-bit list into dst's index buffer at triangle
// triangleOffset, adding indexOffset. Indexed sources copy triangles first..end-1
// and answer 0; unindexed ones generate the whole range and answer the bytes written.
u32 overridePrimitiveStream(const video::CPrimitiveStream& src, u32 first, u32 end, video::CPrimitiveStream& dst,
                            u32 triangleOffset, int indexOffset);
} // namespace core
} // namespace eng
