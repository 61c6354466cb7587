#pragma once
#include "eng/video/IImageLoader.h"

namespace eng {
namespace video {

// Truevision TGA: uncompressed (type 2) and run-length (type 10) true colour of 16, 24 or 32 bits.
class CImageLoaderTGA : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace eng
