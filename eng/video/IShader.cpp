/*
 * Answers parameter lookups by name or type, hands baker requests to the manager a shader is
 * registered with, and writes and reads a shader's description as attributes. The constructor
 * leaves the attribute and parameter tables null with zero counts, and the loops over them are
 * bounded by those counts. Reading updates existing entries, found by their names, and adds or
 * removes none, so the tables must be in place before deserializeAttributes.
 */
#include "eng/video/IShader.h"

#include "eng/io/IAttributes.h"
#include "eng/video/IShaderManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ShaderParameterNames.h"

#include <cstdio>

namespace eng {
namespace video {

IShader::IShader(u16 id, const char* name, IVideoDriver* driver)
    : Driver(driver), Name(name ? name : ""), VertexAttributes(nullptr), Parameters{nullptr, nullptr},
      AutomaticParameterCount{0, 0}, ParameterCount{0, 0}, VertexAttributeMask(0), VertexAttributeCount(0),
      LowestLightSubID(255), Valid(true), ID(id), Manager(nullptr)
{
}

IShader::~IShader()
{
    // Driver is null once forgetDriver has run; the driver may then be gone and must not be
    // called.
    if (Driver)
        Driver->onShaderDestroyed(this);
}

u16 IShader::getParameterID(const char* name, E_SHADER_STAGE stage, u16 first) const
{
    if (!name || stage >= ESS_COUNT)
        return 0xFFFF;
    // Never interns: a name nobody interned matches no parameter.
    const core::SSharedString::SData* entry = core::SSharedString::SData::get(name, false);
    if (!entry)
        return 0xFFFF;
    // Equal interned names share one entry, so comparing pointers is enough. With first at or past
    // the count the loop does not run and the result is 0xFFFF.
    for (u32 i = first; i < ParameterCount[stage]; ++i)
        if (Parameters[stage][i].Name.getEntry() == entry)
            return (u16)i;
    return 0xFFFF;
}

// Passing the last result plus one as first walks through the parameters of one type: with matches
// at 1 and 4, first 0 gives 1 and first 2 gives 4.
u16 IShader::getParameterID(E_SHADER_PARAMETER_TYPE type, E_SHADER_STAGE stage, u16 first) const
{
    if (stage >= ESS_COUNT)
        return 0xFFFF;
    for (u32 i = first; i < ParameterCount[stage]; ++i)
        if (Parameters[stage][i].Type == (u16)type)
            return (u16)i;
    return 0xFFFF;
}

boost::intrusive_ptr<IBatchBaker> IShader::getBatchBaker() const
{
    // Manager is null before registration and after the manager is destroyed; the caller then gets
    // a null baker.
    return Manager ? Manager->getBatchBaker(ID) : boost::intrusive_ptr<IBatchBaker>();
}

void IShader::removeBatchBaker() const
{
    if (Manager)
        Manager->removeBatchBaker(ID);
}

void serializeShaderParameterDef(const SShaderParameterDef& def, io::IAttributes* out)
{
    out->push(def.Name.c_str());
    // The typed null pointer only selects the getStringsInternal overload for this enum.
    out->addEnum("Type", (s32)def.Type, getStringsInternal((E_SHADER_PARAMETER_TYPE*)nullptr), false);
    out->addEnum("ValueType", (s32)def.ValueType, getStringsInternal((E_SHADER_PARAMETER_VALUE_TYPE*)nullptr), true);
    out->addInt("SubID", def.SubId, false);
    out->addInt("ArraySize", (s32)def.ArraySize, true);
    out->addInt("Index", (s32)def.Index, true);
    out->pop();
}

void IShader::serializeAttributes(io::IAttributes* out) const
{
    if (!out)
        return;
    out->addString("Name", Name.c_str(), true);
    out->push("Vertex Attributes");
    for (u32 i = 0; i < VertexAttributeCount; ++i) {
        const SShaderVertexAttributeDef& a = VertexAttributes[i];
        out->push(a.Name.c_str());
        out->addEnum("Type", (s32)a.Attribute, getStringsInternal((E_VERTEX_ATTRIBUTE*)nullptr), false);
        out->addInt("Index", a.Index, false);
        out->pop();
    }
    out->pop();
    // The cast may turn bit 31 into a sign; the reader's cast back to u32 restores the same mask.
    out->addInt("VertexAttributeMask", (s32)VertexAttributeMask, true);
    for (u32 s = 0; s < ESS_COUNT; ++s) {
        // Two groups open per stage, the stage and its Parameters, hence the two pops at the end.
        out->push("Stage ", (s32)s);
        out->addInt("ParameterCount", ParameterCount[s], true);
        out->push("Parameters");
        for (u32 i = 0; i < ParameterCount[s]; ++i)
            serializeShaderParameterDef(Parameters[s][i], out);
        out->pop();
        out->pop();
    }
}

namespace {

// Reads the fields the writer and reader agree on into an existing table.
void readStageParameters(io::IAttributes* in, SShaderParameterDef* defs, u16 count)
{
    in->push("Parameters");
    for (u32 i = 0; i < count; ++i) {
        in->push(defs[i].Name.c_str());
        const s32 type = in->getEnum("Type", getStringsInternal((E_SHADER_PARAMETER_TYPE*)nullptr));
        // A negative value is no usable type, so the entry keeps the one it has.
        if (type >= 0)
            defs[i].Type = (u16)type;
        if (in->existsAttribute("SubID"))
            defs[i].SubId = (u8)in->getInt("SubID");
        in->pop();
    }
    in->pop();
}

} // namespace

void IShader::deserializeAttributes(io::IAttributes* in)
{
    if (!in)
        return;
    if (in->existsAttribute("Name"))
        Name = in->getString("Name");
    in->push("Vertex Attributes");
    // Collected from the attributes as they stand after reading, kept ones included: attributes 0
    // and 3 give 1 | 8 = 9.
    u32 mask = 0;
    for (u32 i = 0; i < VertexAttributeCount; ++i) {
        SShaderVertexAttributeDef& a = VertexAttributes[i];
        in->push(a.Name.c_str());
        const s32 attr = in->getEnum("Type", getStringsInternal((E_VERTEX_ATTRIBUTE*)nullptr));
        // an unknown literal keeps the entry's attribute
        if (attr >= 0 && attr < EVA_COUNT)
            a.Attribute = (u16)attr;
        if (a.Attribute < 32)
            mask |= 1u << a.Attribute;
        if (in->existsAttribute("Index"))
            a.Index = (u16)in->getInt("Index");
        in->pop();
    }
    in->pop();
    // Both stages are read under the group names the writer uses.
    for (u32 s = 0; s < ESS_COUNT; ++s) {
        in->push("Stage ", (s32)s);
        readStageParameters(in, Parameters[s], ParameterCount[s]);
        in->pop();
    }
    // A stored mask wins over the collected one, even where the two differ.
    if (in->existsAttribute("VertexAttributeMask"))
        VertexAttributeMask = (u32)in->getInt("VertexAttributeMask");
    else
        VertexAttributeMask = mask;
}

} // namespace video
} // namespace eng
