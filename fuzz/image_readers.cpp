// Feeds arbitrary bytes to every image file reader, by content and by name.
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"
#include "driver/Seeds.h"
#include "support/ImageFixtures.h"

#include <cstddef>
#include <cstdint>

// Gives the same bytes to five image loaders in turn, each with its own memory file: format check,
// rewind, decode, then a pixel read and a conversion if an image with data came out. File and
// loader are dropped at the end of each round.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    using namespace eng::video;
    IImageLoader* loaders[5] = {createImageLoaderBMP(), createImageLoaderJPG(), createImageLoaderTGA(),
                                createImageLoaderPNG(), createImageLoaderWEBP()};
    for (IImageLoader* loader : loaders) {
        io::IReadFile* file = io::createMemoryReadFile(data, (long)size, "fuzz.img", false);
        // The answer is ignored, so loadImage also gets bytes that the check turned down. The
        // check may move the read position, hence the seek.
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

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace testkit;
    auto keep = [&](const ImageBytes& b) { seeds.emplace_back(b.begin(), b.end()); };
    const ImageBytes rgb(4 * 3 * 3, 0x7f);
    keep(makeBmp(4, 3, 24, 0, {}, ImageBytes(4 * 3 * 3, 0x40)));
    // A negative height marks BMP rows stored top down. Each 8-bit pixel is 1, the second palette
    // entry.
    keep(makeBmp(4, -3, 8, 0, {0xff0000, 0x00ff00}, ImageBytes(4 * 3, 1)));
    keep(makeTga(4, 3, 2, 24, 0, rgb, true));
    // Run-length packets: 0x83 repeats the next 4-byte pixel 3 + 1 = 4 times and 0x87 repeats its
    // pixel 8 times, together the 12 pixels of a 4 by 3 image.
    keep(makeTga(4, 3, 10, 32, 8, ImageBytes{0x83, 1, 2, 3, 4, 0x87, 5, 6, 7, 8}, false));
    keep(encodePng(4, 3, 2, 8, ImageBytes(3 * (1 + 4 * 3), 0)));
    keep(encodePng(4, 3, 0, 1, ImageBytes(3 * 2, 0), 1));
    keep(encodeJpeg(8, 8, ImageBytes(8 * 8 * 3, 0x50), 80));
    keep(encodeWebpLossless(4, 3, ImageBytes(4 * 3 * 4, 0x60)));
}
