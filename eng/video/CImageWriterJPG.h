#pragma once
#include "eng/video/IImageWriter.h"

namespace eng {
namespace video {

// Baseline JPEG through libjpeg; param is the quality (0 for 75).
class CImageWriterJPG : public IImageWriter {
public:
    bool isAWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32 param) const override;
};

} // namespace video
} // namespace eng
