/*
 * Makes the abstract GL driver base usable as an object without a GL context. Drawing, clearing
 * and committing do nothing, and the create calls give null. Only setTransform keeps what it is
 * given, so the base's own logic can run with no output behind it.
 */
#pragma once
// The GL driver base with neutral bodies for the operations a real GL driver
// supplies, for tests of the base's own parts (state cache, targets, shaders).
#include "eng/video/ITexture.h"
#include "eng/video/gl/CCommonGLDriverBase.h"

namespace testkit {

class GLTestDriver : public eng::video::CCommonGLDriverBase {
public:
    // Without an argument the driver has no shader manager; a test that works with shaders must
    // pass one in.
    explicit GLTestDriver(eng::video::IShaderManager* shaders = nullptr) : CCommonGLDriverBase(nullptr, shaders) {}

    void set2DProjection() override {}
    // Code that branches on the driver type takes the programmable path, not the fixed-function
    // one.
    eng::video::E_DRIVER_TYPE getDriverType() const override { return eng::video::EDT_PROGRAMMABLE_PIPELINE; }
    void beginScene2D() override {}
    void endScene2D() override {}
    void draw2DRectangle(const eng::core::rect<int>&, const eng::core::rect<int>&, const eng::video::SColor*,
                         const eng::core::rect<int>*) override
    {
    }
    // Only stores the matrix in the base's table; nothing is sent to GL. The state is used
    // directly as the index, so it must be a real transformation state.
    void setTransform(eng::video::E_TRANSFORMATION_STATE state, const eng::core::CMatrix4<float>& m) override
    {
        Matrices[state] = m;
    }
    void restoreShadowState() override {}
    // The data pointer is ignored, so memory meant for the buffer is neither read nor freed here.
    // Callers must expect null.
    boost::intrusive_ptr<eng::video::IBuffer> createBuffer(eng::video::E_BUFFER_TYPE, eng::video::E_BUFFER_USAGE,
                                                           eng::u32, void*, bool) override
    {
        return nullptr;
    }
    boost::intrusive_ptr<eng::video::IRenderTarget> createRenderTarget(const boost::intrusive_ptr<eng::video::ITexture>&,
                                                                       eng::u32) override
    {
        return nullptr;
    }
    boost::intrusive_ptr<eng::video::ITexture> createTextureImpl(const char*, const eng::video::STextureDesc&) override
    {
        return nullptr;
    }
    // Reports success although nothing is presented, so a frame loop that checks the result
    // carries on.
    bool swapBuffers(int) override { return true; }
    void clearBuffers(int) override {}
    void drawImpl(const boost::intrusive_ptr<const eng::video::CVertexStreams>&, const eng::video::CPrimitiveStream&,
                  eng::video::CDriverBinding**) override
    {
    }
    void commitCurrentMaterial() override {}
    void commitMaterialRenderer(eng::video::CMaterialRenderer*) override {}
};

} // namespace testkit
