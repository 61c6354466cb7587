/*
 * Replaces the device half of the engine's video driver with plain memory, so a test can run
 * rendering code and then read public fields to see what was asked of it. The driver hands out the
 * buffer type through createBuffer and the target type through makeTarget; those targets write to
 * the driver's Log through a raw pointer, so they must not be bound once the driver is gone. The
 * setMaterial, draw and setOption overrides record first and then forward to the base class, while
 * setTransform and setColorMask just record. What setTransform and setMaterial leave behind is
 * copied into the SDraw that a later draw adds.
 */
#pragma once
// A video driver for tests: memory buffers with a fake device copy, render
// targets that record their binds, a record of the viewports and scissors
// the driver applies, and a call log of what a frame asks of the driver.
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testkit {

// A buffer whose device copy is a byte vector; counts the driver mappings.
class VideoTestBuffer : public eng::video::IBuffer {
public:
    VideoTestBuffer(eng::video::E_BUFFER_TYPE type, eng::video::E_BUFFER_USAGE usage, eng::u32 size, void* data,
                    eng::u8 flags)
        : IBuffer(type, usage, size, data, flags)
    {
    }

    // Gives the buffer a device copy holding these bytes.
    void makeDeviceCopy(const std::vector<eng::u8>& bytes)
    {
        // The copy's size follows the given bytes and is not checked against getSize().
        Device = bytes;
        // Adds the device-copy bit to whatever flags are set, so an ownership bit given at
        // construction survives.
        setFlags((eng::u8)(getFlags() | EF_DEVICE_COPY));
    }

    void bindImpl(bool) override { ++Binds; }
    void unbindImpl() override {}
    void* mapImpl(eng::u32 access) override
    {
        ++MapImplCalls;
        LastMapAccess = access;
        // An empty device copy maps as null. Otherwise the pointer leads into Device itself, so
        // writes through it change the copy, and it holds until Device is next reassigned.
        Mapped = Device.empty() ? nullptr : Device.data();
        return Mapped;
    }
    void unmapImpl() const override { ++UnmapImplCalls; }
    void* getMappedPtr() const override { return Mapped; }
    // Like a driver that shares the pointer and keeps only the ownership bit.
    boost::intrusive_ptr<eng::video::IBuffer> cloneImpl() const override
    {
        // The clone's Device starts empty, so the device-copy bit has to be masked off along with
        // the others. The false makes the pointer adopt the new object without adding a reference.
        return boost::intrusive_ptr<eng::video::IBuffer>(
            new VideoTestBuffer(getType(), getUsage(), getSize(), getData(), (eng::u8)(getFlags() & EF_OWNS_DATA)),
            false);
    }

    std::vector<eng::u8> Device;
    void* Mapped = nullptr;
    int Binds = 0;
    int MapImplCalls = 0;
    // Mutable because unmapImpl is const and still has to count.
    mutable int UnmapImplCalls = 0;
    eng::u32 LastMapAccess = 0;
};

class VideoTestDriver;

// Has no surface behind it: binding does nothing but add a line with the target's name.
class VideoTestTarget : public eng::video::IRenderTarget {
public:
    VideoTestTarget(eng::video::IVideoDriver* driver, const eng::core::dimension2d<int>& size, std::string name,
                    std::vector<std::string>* log)
        : IRenderTarget(driver, size), Name(std::move(name)), Log(log)
    {
    }
    void bind() override
    {
        if (Log)
            Log->push_back("bind " + Name);
    }
    void unbind() override
    {
        if (Log)
            Log->push_back("unbind " + Name);
    }
    std::string Name;
    // Borrowed, not owned; null makes the target silent.
    std::vector<std::string>* Log;
};

class VideoTestDriver : public eng::video::IVideoDriver {
public:
    // The shader manager, when given, belongs to the driver.
    explicit VideoTestDriver(const eng::core::dimension2d<int>& screen = eng::core::dimension2d<int>(320, 480),
                             eng::video::IShaderManager* shaders = nullptr)
        : IVideoDriver(nullptr, shaders)
    {
        setDriverName("TestDriver");
        // The screen sits at the bottom of the target stack, so code that asks for the current
        // target finds one from the start.
        pushRenderTarget(makeTarget(screen, "screen"));
        // Drops whatever pushing the screen logged, so a test's first entry comes from its own
        // calls.
        Log.clear();
    }

    boost::intrusive_ptr<eng::video::IRenderTarget> makeTarget(const eng::core::dimension2d<int>& size,
                                                               const std::string& name)
    {
        return boost::intrusive_ptr<eng::video::IRenderTarget>(new VideoTestTarget(this, size, name, &Log), false);
    }

    boost::intrusive_ptr<eng::video::IBuffer> createBuffer(eng::video::E_BUFFER_TYPE type,
                                                           eng::video::E_BUFFER_USAGE usage, eng::u32 size, void* data,
                                                           bool ownData) override
    {
        ++BuffersMade;
        // Ownership of the data is passed on as a flag: ownData true gives EF_OWNS_DATA, false
        // gives no flags at all.
        return boost::intrusive_ptr<eng::video::IBuffer>(
            new VideoTestBuffer(type, usage, size, data, ownData ? eng::video::IBuffer::EF_OWNS_DATA : 0), false);
    }

    // Repeated rectangles are kept, so a test can tell a redundant call from one that was skipped.
    void setViewportImpl(const eng::core::rect<int>& r) override { Viewports.push_back(r); }
    void setScissor(const eng::core::rect<int>& r) override { Scissors.push_back(r); }
    void clearBuffers(int mask) override { Clears.push_back(mask); }
    bool flush() override
    {
        ++Flushes;
        return true;
    }
    void drawImpl(const boost::intrusive_ptr<const eng::video::CVertexStreams>&,
                  const eng::video::CPrimitiveStream& primitives, eng::video::CDriverBinding**) override
    {
        // Feeds the base class's statistics as one draw call plus its primitives; the streams and
        // the binding are ignored.
        addDrawCall();
        addPrimitivesDrawn(primitives.getPrimitiveCount());
    }

    // What a concrete driver does while drawing a frame.
    void count2DDraw() { addDrawCall2D(); }
    void countTextureBinding() { addTextureBinding(); }
    // Replaces the whole set of capability bits, so a test must pass all those it wants at once.
    void setCapabilities(eng::u32 caps) { CapabilityFlags = caps; }
    void setCurrent(eng::video::CMaterial* material, eng::u8 technique,
                    const boost::intrusive_ptr<eng::video::CVertexAttributeMap>* map)
    {
        // Writes the base class's state directly: no "material" line is logged, and MaterialName
        // and MaterialTechnique, which draw records, stay as they were.
        CurrentMaterial = material;
        CurrentTechnique = technique;
        CurrentAttributeMap = map;
    }
    void setCommitted(eng::video::CMaterial* material, eng::u8 technique, eng::video::IShader* shader)
    {
        CommittedMaterial = material;
        CommittedTechnique = technique;
        CommittedShader = shader;
    }

    // The call log: "world", "view", "projection" (transforms), "material <name> <technique>",
    // "draw <buffer name>" (with the world matrix and light count in Draws), "quad" (a full-screen
    // quad), "colormask rgba" (1 or 0 each), "option <hex> on|off".
    struct SDraw {
        std::string Buffer;
        std::string Material;
        // 255 here means that no setMaterial came before the draw.
        eng::u8 Technique = 255;
        // A copy taken at the draw, so later transforms leave earlier records alone.
        eng::core::CMatrix4<float> World;
        eng::u16 Lights = 0;
    };

    void setTransform(eng::video::E_TRANSFORMATION_STATE state, const eng::core::CMatrix4<float>& matrix) override
    {
        // Indexed by the state's value, so the order must follow the enum and there must be a name
        // for each state below ETS_COUNT.
        static const char* const Names[] = {"view", "world", "projection"};
        if (state < eng::video::ETS_COUNT) {
            Transforms[state] = matrix;
            Calls.push_back(Names[state]);
        }
    }
    const eng::core::CMatrix4<float>& getTransform(eng::video::E_TRANSFORMATION_STATE state) const override
    {
        // A state out of range reads as identity, matching setTransform, which drops such a state
        // without logging it.
        return state < eng::video::ETS_COUNT ? Transforms[state] : eng::core::IdentityMatrix;
    }
    void setMaterial(const boost::intrusive_ptr<eng::video::CMaterial>& material, eng::u8 technique,
                     const boost::intrusive_ptr<eng::video::CVertexAttributeMap>* maps) override
    {
        MaterialName = material ? material->getName().c_str() : "none";
        MaterialTechnique = technique;
        // The technique is a byte, but to_string takes it as an int: technique 2 of a material
        // named "sand" logs "material sand 2".
        Calls.push_back("material " + MaterialName + " " + std::to_string(technique));
        IVideoDriver::setMaterial(material, technique, maps);
    }
    void draw(const boost::intrusive_ptr<const eng::video::CVertexStreams>& streams,
              const eng::video::CPrimitiveStream& primitives, eng::video::CDriverBinding** binding,
              const boost::intrusive_ptr<const eng::scene::CMeshBuffer>& meshBuffer =
                  boost::intrusive_ptr<const eng::scene::CMeshBuffer>()) override
    {
        // A triangle strip over the base class's LineStreams is taken for the full-screen quad.
        // The null check keeps a draw without streams from matching when LineStreams is null too.
        // Quads add nothing to Draws, so Draws can be shorter than the list of drawing calls.
        if (streams && streams == LineStreams && primitives.PrimitiveType == eng::video::EPT_TRIANGLE_STRIP) {
            Calls.push_back("quad");
        } else {
            SDraw d;
            d.Buffer = bufferName(meshBuffer.get());
            // The name from the last setMaterial, whatever setCurrent has written since.
            d.Material = MaterialName;
            d.Technique = MaterialTechnique;
            d.World = Transforms[eng::video::ETS_WORLD];
            d.Lights = getDynamicLightCount();
            Draws.push_back(d);
            Calls.push_back("draw " + d.Buffer);
        }
        IVideoDriver::draw(streams, primitives, binding, meshBuffer);
    }
    void setColorMask(bool r, bool g, bool b, bool a) override
    {
        // The digits follow the argument order, so a mask that leaves out just alpha logs
        // "colormask 1110".
        Calls.push_back(std::string("colormask ") + (r ? "1" : "0") + (g ? "1" : "0") + (b ? "1" : "0") +
                        (a ? "1" : "0"));
    }
    void setOption(eng::u32 flags, bool on) override
    {
        // The longest text, eight hex digits and "off", takes 22 bytes with its terminator. Flag
        // 0x40 switched on logs "option 0x40 on".
        char text[48];
        std::snprintf(text, sizeof(text), "option 0x%x %s", (unsigned)flags, on ? "on" : "off");
        Calls.push_back(text);
        IVideoDriver::setOption(flags, on);
    }

    // Names a mesh buffer in the call log (unnamed ones log as "?").
    void nameBuffer(const eng::scene::CMeshBuffer* buffer, const std::string& name) { BufferNames[buffer] = name; }
    std::string bufferName(const eng::scene::CMeshBuffer* buffer) const
    {
        // Uses find because indexing would insert an entry and is not possible in a const method.
        // A draw without a mesh buffer looks up null and normally gives "?".
        const auto it = BufferNames.find(buffer);
        return it != BufferNames.end() ? it->second : "?";
    }
    // The calls that begin with the prefix, in order.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // The match is plain text and not by word: "draw a" also finds "draw ab". A call shorter
        // than the prefix does not match.
        for (const std::string& c : Calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }
    // Forgets the record but not the state: transforms, the material name and buffer names stay,
    // so a draw after this still reports the material set before it. Log is left alone too.
    void clearCalls()
    {
        Calls.clear();
        Draws.clear();
    }

    std::vector<std::string> Calls;
    std::vector<SDraw> Draws;
    // Keyed by address, and the buffers are not kept alive, so a name must be given again if a new
    // buffer could reuse an old address.
    std::map<const eng::scene::CMeshBuffer*, std::string> BufferNames;
    eng::core::CMatrix4<float> Transforms[eng::video::ETS_COUNT];
    std::string MaterialName = "none";
    eng::u8 MaterialTechnique = 255;

    std::vector<std::string> Log;
    std::vector<eng::core::rect<int>> Viewports;
    std::vector<eng::core::rect<int>> Scissors;
    std::vector<int> Clears;
    int Flushes = 0;
    int BuffersMade = 0;
};

} // namespace testkit
