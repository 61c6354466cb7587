#pragma once
// The driver that draws nothing: frames, transforms, materials, the render-target
// stack, textures and buffers all work as memory objects, so that the scene and the
// game run without a graphics device. Also the base of the batch driver.
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {

class CNullShaderManager;

class CNullDriver : public IVideoDriver {
public:
    class CBuffer : public IBuffer {
    public:
        CBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data, u8 flags);
        void bindImpl(bool) override {}
        void unbindImpl() override {}
        void* mapImpl(u32) override { return nullptr; }
        void unmapImpl() const override {}
        void* getMappedPtr() const override { return nullptr; }
        boost::intrusive_ptr<IBuffer> cloneImpl() const override;
    };

    class CTexture : public ITexture {
    public:
        CTexture(const char* name, IVideoDriver* driver, const STextureDesc& desc);
        bool bindImpl(bool) override;
        void unbindImpl() override {}
        void* mapImpl(u8, E_TEXTURE_CUBE_MAP_FACE, u8) override { return nullptr; }
        void unmapImpl() const override {}
        void* getMappedPtr() const override { return nullptr; }
        void generateMipmapsImpl() override {}
    };

    class CFramebuffer : public IRenderTarget {
    public:
        CFramebuffer(IVideoDriver* driver, const core::dimension2d<int>& size) : IRenderTarget(driver, size) {}
        void bind() override {}
        void unbind() override {}
    };

    explicit CNullDriver(IDevice* device);
    // Over another driver's device, managers and default light (the batch driver's base).
    explicit CNullDriver(IVideoDriver* other);
    ~CNullDriver() override;

    using IVideoDriver::beginScene;
    // Frame: no frame number and no statistics reset here.
    bool beginScene() override { return true; }
    void beginScene2D() override {}
    void endScene2D() override {}
    bool swapBuffers(int) override { return true; }
    void clearBuffers(int) override {}
    bool checkDriverReset() override { return false; }

    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override;
    const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const override;

    boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data,
                                               bool ownData) override;
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override;
    boost::intrusive_ptr<IRenderTarget> createRenderTarget(const boost::intrusive_ptr<ITexture>&, u32) override
    {
        return nullptr;
    }

    void drawImpl(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&,
                  CDriverBinding**) override
    {
    }
    void draw2DLine(const core::position2d<int>&, const core::position2d<int>&, SColor) override {}
    void commitCurrentMaterial() override {}
    void commitMaterialRenderer(CMaterialRenderer*) override {}
    void restoreShadowState() override {}
    void setViewportImpl(const core::rect<int>&) override {}

    E_DRIVER_TYPE getDriverType() const override { return EDT_NULL; }
    E_PIXEL_FORMAT getColorFormat() const override { return EPF_R5G6B5; }
    u32 getMaxUserClipPlanes() const override { return 0; }

    virtual bool setRenderTarget(const boost::intrusive_ptr<ITexture>&, int) { return false; }
    virtual void beginCompile(IVideoDriver::ICompileData*) {}
    virtual void endCompile() {}
    virtual void commitCurrentMaterial(bool) {}

    CNullShaderManager* getNullShaderManager() const;

protected:
    void initDriver();

    core::CMatrix4<float> Transforms[3];
};

// The stand-alone null driver, with one reference for the caller.
CNullDriver* createNullDriver(IDevice* device);

} // namespace video
} // namespace eng
