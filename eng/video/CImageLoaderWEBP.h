#pragma once
#include "eng/video/IImageLoader.h"

namespace eng {
namespace video {

// WebP through libwebp, always to R8G8B8A8.
class CImageLoaderWebp : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace eng
