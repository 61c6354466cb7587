#include "eng/collada/CResFile.h"

#include "eng/IDevice.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CResFileReader.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/collada/SColladaReader.h"

namespace eng {
namespace collada {

namespace {

// With auto-unload on, a texture left only to the texture manager leaves it too.
void releaseTextures(SCollada& data)
{
    CResFileManager* files = CResFileManager::Inst;
    IDevice* device = files ? files->getDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    for (SImage& image : data.Images) {
        boost::intrusive_ptr<video::ITexture> texture = std::move(image.Texture);
        if (files && files->AutoUnload)
            video::releaseTexture(driver, texture);
    }
}

} // namespace

CResFile::CResFile(const char* path, io::IReadFile* file, bool inPlace, res::DependencyLoader* dependencies)
    : Path(path ? path : "")
{
    File.Owner = this;
    int result = 1;
    long pos = 0;
    const char* buffer = inPlace && file->isAllInMemory() ? file->getBuffer(&pos) : nullptr;
    if (buffer && pos == 0 && file->getSize() > 0 && u64(file->getSize()) <= res::File::MaxFileSize) {
        InPlaceFile = file;
        result = File.Init(buffer, u32(file->getSize()));
    } else {
        CResFileReader reader(file);
        result = File.Init(&reader, dependencies);
    }
    if (result != 0)
        return;
    // Records this file reaches in the linked one belong to the linked database's model.
    const CResFile* linked = File.linked() ? dynamic_cast<const CResFile*>(File.linked()->Owner) : nullptr;
    Data = readDatabase(File, linked ? linked->getData() : nullptr);
    if (Data && File.linked())
        Linked = File.linked()->Owner;
}

SCollada* CResFile::getLinkedData() const
{
    const CResFile* linked = dynamic_cast<const CResFile*>(Linked.get());
    return linked ? linked->getData() : nullptr;
}

CResFile::~CResFile()
{
    // Cached animation segments point into the records.
    CAnimationStreamingManager::releaseAll(this);
    releaseRuntimeObjects();
}

// What the factory cached in the records goes before the records: textures, the attribute
// maps of the bindings in the chain, mesh buffers, then skin buffers; only of the records
// this database owns (a linked database releases its own).
void CResFile::releaseRuntimeObjects()
{
    if (!Data)
        return;
    releaseTextures(*Data);
    Data->Records.eachIn<SInstanceMaterial>(&File, [](SInstanceMaterial& binding) { binding.AttributeMap.reset(); });
    Data->Records.each<SMesh>([](SMesh& mesh) {
        for (SSource& source : mesh.Sources)
            source.Buffer.reset();
        for (SMeshBuffer& part : mesh.Parts) {
            part.SharedBuffer.reset();
            part.IndexBuffer.reset();
        }
    });
    Data->Records.each<SInterleavedLayout>([](SInterleavedLayout& layout) { layout.Buffer.reset(); });
    Data->Records.each<SSkin>([](SSkin& skin) { skin.WeightBuffer.reset(); });
    Data.reset();
}

} // namespace collada
} // namespace eng
