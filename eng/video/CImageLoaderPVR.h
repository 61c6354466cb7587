#pragma once
#include "eng/video/IImageLoader.h"

namespace eng {
namespace video {

// PVR version 2 files, plain or wrapped as ".btex" (8-byte marker first).
class CImageLoaderPVR : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;

    bool hasTextureLoadInterface() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                         const STextureDesc& fileDesc, const STextureDesc* fullDesc, u32 levelCount) const override;
};

} // namespace video
} // namespace eng
