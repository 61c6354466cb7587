#pragma once
#include "eng/video/IImageWriter.h"

namespace eng {
namespace video {

// PNG through libpng: grey, grey with alpha, RGB or RGBA of 8 bits (16 for L16).
class CImageWriterPNG : public IImageWriter {
public:
    bool isAWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32 param) const override;
};

} // namespace video
} // namespace eng
