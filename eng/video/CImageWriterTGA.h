#pragma once
#include "eng/video/IImageWriter.h"

namespace eng {
namespace video {

// Uncompressed true-colour TGA with a version 2 footer, rows top to bottom.
class CImageWriterTGA : public IImageWriter {
public:
    bool isAWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32 param) const override;
};

} // namespace video
} // namespace eng
