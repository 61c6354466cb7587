/*
 * Lets shader and material code run against tables and limits held in plain memory. Lists of
 * ParamSpec become either a ParameterTable, with running offsets for a renderer, or the per-stage
 * tables of a TableShader, which TableShaderManager creates and registers by name. In both, raw
 * pointers lead into vectors owned by the same object, so those vectors must not grow once the
 * pointers are taken. MaterialTestDriver answers queries from values the test passes in, and
 * registerDriverGlobals fills a parameter manager with the globals that materials can refer to.
 */
#pragma once
// Pieces the shader and material tests share: a recording engine logger, a
// shader whose parameter tables a test writes, and a driver whose type, light
// and texture-unit limits a test sets.
#include "eng/os/ILogger.h"
#include "eng/os/Printer.h"
#include "eng/video/IMaterialParameters.h"
#include "eng/video/IShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IShaderManager.h"
#include "support/VideoTestDriver.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace testkit {

class MaterialLogRecorder : public eng::ILogger {
public:
    eng::ELOG_LEVEL getLogLevel() const override { return eng::ELL_DEBUG; }
    void setLogLevel(eng::ELOG_LEVEL) override {}
    void log(const char* text, eng::ELOG_LEVEL level) override { add(text ? text : "", level); }
    void log(const char* text, const char* hint, eng::ELOG_LEVEL level) override
    {
        add(std::string(text ? text : "") + " " + (hint ? hint : ""), level);
    }
    void logv(eng::ELOG_LEVEL level, const char* format, va_list args) override
    {
        // Formatted messages are cut to 2047 characters plus the terminator, so a search for text
        // beyond that finds nothing.
        char buffer[2048];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        add(buffer, level);
    }
    bool contains(const std::string& s) const
    {
        for (const std::string& l : Lines)
            if (l.find(s) != std::string::npos)
                return true;
        return false;
    }
    // Gives the level of the first line containing the text, even if later lines match too, and -1
    // when none does.
    int levelOf(const std::string& s) const
    {
        for (std::size_t i = 0; i < Lines.size(); ++i)
            if (Lines[i].find(s) != std::string::npos)
                return Levels[i];
        return -1;
    }
    void clear()
    {
        Lines.clear();
        Levels.clear();
    }
    // Lines and Levels run in parallel: entry i of one belongs to entry i of the other, so they
    // are appended to and cleared together.
    std::vector<std::string> Lines;
    std::vector<int> Levels;

private:
    void add(const std::string& s, eng::ELOG_LEVEL level)
    {
        Lines.push_back(s);
        Levels.push_back((int)level);
    }
};

// Installs the recorder for one test.
struct ScopedMaterialLog {
    ScopedMaterialLog() { eng::os::Printer::Logger = &Log; }
    // Leaves no logger installed instead of bringing back an earlier one, so two of these scopes
    // must not overlap.
    ~ScopedMaterialLog() { eng::os::Printer::Logger = nullptr; }
    MaterialLogRecorder Log;
};

struct ParamSpec {
    const char* Name;
    eng::u16 Type;
    eng::u8 ValueType;
    eng::u8 SubId;
    eng::u32 ArraySize;
};

// Material parameter definitions laid out one after another from the specs,
// with the pointers and the value-block size a renderer is built from.
struct ParameterTable {
    explicit ParameterTable(const std::vector<ParamSpec>& specs)
    {
        for (const ParamSpec& s : specs) {
            eng::video::SShaderParameterDef d;
            d.Name = s.Name;
            d.Type = s.Type;
            d.ValueType = s.ValueType;
            d.SubId = s.SubId;
            d.ArraySize = s.ArraySize;
            // Each definition starts where the previous one ended. If a value takes 16 units, a
            // first spec with ArraySize 2 gets index 0 and the next one gets 32; Size ends as the
            // total for the whole block.
            d.Index = Size;
            Size += s.ArraySize * eng::video::detail::valueTypeSize(s.ValueType);
            Defs.push_back(d);
        }
        // A second pass is needed because push_back may move the definitions, which would leave
        // pointers taken in the first loop dangling.
        for (const eng::video::SShaderParameterDef& d : Defs)
            Ptrs.push_back(&d);
    }
    // A copy's Ptrs would still point into the original's Defs, so copying is disabled.
    ParameterTable(const ParameterTable&) = delete;
    ParameterTable& operator=(const ParameterTable&) = delete;

