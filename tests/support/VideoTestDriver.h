#pragma once
// A video driver for tests: memory buffers with a fake device copy, render
// targets that record their binds, and a record of the viewports and scissors
// the driver applies.
#include "eng/video/IVideoDriver.h"

#include <cstring>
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
        Device = bytes;
        setFlags((eng::u8)(getFlags() | EF_DEVICE_COPY));
    }

    void bindImpl(bool) override { ++Binds; }
    void unbindImpl() override {}
    void* mapImpl(eng::u32 access) override
    {
        ++MapImplCalls;
        LastMapAccess = access;
        Mapped = Device.empty() ? nullptr : Device.data();
        return Mapped;
    }
    void unmapImpl() const override { ++UnmapImplCalls; }
    void* getMappedPtr() const override { return Mapped; }
    // Like a driver that shares the pointer and keeps only the ownership bit.
    boost::intrusive_ptr<eng::video::IBuffer> cloneImpl() const override
    {
        return boost::intrusive_ptr<eng::video::IBuffer>(
            new VideoTestBuffer(getType(), getUsage(), getSize(), getData(), (eng::u8)(getFlags() & EF_OWNS_DATA)),
            false);
    }

    std::vector<eng::u8> Device;
    void* Mapped = nullptr;
    int Binds = 0;
    int MapImplCalls = 0;
    mutable int UnmapImplCalls = 0;
    eng::u32 LastMapAccess = 0;
};

class VideoTestDriver;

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
    std::vector<std::string>* Log;
};

class VideoTestDriver : public eng::video::IVideoDriver {
public:
    explicit VideoTestDriver(const eng::core::dimension2d<int>& screen = eng::core::dimension2d<int>(320, 480))
    {
        setDriverName("TestDriver");
        pushRenderTarget(makeTarget(screen, "screen"));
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
        return boost::intrusive_ptr<eng::video::IBuffer>(
            new VideoTestBuffer(type, usage, size, data, ownData ? eng::video::IBuffer::EF_OWNS_DATA : 0), false);
    }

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
        addDrawCall();
        addPrimitivesDrawn(primitives.getPrimitiveCount());
    }

    // What a concrete driver does while drawing a frame.
    void count2DDraw() { addDrawCall2D(); }
    void countTextureBinding() { addTextureBinding(); }
    void setCapabilities(eng::u32 caps) { CapabilityFlags = caps; }
    void setCurrent(eng::video::CMaterial* material, eng::u8 technique,
                    const boost::intrusive_ptr<eng::video::CVertexAttributeMap>* map)
    {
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

    std::vector<std::string> Log;
    std::vector<eng::core::rect<int>> Viewports;
    std::vector<eng::core::rect<int>> Scissors;
    std::vector<int> Clears;
    int Flushes = 0;
    int BuffersMade = 0;
};

} // namespace testkit
