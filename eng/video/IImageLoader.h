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

    // What a container tells loadData about the texel data that follows its header.
    class IDataInfo {
    public:
        virtual ~IDataInfo() {}
        // Bytes of texel data after the header (and after skipped levels).
        virtual u32 getFileDataSize() const = 0;
        // Row pitch of a level in the file; 0 when it follows from the format.
        virtual u32 getFilePitch(u8 level) const = 0;
        // Bytes to skip before each face's data.
        virtual u32 getFaceStartOffset() const = 0;
        virtual bool isLittleEndian() const = 0;
        // Rows stored bottom-up.
        virtual bool needsFlip() const = 0;
    };

    // Streams the texel data at the file's position into the texture's faces
    // and levels, converting and byte-swapping where the formats ask for it.
    static bool loadData(io::IReadFile* file, const IDataInfo& info, const STextureDesc& fileDesc,
                         const boost::intrusive_ptr<ITexture>& texture);
};

// The image file readers; each comes with one reference for the caller.
IImageLoader* createImageLoaderBMP();
IImageLoader* createImageLoaderJPG();
IImageLoader* createImageLoaderTGA();
IImageLoader* createImageLoaderPNG();
IImageLoader* createImageLoaderWEBP();
// The GPU texture containers (texture-load interface).
IImageLoader* createImageLoaderPVR();
IImageLoader* createImageLoaderATC();
IImageLoader* createImageLoaderETC();
IImageLoader* createImageLoaderDDS();

} // namespace video
} // namespace eng
