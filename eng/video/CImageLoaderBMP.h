#pragma once
#include "eng/video/IImageLoader.h"

namespace eng {
namespace video {

// Windows bitmaps of 1, 4, 8 (optionally RLE), 16, 24 and 32 bits, with bit-field masks.
class CImageLoaderBMP : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace eng