    std::vector<eng::video::SShaderParameterDef> Defs;
    std::vector<const eng::video::SShaderParameterDef*> Ptrs;
    eng::u32 Size = 0;
};

// A shader with tables given by the test.
class TableShader : public eng::video::IShader {
public:
    TableShader(eng::u16 id, const char* name, eng::video::IVideoDriver* driver,
                const std::vector<ParamSpec>& vertex, const std::vector<ParamSpec>& fragment = {})
        : IShader(id, name, driver)
    {
        fill(eng::video::ESS_VERTEX, vertex);
        fill(eng::video::ESS_FRAGMENT, fragment);
        // Finds the smallest SubId among light parameters of both stages, so the tables have to be
        // filled first. Light parameters with SubIds 2 and 1 give 1; a shader with no light
        // parameter keeps 255.
        eng::u8 lowest = 255;
        for (const std::vector<eng::video::SShaderParameterDef>* t : {&Tables[0], &Tables[1]})
            for (const eng::video::SShaderParameterDef& d : *t)
                if (d.Type >= eng::video::ESPT_LIGHT && d.Type <= eng::video::ESPT_LIGHT_CONE_ANGLES && d.SubId < lowest)
                    lowest = d.SubId;
        LowestLightSubID = lowest;
    }
    ~TableShader() override
    {
        // Member vectors are destroyed before the base class destructor runs, so the base must not
        // be left with pointers into their storage.
        Parameters[0] = Parameters[1] = nullptr;
    }
    void releaseDriverSpecificResources() override { ++Releases; }
    // Replaces the whole attribute set. The mask gets one bit per attribute number, so attributes
    // 0 and 3 give 1 + 8 = 9; numbers must stay below 32 for the shift to be valid.
    void setAttributes(const std::vector<std::pair<const char*, eng::u16>>& attributes)
    {
        Attributes.clear();
        VertexAttributeMask = 0;
        for (const auto& a : attributes) {
            eng::video::SShaderVertexAttributeDef d;
            d.Name = a.first;
            d.Attribute = a.second;
            d.Index = 0;
            Attributes.push_back(d);
            VertexAttributeMask |= 1u << a.second;
        }
        // Taken after the loop, when the vector has its final storage; an empty list gives a null
        // pointer and a count of zero.
        VertexAttributes = Attributes.empty() ? nullptr : Attributes.data();
        VertexAttributeCount = (eng::u8)Attributes.size();
    }
    int Releases = 0;

private:
    void fill(eng::video::E_SHADER_STAGE stage, const std::vector<ParamSpec>& specs)
    {
        for (const ParamSpec& s : specs) {
            eng::video::SShaderParameterDef d;
            d.Name = s.Name;
            d.Type = s.Type;
            d.ValueType = s.ValueType;
            d.SubId = s.SubId;
            d.ArraySize = s.ArraySize;
            // Unlike in ParameterTable, no offsets are computed here: all definitions keep index
            // 0.
            d.Index = 0;
            Tables[stage].push_back(d);
        }
        // The base reads the table through this pointer, so it is set only once the stage's last
        // definition is in place.
        Parameters[stage] = Tables[stage].empty() ? nullptr : Tables[stage].data();
        ParameterCount[stage] = (eng::u16)Tables[stage].size();
    }
    std::vector<eng::video::SShaderParameterDef> Tables[2];
    std::vector<eng::video::SShaderVertexAttributeDef> Attributes;
};

