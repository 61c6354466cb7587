#pragma once
// Shaders: named, counted objects that say which vertex attributes they read
// and which parameters each of their two stages takes.
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SharedString.h"
#include "eng/video/EVertexAttributes.h"
#include "eng/video/IBatchBaker.h"
#include "eng/video/SShaderParameterDef.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace eng {
namespace io {
class IAttributes;
}
namespace video {

class IVideoDriver;
class IShaderManager;

// Fixed underlying type: a stage index from a caller is range-checked where it is used.
enum E_SHADER_STAGE : u32 { ESS_VERTEX = 0, ESS_FRAGMENT = 1, ESS_COUNT = 2 };

// One vertex attribute a shader reads.
struct SShaderVertexAttributeDef {
    core::SSharedString Name;
    u16 Attribute = EVA_UNKNOWN;
    // Where the concrete shader binds it.
    u16 Index = 0xFFFF;
};

// Shader parameter (bit 15 stage, bits 0-14 index) and the index of its source
// in a renderer's or the global table.
struct SShaderParameterBinding {
    u16 ShaderParameter;
    u16 Source;
};

// Writes one parameter as a group named after it.
void serializeShaderParameterDef(const SShaderParameterDef& def, io::IAttributes* out);

class IShader : public IReferenceCounted {
public:
    IShader(u16 id, const char* name, IVideoDriver* driver);
    ~IShader() override;

    virtual void serializeAttributes(io::IAttributes* out) const;
    virtual void deserializeAttributes(io::IAttributes* in);
    virtual void releaseDriverSpecificResources() = 0;

    // 0xFFFF when no parameter at or after first in that stage matches.
    u16 getParameterID(const char* name, E_SHADER_STAGE stage, u16 first = 0) const;
    u16 getParameterID(E_SHADER_PARAMETER_TYPE type, E_SHADER_STAGE stage, u16 first = 0) const;

    boost::intrusive_ptr<IBatchBaker> getBatchBaker() const;
    void removeBatchBaker() const;

    const char* getName() const { return Name.c_str(); }
    u16 getID() const { return ID; }
    IVideoDriver* getDriver() const { return Driver; }
    bool isValid() const { return Valid; }
    u16 getParameterCount(E_SHADER_STAGE stage) const { return stage < ESS_COUNT ? ParameterCount[stage] : 0; }
    u16 getAutomaticParameterCount(E_SHADER_STAGE stage) const
    {
        return stage < ESS_COUNT ? AutomaticParameterCount[stage] : 0;
    }
    // Null past the table.
    const SShaderParameterDef* getParameterDef(u16 index, E_SHADER_STAGE stage) const
    {
        return stage < ESS_COUNT && index < ParameterCount[stage] ? &Parameters[stage][index] : nullptr;
    }
    SShaderParameterDef* getParameterDefMutable(u16 index, E_SHADER_STAGE stage)
    {
        return stage < ESS_COUNT && index < ParameterCount[stage] ? &Parameters[stage][index] : nullptr;
    }
    u16 getTotalParameterCount() const { return (u16)(ParameterCount[0] + ParameterCount[1]); }
    u32 getVertexAttributeMask() const { return VertexAttributeMask; }
    u8 getVertexAttributeCount() const { return VertexAttributeCount; }
    const SShaderVertexAttributeDef* getVertexAttributes() const { return VertexAttributes; }
    u8 getLowestLightSubID() const { return LowestLightSubID; }

    // The registry that hands out bakers for this shader (set when registered).
    void setShaderManager(const IShaderManager* manager) { Manager = manager; }
    // The driver goes before a shader held elsewhere: the shader no longer reaches it.
    void forgetDriver() { Driver = nullptr; }

protected:
    IVideoDriver* Driver;
    std::string Name;
    SShaderVertexAttributeDef* VertexAttributes;
    SShaderParameterDef* Parameters[ESS_COUNT];
    u16 AutomaticParameterCount[ESS_COUNT];
    u16 ParameterCount[ESS_COUNT];
    u32 VertexAttributeMask;
    u8 VertexAttributeCount;
    u8 LowestLightSubID;
    bool Valid;
    u16 ID;
    const IShaderManager* Manager;
};

// One compiled source of a stage, shared between shaders.
class IShaderCode : public IReferenceCounted {
public:
    explicit IShaderCode(const char* name) : Name(name ? name : "") {}
    ~IShaderCode() override {}
    virtual void serializeAttributes(io::IAttributes* out) const = 0;
    virtual void deserializeAttributes(io::IAttributes* in) = 0;
    const char* getName() const { return Name.c_str(); }

protected:
    std::string Name;
};

} // namespace video
} // namespace eng
