#pragma once
#include "eng/video/IImageLoader.h"

namespace eng {
namespace video {

// JPEG through libjpeg, always to R8G8B8.
class CImageLoaderJPG : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace eng
