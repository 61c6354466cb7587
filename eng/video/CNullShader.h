#pragma once
// Shaders of the driver that draws nothing: named and registered like any other,
// with no program behind them, so that every material builds without a device.
#include "eng/video/IShader.h"
#include "eng/video/IShaderManager.h"

namespace eng {
namespace video {

class CNullShader : public IShader {
public:
    // Reads position only; no attributes and no parameters.
    CNullShader(u16 id, const char* name, IVideoDriver* driver);
    // Unregistered and empty, to be filled by deserializeAttributes.
    explicit CNullShader(IVideoDriver* driver);
    ~CNullShader() override;

    void deserializeAttributes(io::IAttributes* in) override;
    void releaseDriverSpecificResources() override {}
    void bindShader() const {}
    // The hash of a null shader is its id.
    u32 getHashValue() const;
    u32 getShaderSize() const;

private:
    void refreshHash() const;

    mutable u32 HashValue;
    mutable bool HashStale;
    u32 Size;
};

class CNullShaderManager : public IShaderManager {
public:
    CNullShaderManager() {}
    ~CNullShaderManager() override;

    // The shader registered under that name, or a new one registered under it; never null.
    boost::intrusive_ptr<CNullShader> createShader(const char* name);
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;
};

} // namespace video
} // namespace eng
