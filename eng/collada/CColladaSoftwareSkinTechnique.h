#pragma once
// Skinning on the CPU: blends positions and normals into the driver's process
// buffers and, for fixed-function materials lit through a vertex colour, writes
// the light direction in each vertex's bind space into Color0.
#include "eng/collada/CColladaSkinTechnique.h"

#include <map>

namespace eng {
namespace collada {
namespace detail {

class CColladaSoftwareSkinTechnique : public IColladaSkinTechnique {
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;

    bool needOutputBuffer() const override { return true; }
    void prepareCache() override { prepareSkinningMatrices(); }
    int init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver, bool perDraw) override;
    void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique&) const override { return true; }
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, SSkinBuffer& buffer,
                                    scene::CMeshBuffer* source) override;

    // 0 none, 1 from the light's direction, 2 from its position.
    u8 getColorGenMode() const { return ColorGenMode; }

private:
    struct SSoftwareColorGenData {
        // A material parameter, or with bit 15 a global one.
        u16 Light;
    };
    void readColorGen(const video::CMaterial& material);
    u32 processMask(const video::CMaterial* material) const;

    u8 ColorGenMode = 0;
    std::map<u32, SSoftwareColorGenData> ColorGen;
};

} // namespace detail
} // namespace collada
} // namespace eng