// A registry of table shaders.
class TableShaderManager : public eng::video::IShaderManager {
public:
    boost::intrusive_ptr<eng::video::IShader> createEmptyShader(const char*) override
    {
        // This shader has id 0 and an empty name and isn't added to the registry. The false stops
        // intrusive_ptr from adding a reference to the one the new object is expected to carry.
        return boost::intrusive_ptr<eng::video::IShader>(new TableShader(0, "", Driver, {}), false);
    }
    boost::intrusive_ptr<eng::video::IShader> createShader(const char* name, const std::vector<ParamSpec>& vertex,
                                                           const std::vector<ParamSpec>& fragment = {})
    {
        const eng::u16 id = getId(name);
        // An id other than 0xFFFF means the name is already registered: that shader is returned,
        // the specs passed in are ignored and Created doesn't change.
        if (id != 0xFFFF)
            return getShader(id);
        ++Created;
        boost::intrusive_ptr<eng::video::IShader> s(new TableShader(getNextFreeId(), name, Driver, vertex, fragment),
                                                    false);
        addShader(s);
        return s;
    }
    int Created = 0;
};

class MaterialTestDriver : public VideoTestDriver {
public:
    explicit MaterialTestDriver(eng::video::E_DRIVER_TYPE type = eng::video::EDT_NULL, eng::u32 textureUnits = 4,
                                eng::u32 clipPlanes = 6, eng::video::IShaderManager* shaders = nullptr)
        : VideoTestDriver(eng::core::dimension2d<int>(320, 480), shaders), Type(type), ClipPlanes(clipPlanes)
    {
        TextureUnitCount = textureUnits;
        init(8, 8, 8);
    }
    eng::video::E_DRIVER_TYPE getDriverType() const override { return Type; }
    eng::u32 getMaxUserClipPlanes() const override { return ClipPlanes; }
    // Runs the base initialisation again with new light limits, keeping the constructor's third
    // argument of 8.
    void setLimits(eng::u16 maxLights, eng::u16 dynamicLights) { init(maxLights, dynamicLights, 8); }
    void setTextureUnits(eng::u32 n) { TextureUnitCount = n; }
    eng::video::E_DRIVER_TYPE Type;
    eng::u32 ClipPlanes;
};

// Registers the globals a driver makes at start-up, in the driver's order: the
// dynamic lights, the scene ambient light, then colour, density and start-end of
// four fogs. Each is grabbed once more so that it never falls out of use.
inline void registerDriverGlobals(eng::video::CGlobalMaterialParameterManager& g, eng::u32 dynamicLights,
                                  const boost::intrusive_ptr<eng::video::CLight>& light)
{
    using namespace eng::video;
    char name[64];
    for (eng::u32 i = 0; i < dynamicLights; ++i) {
        std::snprintf(name, sizeof(name), "%s%u", IVideoDriver::DynamicLightParameterNamePrefix, i);
        // The loop index serves as both name suffix and SubId, so two lights get suffixes and
        // SubIds 0 and 1. Both share the one light object passed in.
        const eng::u16 id = g.addParameter(name, ESPT_LIGHT, ESPVT_LIGHT, 1, (eng::u8)i);
        g.setParameter(id, 0, light);
        g.grabInternal(id);
    }
    // The ambient light is registered and grabbed but gets no value here, unlike the lights and
    // fogs.
    g.grabInternal(g.addParameter("SceneAmbientLight", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 1, 255));
    // Adds three parameters per fog, twelve in all; with two dynamic lights the function registers
    // 2 + 1 + 12 = 15. Code relying on registration order depends on this sequence.
    for (eng::u32 f = 0; f < 4; ++f) {
        std::snprintf(name, sizeof(name), "FogColor%u", f);
        const eng::u16 color = g.addParameter(name, ESPT_FOG_COLOR, ESPVT_COLOR, 1, 255);
        g.setParameter(color, 0, eng::video::SColor(255, 0, 128, 255));
        std::snprintf(name, sizeof(name), "FogDensity%u", f);
        const eng::u16 density = g.addParameter(name, ESPT_FOG_DENSITY, ESPVT_FLOAT, 1, 255);
        g.setParameter(density, 0, 1.f);
        std::snprintf(name, sizeof(name), "FogStartEnd%u", f);
        const eng::u16 startEnd = g.addParameter(name, ESPT_FOG_START_END, ESPVT_FLOAT2, 1, 255);
        g.setParameter(startEnd, 0, eng::core::vector2d<float>(0, 1));
        g.grabInternal(color);
        g.grabInternal(density);
        g.grabInternal(startEnd);
    }
}

} // namespace testkit
