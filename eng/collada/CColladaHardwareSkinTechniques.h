#pragma once
// Skinning left to the shader: the techniques only upload per-bone data as
// material parameters (a matrix palette, dual quaternions, or the matrices in
// a one-row float texture).
#include "eng/collada/CColladaSkinTechnique.h"

#include <map>

namespace eng {
namespace collada {
namespace detail {

class CColladaHardwareSkinTechniqueBase : public IColladaSkinTechnique {
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;

    bool needOutputBuffer() const override { return false; }
    int init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver, bool perDraw) override;
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, SSkinBuffer& buffer,
                                    scene::CMeshBuffer* source) override;

protected:
    // The render technique's passes read both skin streams.
    static bool readsSkinStreams(const video::STechnique& technique);
    static const video::IShader* passZeroShader(const video::STechnique& technique);
    // The weight buffer is read by the device from now on.
    void useHardwareWeights() const;
    // (N > 0, N > 1, N > 2, N > 3) as 1 and 0.
    void setWeightMask(video::CMaterial& material, u16 id) const;
};

class CColladaHardwareMatrixSkinTechnique : public CColladaHardwareSkinTechniqueBase {
public:
    using CColladaHardwareSkinTechniqueBase::CColladaHardwareSkinTechniqueBase;

    void prepareCache() override { prepareSkinningMatrices(); }
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique& technique) const override;

private:
    struct SHardwareData {
        u16 BoneMatrices;
        u16 WeightMask;
    };
    std::map<u16, SHardwareData> Data;
};

class CColladaHardwareQuatSkinTechnique : public CColladaHardwareSkinTechniqueBase {
public:
    using CColladaHardwareSkinTechniqueBase::CColladaHardwareSkinTechniqueBase;

    void prepareCache() override;
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique& technique) const override;

private:
    struct SHardwareData {
        // By sub-id: 0 the real parts, 1 the dual parts.
        u16 Quaternions[2];
        u16 WeightMask;
    };
    std::map<u32, SHardwareData> Data;
};

class CColladaHardwareTextureSkinTechnique : public CColladaHardwareSkinTechniqueBase {
public:
    using CColladaHardwareSkinTechniqueBase::CColladaHardwareSkinTechniqueBase;

    int init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver, bool perDraw) override;
    void prepareCache() override;
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique& technique) const override;

    f32 getTexelWidth() const { return TexelWidth; }
    video::IVideoDriver* getDriver() const { return Driver; }

private:
    struct SHardwareData {
        u16 BoneTexture;
        u16 BoneTextureParams;
        u16 WeightMask;
    };
    // False when no texture could be made.
    bool makeBoneTexture();

    video::IVideoDriver* Driver = nullptr;
    f32 TexelWidth = 0;
    std::map<u32, SHardwareData> Data;
};

} // namespace detail
} // namespace collada
} // namespace eng
