// Feeds arbitrary bytes to the GPU texture container loaders: header, then a
// texture of that description, then the data streamed into it.
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/ITexture.h"
#include "driver/Seeds.h"
#include "authoring/TextureFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Gives the container loaders a texture with no graphics device behind it, so that what they
// decode stays in client memory where it can be checked. Each input goes to all four loaders,
// whatever its format. For each one the entry point tries the format check and the plain image
// path, then reads the header into a description, builds a FuzzTexture from it and streams the
// data in. A second, smaller texture then takes the same data. The seeds hold one tiny file per
// container, with PVR in two forms.
class FuzzTexture : public eng::video::ITexture {
public:
    FuzzTexture(const eng::video::STextureDesc& d) : ITexture("fuzz", nullptr, d) {}
    bool bindImpl(bool) override { return false; }
    void unbindImpl() override {}
    void* mapImpl(eng::u8, eng::video::E_TEXTURE_CUBE_MAP_FACE, eng::u8) override { return nullptr; }
    void unmapImpl() const override {}
    void* getMappedPtr() const override { return nullptr; }
    void generateMipmapsImpl() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    using namespace eng::video;
    // Each create call returns a reference that the loop gives back with drop, so the array must
    // not be used after the loop.
    IImageLoader* loaders[4] = {createImageLoaderDDS(), createImageLoaderPVR(), createImageLoaderATC(),
                                createImageLoaderETC()};
    for (IImageLoader* loader : loaders) {
        io::IReadFile* file = io::createMemoryReadFile(data, (long)size, "fuzz.pvr", false);
        loader->isALoadableFileFormat(file);
        // The format check may have moved the read position, so loadImage is started from the
        // beginning again.
        file->seek(0);
        boost::intrusive_ptr<CImage> image = loader->loadImage(file);
        STextureDesc desc;
        if (loader->loadTextureHeader(file, desc)) {
            boost::intrusive_ptr<ITexture> tex(new FuzzTexture(desc), false);
            // Keep runs fast: big (but valid) descriptions are not loaded.
            if (tex->getClientDataSize() <= (4u << 20)) {
                // An odd input size turns the last argument on, so both settings are met across
                // inputs.
                tex->setData(nullptr, true, (size & 1) != 0);
                if (loader->loadTextureData(file, tex, desc, nullptr, 0xFFFFFFFFu) && tex->getClientData()) {
                    // Reads the last byte that the texture claims to have; volatile keeps the read
                    // from being optimised away. A buffer shorter than its stated size then shows
                    // up under the address sanitizer.
                    volatile u8 last = ((const u8*)tex->getClientData())[tex->getClientDataSize() - 1];
                    (void)last;
                }
                // The low-resolution road of the PVR loader.
                STextureDesc small = desc;
                // A quarter of each side, but at least 1: 64 gives 16, while 5 and 4 both give 1.
                small.Width = desc.Width > 4 ? desc.Width / 4 : 1;
                small.Height = desc.Height > 4 ? desc.Height / 4 : 1;
                boost::intrusive_ptr<ITexture> low(new FuzzTexture(small), false);
                // Passes both descriptions, the small one for the target and the original for what
                // the file holds.
                loader->loadTextureData(file, low, small, &desc, low->getLevelCount() - 1);
            }
        }
        file->drop();
        loader->drop();
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    PVRFile pvr;
    pvr.width = 4;
    pvr.height = 4;
    pvr.flags = 0x12; // 32-bit RGBA
    // 4 by 4 pixels of 4 bytes each, 64 bytes in all.
    pvr.data = std::string(4 * 4 * 4, '\x11');
    seeds.push_back(WritePVR(pvr));
    pvr.wrapped = true;
    seeds.push_back(WritePVR(pvr));
    ATCFile atc;
    atc.data = std::string(8, '\x22');
    seeds.push_back(WriteATC(atc));
    KTXFile ktx;
    ktx.imageSizeWords = true;
    ktx.levels = {std::string(8, '\x33')};
    seeds.push_back(WriteKTX(ktx));
    DDSFile dds;
    dds.pixelFormatFlags = 4; // a four-character code
    dds.fourCC = "DXT1";
    // DXT1 packs a block of 4 by 4 pixels into 8 bytes, so this is exactly one block.
    dds.data = std::string(8, '\x44');
    seeds.push_back(WriteDDS(dds));
}
