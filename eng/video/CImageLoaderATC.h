/*
 * Declares the loader for ATC textures, which delivers pixels only by the texture path:
 * loadTextureHeader describes the file and loadTextureData fills a texture from it.
 */
#pragma once
#include "eng/video/IImageLoader.h"

namespace eng {
namespace video {

// ATC files (ATI texture compression, 32-byte header).
class CImageLoaderATC : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    // Texture-only container: always null.
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;

    // Goes with loadImage returning null: the pixel data is reached through the two methods below.
    bool hasTextureLoadInterface() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                         const STextureDesc& fileDesc, const STextureDesc* fullDesc, u32 levelCount) const override;
};

} // namespace video
} // namespace eng
