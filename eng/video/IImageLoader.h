#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/video/CImage.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IReadFile;
} // namespace io
namespace video {

class ITexture;
struct STextureDesc;

// A reader of one file format. Image files decode into a CImage; GPU-ready
// containers instead read a texture header and stream their levels into a
// texture (hasTextureLoadInterface), and their loadImage gives null.
class IImageLoader : public IReferenceCounted {
public:
    // Judged by the file name alone.
    virtual bool isALoadableFileExtension(const char* fileName) const = 0;
    // Judged by the content from the current position; the caller restores the position.
    virtual bool isALoadableFileFormat(io::IReadFile* file) const = 0;
    // Null (with a log line) when the file cannot be decoded.
    virtual boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const = 0;

    virtual bool hasTextureLoadInterface() const { return false; }
    virtual bool loadTextureHeader(io::IReadFile* /*file*/, STextureDesc& /*desc*/) const { return false; }
    virtual bool loadTextureData(io::IReadFile* /*file*/, const boost::intrusive_ptr<ITexture>& /*texture*/,
                                 const STextureDesc& /*fileDesc*/, const STextureDesc* /*fullDesc*/,
                                 u32 /*levelCount*/) const
    {
        return false;
    }
};

// The image file readers; each comes with one reference for the caller.
IImageLoader* createImageLoaderBMP();
IImageLoader* createImageLoaderJPG();
IImageLoader* createImageLoaderTGA();
IImageLoader* createImageLoaderPNG();
IImageLoader* createImageLoaderWEBP();

} // namespace video
} // namespace eng
