// Feeds arbitrary bytes to every image file reader, by content and by name.
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    using namespace eng::video;
    IImageLoader* loaders[5] = {createImageLoaderBMP(), createImageLoaderJPG(), createImageLoaderTGA(),
                                createImageLoaderPNG(), createImageLoaderWEBP()};
    for (IImageLoader* loader : loaders) {
        io::IReadFile* file = io::createMemoryReadFile(data, (long)size, "fuzz.img", false);
        loader->isALoadableFileFormat(file);
        file->seek(0);
        CImagePtr image = loader->loadImage(file);
        if (image && image->getData()) {
            // Touch the last pixel row so a wrong size shows.
            image->getPixel((u32)image->getWidth() - 1, (u32)image->getHeight() - 1);
            CImage converted(EPF_R8G8B8A8, image);
        }
        file->drop();
        loader->drop();
    }
    return 0;
}
