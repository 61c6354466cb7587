#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/video/CImage.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IWriteFile;
} // namespace io
namespace video {

// A writer of one image file format.
class IImageWriter : public IReferenceCounted {
public:
    virtual bool isAWriteableFileExtension(const char* fileName) const = 0;
    // param is format-specific (JPEG quality 1 to 100, 0 for 75).
    virtual bool writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32 param) const = 0;
};

// Each comes with one reference for the caller.
IImageWriter* createImageWriterJPG();
IImageWriter* createImageWriterPNG();
IImageWriter* createImageWriterTGA();

} // namespace video
} // namespace eng
