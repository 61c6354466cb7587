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
        if (getClientData() && (getDirtyFlags() & EDF_DATA)) {
            const eng::u8* p = (const eng::u8*)getClientData();
            Device.assign(p, p + getClientDataSize());
            uploaded = true;
            clearAllLevelsDirty();
        }
        clearDirtyFlags(EDF_ALL);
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
        Mapped = Device.empty() ? nullptr : Device.data();
        return Mapped;
    }
    void unmapImpl() const override { ++UnmapImplCalls; }
    void* getMappedPtr() const override { return Mapped; }
    void generateMipmapsImpl() override {}

    std::vector<eng::u8> Device;
    void* Mapped = nullptr;
    int Binds = 0;
    int Unbinds = 0;
    int MapImplCalls = 0;
    mutable int UnmapImplCalls = 0;
    eng::u8 LastMapImplAccess = 0;
};

} // namespace testkit
