/*
 * Stands in for a driver texture by keeping the uploaded bytes in a vector. A bind copies dirty
 * client data into Device, and maps and rectangle writes then work on that copy, so both need an
 * earlier upload to succeed. The public counters and the last map access let a test check which
 * driver calls were made.
 */
#pragma once
// A texture for tests: the "device" is a byte vector per upload; binds,
// unbinds and driver maps are counted.
#include "eng/video/ITexture.h"

#include <cstring>
#include <vector>

namespace testkit {

class TestTexture : public eng::video::ITexture {
public:
    TestTexture(const char* name, const eng::video::STextureDesc& desc, eng::video::IVideoDriver* driver = nullptr)
        : ITexture(name, driver, desc)
    {
    }

    bool bindImpl(bool releaseClientCopy) override
    {
        ++Binds;
        setStateFlag(ESF_HAS_DRIVER_OBJECT, true);
        bool uploaded = false;
        // Without client data or the data dirty flag, the bind leaves Device as it was and returns
        // false.
        if (getClientData() && (getDirtyFlags() & EDF_DATA)) {
            const eng::u8* p = (const eng::u8*)getClientData();
            Device.assign(p, p + getClientDataSize());
            uploaded = true;
            clearAllLevelsDirty();
        }
        clearDirtyFlags(EDF_ALL);
        // The client copy is given up only by a bind that has just copied it into Device.
        if (uploaded && releaseClientCopy)
            setData(nullptr, true, isLevelZeroOnly());
        return uploaded;
    }
    void unbindImpl() override
    {
        ++Unbinds;
        resetDriverState();
    }
    void* mapImpl(eng::u8 access, eng::video::E_TEXTURE_CUBE_MAP_FACE, eng::u8) override
    {
        ++MapImplCalls;
        LastMapImplAccess = access;
        // The pointer aims into Device's own storage, so a later upload can invalidate it.
        Mapped = Device.empty() ? nullptr : Device.data();
        return Mapped;
    }
    void unmapImpl() const override { ++UnmapImplCalls; }
    void* getMappedPtr() const override { return Mapped; }
    void generateMipmapsImpl() override {}
    bool writeRectImpl(eng::u32 x, eng::u32 y, eng::u32 width, eng::u32 height, const void* texels) override
    {
        using eng::video::pixel_format::computePitch;
        const eng::u32 pitch = getLevelPitch(0), rowBytes = computePitch(getPixelFormat(), width);
        const eng::u32 skip = computePitch(getPixelFormat(), x);
        // The rows must end inside the uploaded bytes: with a pitch of 16, y = 2 and height = 2
        // need 64 bytes.
        if (Device.size() < size_t(y + height) * pitch)
            return false;
        const auto* from = static_cast<const eng::u8*>(texels);
        // Source rows lie rowBytes apart with no padding, while rows in Device lie a full pitch
        // apart.
        for (eng::u32 r = 0; r < height; ++r)
            std::memcpy(Device.data() + size_t(y + r) * pitch + skip, from + size_t(r) * rowBytes, rowBytes);
        ++RectWrites;
        return true;
    }

    std::vector<eng::u8> Device;
    void* Mapped = nullptr;
    int Binds = 0;
    int Unbinds = 0;
    int MapImplCalls = 0;
    int RectWrites = 0;
    mutable int UnmapImplCalls = 0;
    eng::u8 LastMapImplAccess = 0;
};

} // namespace testkit
