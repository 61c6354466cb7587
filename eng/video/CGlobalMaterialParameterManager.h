#pragma once
// Shader inputs shared by every material at a given moment (dynamic lights,
// the scene's ambient light, fog): named, typed parameters held once per driver.
#include "eng/video/IMaterialParameters.h"
#include "eng/video/SIDedCollection.h"

#include <vector>

namespace eng {
namespace video {

class IVideoDriver;

namespace detail {
namespace globalmaterialparametermanager {

struct SPropeties {
    u32 UseCount = 0;
};
struct SEmptyBase {};

// Definitions are plain records: empty without a name, never shared.
struct SValueTraits {
    static bool isEmpty(const SShaderParameterDef& d) { return d.Name.isNull(); }
    static bool isShared(const SShaderParameterDef&) { return false; }
};

} // namespace globalmaterialparametermanager
} // namespace detail

class CGlobalMaterialParameterManager
    : private detail::IMaterialParameters<CGlobalMaterialParameterManager,
                                          detail::globalmaterialparametermanager::SEmptyBase> {
    typedef detail::IMaterialParameters<CGlobalMaterialParameterManager,
                                        detail::globalmaterialparametermanager::SEmptyBase>
        TParameters;
    friend TParameters;

public:
    typedef core::detail::SIDedCollection<SShaderParameterDef, u16, false,
                                          detail::globalmaterialparametermanager::SPropeties,
                                          detail::globalmaterialparametermanager::SValueTraits>
        TCollection;

    explicit CGlobalMaterialParameterManager(IVideoDriver* driver);
    ~CGlobalMaterialParameterManager();

    // The id, the existing id for a registered name, or 0xFFFF (logged).
    u16 addParameter(const char* name, E_SHADER_PARAMETER_TYPE type, E_SHADER_PARAMETER_VALUE_TYPE valueType,
                     u32 arraySize, u8 subId);
    void grabInternal(u16 id);
    void dropInternal(u16 id);
    // Releases every texture, light and matrix; numbers keep their values.
    void clearParameters();

    // Exact value type only, no change tracking.
    bool setParameter(u16 id, u32 i, const float& v) { return TParameters::setParameter(id, i, v); }
    bool setParameter(u16 id, u32 i, const core::vector2d<float>& v) { return TParameters::setParameter(id, i, v); }
    bool setParameter(u16 id, u32 i, const SColor& v) { return TParameters::setParameter(id, i, v); }
    bool setParameter(u16 id, u32 i, const SColorf& v) { return TParameters::setParameter(id, i, v); }
    bool setParameter(u16 id, u32 i, const boost::intrusive_ptr<CLight>& v)
    {
        return TParameters::setParameter(id, i, v);
    }
    bool getParameter(u16 id, u32 i, boost::intrusive_ptr<CLight>& out) const
    {
        return TParameters::getParameter(id, i, out);
    }
    // Readers used by the drivers and tests.
    bool getParameter(u16 id, u32 i, float& out) const { return TParameters::getParameter(id, i, out); }
    bool getParameter(u16 id, u32 i, core::vector2d<float>& out) const
    {
        return TParameters::getParameter(id, i, out);
    }
    bool getParameter(u16 id, u32 i, SColor& out) const { return TParameters::getParameter(id, i, out); }
    bool getParameter(u16 id, u32 i, SColorf& out) const { return TParameters::getParameter(id, i, out); }
    bool dropParameter(u16 id) { return TParameters::dropParameter(id); }

    u16 getId(const char* name) const { return Parameters.getId(name); }
    // Null for a free or unknown id.
    const SShaderParameterDef* getParameterDef(u16 id) const;
    u32 getUseCount(u16 id) const;
    u16 getParameterCount() const { return Parameters.getEntryCount(); }
    const u8* getValues() const { return Values.data(); }
    std::size_t getValueBlockSize() const { return Values.size(); }
    std::size_t getValueBlockCapacity() const { return Values.capacity(); }
    IVideoDriver* getDriver() const { return Driver; }

private:
    // Value-block access for the typed parameter operations.
    const SShaderParameterDef* getParameterDefsImpl() const;
    u16 getParameterCountImpl() const { return (u16)Parameters.getSlotCount(); }
    u8* getValuesImpl() const { return const_cast<u8*>(Values.data()); }
    void markDirtyImpl() {}

    mutable TCollection Parameters;
    IVideoDriver* Driver;
    std::vector<u8> Values;
    // Definitions by id, kept next to the collection so that the typed
    // operations can index them.
    std::vector<SShaderParameterDef> Defs;
};

} // namespace video
} // namespace eng
