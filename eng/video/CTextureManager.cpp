/*
 * Finds, loads, creates and removes textures, which are registered by name in one collection. A
 * request looks for the name first; on a miss a loader is chosen, the texture is made through the
 * Creator callback, filled, bound as Flags ask, and then registered. Creator starts out null and
 * has to be set before a texture can be made. Textures given back through releaseTexture are
 * removed at once or wait in Released, which later registrations and releases sweep. ReleasedLock
 * guards that list, and NotesLock guards the sets that keep warnings from repeating.
 */
#include "eng/video/CTextureManager.h"

#include "eng/IDevice.h"
#include "eng/io/CZipReader.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/PixelFormatConvert.h"
#include "eng/core/engMath.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <new>

namespace eng {
namespace video {

namespace {

// createUniqueName compares with less-than, so the longest name it hands out has 1014 characters.
const u32 MaxTextureNameLength = 1015;

const char* const PlaceHolderBaseNames[EPH_COUNT] = {"eng::texture-not-found", "eng::texture-bind-failed"};
// Texel bytes in memory order (red, green, blue, alpha).
const u8 PlaceHolderTexels[EPH_COUNT][4] = {{0xFF, 0x00, 0x80, 0xFF}, {0x37, 0xD7, 0x37, 0xFF}};

// Shared by all managers, and atomic so that one thread may set it while another reports a missing
// image.
std::atomic<CTextureManager::MissingImageReporter> s_missingImageReporter{nullptr};

using core::floorLog2;
using core::isPowerOfTwo;

const char* layoutName(E_TEXTURE_LAYOUT layout)
{
    const char* n = getStringInternal(layout);
    return n ? n : "unknown";
}

} // namespace

CTextureManager::CTextureManager(IVideoDriver* driver)
    : Driver(driver), Flags(ETMF_UPLOAD_AT_CREATION | ETMF_USE_FILE_MIPMAPS), Creator(nullptr)
{
    if (Driver && Driver->getDevice())
        FileSystem = Driver->getDevice()->getFileSystem();
    // The order matters: chooseLoader takes the first loader that accepts a file, so an earlier
    // one wins when two would.
    IImageLoader* loaders[] = {createImageLoaderBMP(), createImageLoaderJPG(), createImageLoaderTGA(),
                               createImageLoaderPNG(), createImageLoaderDDS(), createImageLoaderPVR(),
                               createImageLoaderATC(), createImageLoaderETC(), createImageLoaderWEBP()};
    // The intrusive pointers adopt the loaders' references. The writers below are kept as plain
    // pointers, which is why the destructor drops each of them by hand.
    for (IImageLoader* l : loaders)
        Loaders.push_back(boost::intrusive_ptr<IImageLoader>(l, false));
    Writers.push_back(createImageWriterJPG());
    Writers.push_back(createImageWriterTGA());
    Writers.push_back(createImageWriterPNG());
    for (auto& row : PlaceHolders)
        for (ITexture*& p : row)
            p = nullptr;
}

CTextureManager::~CTextureManager()
{
    // Queued loads finish without the manager and never bind.
    cancelBackgroundLoad(nullptr);
    // Reads the reference counts of the placeholder textures, so it has to run before removeAll
    // can free them.
    clearPlaceHolders();
    Textures.removeAll(false);
    for (IImageWriter* w : Writers)
        w->drop();
    Writers.clear();
    Loaders.clear();
    FileSystem.reset();
}

u32 CTextureManager::creationHint() const
{
    // Hint 3 wins when both hint flags are set; with neither, the hint is 0.
    if (Flags & ETMF_CREATION_HINT_3)
        return 3;
    return (Flags & ETMF_CREATION_HINT_1) ? 1 : 0;
}

bool CTextureManager::driverOption(u32 flag) const { return Driver && Driver->getOption(flag); }

std::string CTextureManager::getHashName(const char* fileName) const
{
    if (!fileName)
        return std::string();
    // This flag takes precedence over absolute names. The file is opened only to learn the name
    // the file system gives it, and when it cannot be opened the name passed in is used unchanged,
    // not its absolute path.
    if (Flags & ETMF_OPENED_FILE_HASH_NAMES) {
        if (FileSystem) {
            if (io::IReadFile* f = FileSystem->createAndOpenFile(fileName)) {
                std::string name = f->getFileName();
                f->drop();
                return name;
            }
        }
        return fileName;
    }
    if ((Flags & ETMF_ABSOLUTE_HASH_NAMES) && FileSystem)
        return FileSystem->getAbsolutePath(fileName);
    return fileName;
}

boost::intrusive_ptr<ITexture> CTextureManager::findTexture(const char* name) const
{
    if (!name)
        return nullptr;
    const u16 id = Textures.getId(name);
    return id == TTextureCollection::InvalidId ? nullptr : Textures.get(id);
}

const STextureProperties* CTextureManager::getProperties(const ITexture* texture)
{
    if (!texture)
        return nullptr;
    const u16 id = Textures.getId(texture->getName());
    // The name alone is not enough: another texture may be registered under the same one, so the
    // pointer has to match too.
    if (id == TTextureCollection::InvalidId || Textures.get(id).get() != texture)
        return nullptr;
    return Textures.getProperties(id);
}

boost::intrusive_ptr<ITexture> CTextureManager::getTexture(const char* fileName, const char* key)
{
    // An explicit key replaces the name derived from the file, so one file can be registered
    // several times under different keys.
    const std::string k = key ? std::string(key) : getHashName(fileName);
    if (boost::intrusive_ptr<ITexture> t = findTexture(k.c_str()))
        return t;
    // Opened only after the lookup has missed, so a texture already registered costs no file
    // access apart from what getHashName may do.
    io::IReadFile* file = (FileSystem && fileName) ? FileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file) {
        os::Printer::log("Could not find texture file", fileName ? fileName : "", ELL_ERROR);
        return nullptr;
    }
    boost::intrusive_ptr<ITexture> t = getTextureInternal(file, k, false);
    file->drop();
    return t;
}

boost::intrusive_ptr<ITexture> CTextureManager::getTexture(io::IReadFile* file, const char* key, bool unused)
{
    if (!file)
        return nullptr;
    const std::string k = key ? std::string(key) : getHashName(file->getFileName());
    if (boost::intrusive_ptr<ITexture> t = findTexture(k.c_str()))
        return t;
    return getTextureInternal(file, k, unused);
}

boost::intrusive_ptr<ITexture> CTextureManager::getTextureInternal(io::IReadFile* file, const std::string& key,
                                                                   bool unused)
{
    // These four bytes are the signature of a zip archive's first entry. Reading moves the file,
    // so it is rewound before a loader or the zip reader gets it; a file shorter than four bytes
    // is never taken for an archive.
    u8 sig[4] = {0, 0, 0, 0};
    const s32 got = file->read(sig, 4);
    file->seek(0, false);
    io::IReadFile* entry = nullptr;
    boost::intrusive_ptr<io::CZipReader> zip;
    if (got == 4 && sig[0] == 0x50 && sig[1] == 0x4B && sig[2] == 0x03 && sig[3] == 0x04) {
        zip.reset(new io::CZipReader(file, true, true, 0), false);
        // The entry is looked up under the archive file's own name. If there is none, entry stays
        // null and the file itself goes to the loaders.
        entry = zip->openFile(file->getFileName());
    }
    io::IReadFile* source = entry ? entry : file;
    E_PIXEL_FORMAT sourceFormat = EPF_UNKNOWN;
    boost::intrusive_ptr<ITexture> t = loadTextureFromFile(source, key.c_str(), sourceFormat, unused);
    if (t) {
        os::Printer::log("Loaded texture", source->getFileName(), ELL_INFORMATION);
        // The result replaces t, so a texture the collection refuses is returned as null and not
        // as an unregistered object.
        t = registerTexture(t, sourceFormat, source->getFileName());
    } else {
        os::Printer::log("Could not load texture", source->getFileName(), ELL_ERROR);
    }
    if (entry)
        entry->drop();
    return t;
}

boost::intrusive_ptr<ITexture> CTextureManager::registerTexture(const boost::intrusive_ptr<ITexture>& texture,
                                                                E_PIXEL_FORMAT format, const char* fileName)
{
    // Sweeping first clears out released textures that nobody holds any more before a new entry is
    // added.
    removeReleased();
    const u16 id = Textures.insert(texture->getName(), texture, false);
    if (id == TTextureCollection::InvalidId)
        return nullptr;
    // The source format is that of the file or image, which may differ from the format the driver
    // chose for the texture.
    if (STextureProperties* p = Textures.getProperties(id)) {
        p->SourceFormat = format;
        p->SourceFileName = fileName ? fileName : "";
    }
    texture->setTextureId(id);
    return texture;
}

IImageLoader* CTextureManager::chooseLoader(io::IReadFile* file) const
{
    // Each loader may read from the file while testing it, so the position is restored after every
    // test, and the chosen loader starts where the caller left the file.
    const long pos = file->getPos();
    for (const auto& l : Loaders) {
        const bool ok = l->isALoadableFileFormat(file);
        file->seek(pos, false);
        if (ok)
            return l.get();
    }
    // The extension counts only when no loader recognises the content, so a PNG file with a wrong
    // extension still reaches the loader that knows its bytes.
    for (const auto& l : Loaders)
        if (l->isALoadableFileExtension(file->getFileName()))
            return l.get();
    return nullptr;
}

void CTextureManager::applyBindRule(ITexture* texture) const
{
    // Without a driver object the texture is bound only if upload at creation is on. With one, it
    // is bound again only when client data is left over that the flags say not to keep. In both
    // cases the argument is true when client copies are not to be kept.
    if (!texture->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT)) {
        if (Flags & ETMF_UPLOAD_AT_CREATION)
            texture->bind(!(Flags & ETMF_KEEP_CLIENT_COPIES));
    } else if (texture->getClientData() && !(Flags & ETMF_KEEP_CLIENT_COPIES)) {
        texture->bind(true);
    }
}

boost::intrusive_ptr<ITexture> CTextureManager::loadTextureFromFile(io::IReadFile* file, const char* name,
                                                                    E_PIXEL_FORMAT& sourceFormat, bool)
{
    if (!file)
        return nullptr;
    IImageLoader* loader = chooseLoader(file);
    if (!loader)
        return nullptr;
    // Loaders without the texture interface produce a whole CImage, which createTextureFromImage
    // converts and binds. This road never loads in the background, so the texture is ready at
    // once.
    if (!loader->hasTextureLoadInterface()) {
        boost::intrusive_ptr<CImage> image = loader->loadImage(file);
        if (!image)
            return nullptr;
        sourceFormat = image->getColorFormat();
        boost::intrusive_ptr<ITexture> t = createTextureFromImage(name, image, ETL_LINEAR);
        if (t)
            t->setReady(true);
        return t;
    }
    // These values are only a starting point; loadTextureHeader fills in what the file says.
    STextureDesc desc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 1, 1, 1, false, false);
    if (!loader->loadTextureHeader(file, desc)) {
        os::Printer::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
        return nullptr;
    }
    sourceFormat = desc.Format;
    const bool fileMipmaps = desc.HasMipmaps;
    // The file's levels are used only if it has them and the flags allow it; otherwise just level
    // 0 is filled.
    const bool levelZeroOnly = !fileMipmaps || !(Flags & ETMF_USE_FILE_MIPMAPS);
    desc.CreationHint = creationHint();
    // For creation, HasMipmaps tells whether the driver generates mipmaps. The file's own value
    // was saved in fileMipmaps and is put back afterwards, because loadTextureData needs a
    // description that matches the file.
    desc.HasMipmaps = driverOption(IVideoDriver::EO_MIPMAP_GENERATION);
    boost::intrusive_ptr<ITexture> t = createTexture(name, desc);
    if (!t)
        return nullptr;
    desc.HasMipmaps = fileMipmaps;
    t->setData(nullptr, true, levelZeroOnly);

    // Binds the texture before its data is read, if the driver has the capability and the two low
    // flag bits equal ETMF_UPLOAD_AT_CREATION. A compressed texture must also meet one of the last
    // three conditions: a 256 by 128 one of depth 1 passes by its power-of-two sides, while a 300
    // by 128 one needs level zero only, or the second capability with uniform pitch.
    if (Driver && Driver->hasCapability(0x2000) && (Flags & 3) == ETMF_UPLOAD_AT_CREATION &&
        (!pixel_format::isCompressed(desc.Format) || t->isLevelZeroOnly() ||
         (Driver->hasCapability(0x4000) && desc.Layout == ETL_LINEAR_UNIFORM_PITCH) ||
         (isPowerOfTwo(desc.Width) && isPowerOfTwo(desc.Height) && isPowerOfTwo(t->getDepth())))) {
        // The forced commit is switched off for this one bind and restored right after, so the
        // driver's option is unchanged for later calls. It is touched only if it was on.
        const bool force = Driver->getOption(IVideoDriver::EO_FORCE_COMMIT_TEXTURE);
        if (force)
            Driver->setOption(IVideoDriver::EO_FORCE_COMMIT_TEXTURE, false);
        t->bind(false);
        if (force)
            Driver->setOption(IVideoDriver::EO_FORCE_COMMIT_TEXTURE, true);
    }

    // There are three outcomes: true returns the texture before this method has marked it ready,
    // failed gives up with null, and false without failed falls through to loading right here.
    if (takesBackgroundRoad(desc)) {
        bool failed = false;
        if (loadInBackground(file, loader, t, desc, failed))
            return t;
        if (failed)
            return nullptr;
    }
    t->setLowResSubstitute(nullptr);
    // On failure the only reference held here goes away with t; nothing has been registered yet,
    // so no entry needs undoing.
    if (!loader->loadTextureData(file, t, desc, nullptr, 0xFFFFFFFFu)) {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
        return nullptr;
    }
    // Binding comes after the data is in place, and the ready mark comes last, so that a texture
    // marked ready here has been through both steps.
    applyBindRule(t.get());
    t->setReady(true);
    return t;
}

boost::intrusive_ptr<ITexture> CTextureManager::createTexture(const char* name, const STextureDesc& desc)
{
    // Creator is a callback, so the manager itself does not know which texture class it makes.
    if (!Creator) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: the driver makes no textures", name ? name : "");
        return nullptr;
    }
    return Creator(Driver, name, desc);
}

boost::intrusive_ptr<ITexture> CTextureManager::createTextureFromImage(const char* name,
                                                                       const boost::intrusive_ptr<CImage>& image,
                                                                       E_TEXTURE_LAYOUT layout)
{
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0)
        return nullptr;
    // The level count alone does not prove that mipmaps exist; their data has to be there as well.
    const bool imageMips = image->getMipLevelCount() > 0 && image->getMipMapsData();
    STextureDesc desc(ETT_2D, image->getColorFormat(), ETL_LINEAR, creationHint(), (u32)image->getWidth(),
                      (u32)image->getHeight(), 1,
                      (imageMips && (Flags & ETMF_USE_FILE_MIPMAPS)) ||
                          driverOption(IVideoDriver::EO_MIPMAP_GENERATION));
    // Only the uniform-pitch override is honoured, and only for an image without mipmaps. Any
    // other request logs a warning and goes on with the linear layout, so a layout never makes the
    // creation fail.
    if (layout == ETL_LINEAR_UNIFORM_PITCH) {
        if (imageMips)
            os::Printer::logf(ELL_WARNING,
                              "adding texture %s: ignoring layout override %s (not supported when creating textures "
                              "from images with mipmaps)",
                              name, layoutName(layout));
        else
            desc.Layout = ETL_LINEAR_UNIFORM_PITCH;
    } else if (layout != ETL_LINEAR) {
        os::Printer::logf(ELL_WARNING,
                          "adding texture %s: ignoring layout override %s (not supported when creating textures from "
                          "images)",
                          name, layoutName(layout));
    }
    boost::intrusive_ptr<ITexture> t = createTexture(name, desc);
    if (!t)
        return nullptr;
    // The image's mip count leaves out level 0, so a full chain has floorLog2 of the longer side:
    // 256 by 64 needs 8, going down to 1 by 1. With any other count the chain is incomplete and
    // only level 0 is used.
    const bool levelZeroOnly = !(Flags & ETMF_USE_FILE_MIPMAPS) || !imageMips ||
                               image->getMipLevelCount() !=
                                   floorLog2((u32)std::max(image->getWidth(), image->getHeight()));
    const E_PIXEL_FORMAT texFormat = t->getPixelFormat();
    const bool sameFormat = texFormat == image->getColorFormat();
    const u32 texPitch = t->getLevelPitch(0);
    // The fast road lends the image's memory to the texture without a copy. It needs the same
    // format and pitch, and either a single level in use or a total size equal to the image's,
    // because the texture then reads its levels straight from that block.
    if (image->getData() && sameFormat && (Flags & 3) == ETMF_UPLOAD_AT_CREATION && texPitch == image->getPitch() &&
        (t->getLevelCount() == 1 || levelZeroOnly || t->getLevelOffset(t->getLevelCount()) == image->getDataSize())) {
        t->setData(image->getData(), false, levelZeroOnly);
    } else {
        // The level mode is set before the size is asked, and the block is then allocated to that
        // size. It is zeroed, so levels the image cannot supply hold zeros and not stray memory.
        // The texture gets the block as its own.
        t->setData(nullptr, true, levelZeroOnly);
        const u32 size = t->getClientDataSize();
        u8* block = size ? new (std::nothrow) u8[size]() : nullptr;
        if (!block)
            return nullptr;
        t->setData(block, true, levelZeroOnly);
        // Repacking is reported only when client copies are not kept. A format conversion is
        // reported once for each pair of formats, since noteConversion returns true only the first
        // time.
        if (sameFormat && !(Flags & ETMF_KEEP_CLIENT_COPIES)) {
            if (texPitch != image->getPitch() ||
                (t->getLevelCount() > 1 && t->getLevelOffset(t->getLevelCount()) != image->getDataSize()))
                os::Printer::logf(ELL_WARNING, "adding texture %s: repacking", name);
        } else if (!sameFormat && noteConversion(image->getColorFormat(), texFormat)) {
            os::Printer::logf(ELL_WARNING, "adding texture %s: slow path pixel format conversion from %s to %s", name,
                              pixel_format::getName(image->getColorFormat()), pixel_format::getName(texFormat));
        }
        // Bounded by both sides: a texture with 9 levels and an image with 3 mipmaps gives min(9,
        // 1 + 3) = 4 levels to copy.
        const u32 levels = t->isLevelZeroOnly() ? 1 : std::min<u32>(t->getLevelCount(), 1 + image->getMipLevelCount());
        for (u32 level = 0; level < levels; ++level) {
            const void* src = level == 0 ? image->getData() : image->getMipMapData(level);
            // A level without data ends the copying; the levels below it stay zero.
            if (!src)
                break;
            void* dst = t->map(EBMA_LOCAL_WRITE, ETCMF_POSITIVE_X, (u8)level);
            if (!dst)
                return nullptr;
            // Each level halves the sides but never goes below 1: at level 7 a 256 by 64 image has
            // 256 >> 7 = 2 and 64 >> 7 = 0, which becomes 1.
            const u32 w = std::max(1u, (u32)image->getWidth() >> level);
            const u32 h = std::max(1u, (u32)image->getHeight() >> level);
            const bool ok = pixel_format::convert(image->getColorFormat(), src, 0, texFormat, dst,
                                                  t->getLevelPitch((u8)level), w, h, false);
            // Unmapped before the result is tested, so that a failed conversion does not leave the
            // level mapped.
            t->unmap();
            if (!ok)
                return nullptr;
        }
    }
    if (Flags & ETMF_UPLOAD_AT_CREATION)
        t->bind(!(Flags & ETMF_KEEP_CLIENT_COPIES));
    // A borrowed image buffer the upload did not release would outlive the image.
    if (image->getData() && t->getClientData() == image->getData()) {
        const u32 size = t->getClientDataSize();
        // At least one byte is allocated, and the block is zeroed so that the part beyond the
        // image's data is defined.
        u8* copy = new (std::nothrow) u8[size ? size : 1]();
        if (!copy) {
            // Takes the image's memory away from the texture before the texture is dropped.
            t->setData(nullptr, true, t->isLevelZeroOnly());
            return nullptr;
        }
        // The texture's levels may need more room than the image holds.
        std::memcpy(copy, image->getData(), std::min(size, image->getDataSize()));
        t->setData(copy, true, t->isLevelZeroOnly());
    }
    return t;
}

// Tries the name with the suffix A, then B, up to Z, then goes on with longer suffixes until one
// is not registered. It returns false and leaves out untouched once the candidate reaches
// maxLength.
bool CTextureManager::createUniqueName(const char* name, u32 maxLength, std::string& out) const
{
    std::string n = std::string(name) + "A";
    const size_t suffixStart = std::strlen(name);
    while (n.size() < maxLength) {
        if (Textures.getId(n.c_str()) == TTextureCollection::InvalidId) {
            out = n;
            return true;
        }
        if (n.back() < 'Z') {
            ++n.back();
            continue;
        }
        // Last letter Z: one more letter, and carry backwards from the old last one.
        n.push_back('A');
        // For example, suffix Z becomes ZA and then AA, and suffix AZ becomes AZA and then BAA:
        // each Z passed turns into A, and the first other letter goes up by one. Stopping at
        // suffixStart keeps the carry out of the caller's name.
        for (size_t i = n.size() - 2;; --i) {
            if (n[i] == 'Z') {
                n[i] = 'A';
            } else {
                ++n[i];
                break;
            }
            if (i == suffixStart)
                break;
        }
    }
    return false;
}

boost::intrusive_ptr<ITexture> CTextureManager::checkName(const char* name, bool returnExisting,
                                                          std::string& uniqueName, bool& failed) const
{
    // A null result means the caller may create a texture: under name if uniqueName is empty,
    // otherwise under uniqueName. A texture as result is to be returned as it is; failed then
    // tells whether this was asked for or no free name was found.
    failed = false;
    uniqueName.clear();
    boost::intrusive_ptr<ITexture> existing = findTexture(name);
    if (!existing)
        return nullptr;
    if (returnExisting) {
        os::Printer::logf(ELL_INFORMATION, "adding texture %s: name exists already", name);
        return existing;
    }
    if (!createUniqueName(name, MaxTextureNameLength, uniqueName)) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: Could not generate a unique name", name);
        failed = true;
        return existing;
    }
    return nullptr;
}

boost::intrusive_ptr<ITexture> CTextureManager::addTexture(const char* name, const STextureDesc& desc,
                                                           bool returnExisting)
{
    if (!name)
        return nullptr;
    std::string unique;
    bool failed;
    if (boost::intrusive_ptr<ITexture> existing = checkName(name, returnExisting, unique, failed))
        return existing;
    // An empty string here means that the requested name was free.
    boost::intrusive_ptr<ITexture> t = createTexture(unique.empty() ? name : unique.c_str(), desc);
    if (!t)
        return nullptr;
    // There is no source file, so the properties get an empty file name.
    return registerTexture(t, desc.Format, nullptr);
}

boost::intrusive_ptr<ITexture> CTextureManager::addTexture(const char* name, const boost::intrusive_ptr<CImage>& image,
                                                           bool returnExisting, E_TEXTURE_LAYOUT layout)
{
    if (!image || !name)
        return nullptr;
    std::string unique;
    bool failed;
    if (boost::intrusive_ptr<ITexture> existing = checkName(name, returnExisting, unique, failed))
        return existing;
    boost::intrusive_ptr<ITexture> t = createTextureFromImage(unique.empty() ? name : unique.c_str(), image, layout);
    if (!t)
        return nullptr;
    return registerTexture(t, image->getColorFormat(), nullptr);
}

boost::intrusive_ptr<ITexture> CTextureManager::addTexture(const core::dimension2d<int>& size, const char* name,
                                                           E_PIXEL_FORMAT format, bool returnExisting)
{
    // Rejected before the casts below, which would turn a negative side into a huge one.
    if (size.Width <= 0 || size.Height <= 0)
        return nullptr;
    STextureDesc desc(ETT_2D, format, ETL_LINEAR, creationHint(), (u32)size.Width, (u32)size.Height, 1,
                      driverOption(IVideoDriver::EO_MIPMAP_GENERATION));
    return addTexture(name, desc, returnExisting);
}

bool CTextureManager::removeTexture(ITexture* texture)
{
    if (!texture)
        return false;
    const u16 id = Textures.getId(texture->getName());
    // Guards against a texture that is not registered but shares its name with one that is.
    if (id == TTextureCollection::InvalidId || Textures.get(id).get() != texture)
        return false;
    // A queued background load's own reference does not keep the texture: the load is cancelled.
    const bool loading = isBackgroundLoadPending(texture) && texture->getReferenceCount() == 2;
    // With a pending load, a count of 2 is the collection's reference and the load's, so nobody
    // else holds the texture and it may go. In other cases the collection decides, and a refusal
    // leaves everything as it was.
    if (!Textures.remove(id, loading))
        return false;
    cancelBackgroundLoad(texture);
    // From here on the pointer is only compared, never followed, since the texture may already be
    // gone.
    for (u32 k = 0; k < EPH_COUNT; ++k)
        for (u32 ty = 0; ty < ETT_COUNT; ++ty)
            if (PlaceHolders[k][ty] == texture)
                PlaceHolders[k][ty] = nullptr;
    forgetReleased(texture);
    return true;
}

// Gives up the caller's reference and returns true only if the texture left the collection at
// once. The held pointer is null afterwards in every case.
bool CTextureManager::releaseTexture(boost::intrusive_ptr<ITexture>& held)
{
    ITexture* texture = held.get();
    if (!texture)
        return false;
    // Swept while the caller still holds its texture, which therefore stays.
    removeReleased();
    // Looked up before the reset, because an unregistered texture may be destroyed by it and its
    // name could no longer be read.
    const u16 id = Textures.getId(texture->getName());
    const bool registered = id != TTextureCollection::InvalidId && Textures.get(id).get() == texture;
    // Must come before removeTexture, which would otherwise still count the caller's own reference
    // as a use.
    held.reset();
    // The collection's own hold keeps a registered texture alive until it is removed.
    const bool removed = registered && removeTexture(texture);
    // Somebody else still holds the texture, so it is noted for a later sweep. An older note is
    // erased first, which keeps a single entry for a texture released several times.
    if (registered && !removed) {
        forgetReleased(texture);
        thread::CScopedLock hold(ReleasedLock);
        Released.emplace_back(id, texture);
    }
    return removed;
}

void CTextureManager::removeReleased()
{
    // The list is swapped out so that the lock is free during the loop: removeTexture calls
    // forgetReleased, which takes the same lock.
    std::vector<std::pair<u16, const ITexture*>> pending;
    {
        thread::CScopedLock hold(ReleasedLock);
        pending.swap(Released);
    }
    std::vector<std::pair<u16, const ITexture*>> held;
    for (const auto& [id, texture] : pending) {
        // An id may have been given to another texture since the release, so the stored pointer
        // must match. If it does not, the entry is stale and is dropped without following the old
        // pointer.
        ITexture* registered = Textures.get(id).get();
        if (registered == texture && !removeTexture(registered))
            held.emplace_back(id, texture);
    }
    thread::CScopedLock hold(ReleasedLock);
    // Added to the list and not assigned to it, so entries that other threads noted during the
    // loop are kept.
    Released.insert(Released.end(), held.begin(), held.end());
}

void CTextureManager::forgetReleased(const ITexture* texture)
{
    thread::CScopedLock hold(ReleasedLock);
    Released.erase(std::remove_if(Released.begin(), Released.end(),
                                  [texture](const auto& entry) { return entry.second == texture; }),
                   Released.end());
}

u16 CTextureManager::removeUnusedTextures()
{
    // The returned number covers this call only; textures that the sweep below removes are not
    // counted.
    const u16 removed = Textures.removeAll(false);
    removeReleased();
    return removed;
}

ITexture* CTextureManager::getPlaceHolder(E_PLACE_HOLDER kind, E_TEXTURE_TYPE type)
{
    if ((u32)kind >= EPH_COUNT || (u32)type >= ETT_COUNT)
        return nullptr;
    // Created on first use for each kind and type, and answered from the table afterwards.
    if (PlaceHolders[kind][type])
        return PlaceHolders[kind][type];
    // Silences the messages of addTexture, such as the one for a name that exists already. The old
    // level is put back before the return.
    const ELOG_LEVEL level = os::Printer::getLogLevel();
    os::Printer::setLogLevel(ELL_NONE);
    std::string name = std::string(PlaceHolderBaseNames[kind]) + "-" + getStringInternal(type);
    // The type's text may hold spaces and capitals; the name gets hyphens and lower case.
    for (char& c : name)
        c = c == ' ' ? '-' : (char)std::tolower((unsigned char)c);
    const u16 before = Textures.getEntryCount();
    STextureDesc desc(type, EPF_R8G8B8A8, ETL_LINEAR, 0, 1, 1, 1, false, false);
    boost::intrusive_ptr<ITexture> t = addTexture(name.c_str(), desc, true);
    // Texels and filters are set only if the number of entries changed, so a texture that already
    // had this name keeps its contents. Each face has a single texel of four bytes, which is why
    // one copy fills it.
    if (t && Textures.getEntryCount() != before) {
        for (u32 f = 0; f < t->getFaceCount(); ++f) {
            if (u8* p = (u8*)t->map(EBMA_LOCAL_WRITE, (E_TEXTURE_CUBE_MAP_FACE)f, 0)) {
                std::memcpy(p, PlaceHolderTexels[kind], 4);
                t->unmap();
            }
        }
        t->setMinFilter(ETFT_NEAREST);
        t->setMagFilter(ETFT_NEAREST);
    }
    os::Printer::setLogLevel(level);
    // A plain pointer without a reference: the table does not keep the texture alive, so entries
    // must be cleared when their texture goes.
    PlaceHolders[kind][type] = t.get();
    return t.get();
}

void CTextureManager::clearPlaceHolder(E_TEXTURE_TYPE type, ITexture* texture)
{
    if ((u32)type >= ETT_COUNT)
        return;
    for (u32 k = 0; k < EPH_COUNT; ++k)
        if (PlaceHolders[k][type] == texture)
            PlaceHolders[k][type] = nullptr;
}

void CTextureManager::clearPlaceHolders()
{
    // A count of 1 means that only the collection holds the placeholder. One that is still in use
    // elsewhere keeps its entry.
    for (u32 k = 0; k < EPH_COUNT; ++k)
        for (u32 ty = 0; ty < ETT_COUNT; ++ty)
            if (PlaceHolders[k][ty] && PlaceHolders[k][ty]->getReferenceCount() == 1)
                PlaceHolders[k][ty] = nullptr;
}

void CTextureManager::clearDriverSpecificResources()
{
    for (const auto& entry : Textures.getNames()) {
        // Textures without a driver object have nothing to unbind and are skipped.
        const boost::intrusive_ptr<ITexture>& t = Textures.get(entry.second.ID);
        if (t && t->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT))
            t->unbindImpl();
    }
}

void CTextureManager::setMissingImageReporter(MissingImageReporter reporter)
{
    s_missingImageReporter.store(reporter);
}

bool CTextureManager::noteMissingImage(const char* fileName)
{
    thread::CScopedLock hold(NotesLock);
    // The insertion succeeds only for a name not yet in the set, so the caller hears true once for
    // each file name.
    return MissingImages.insert(fileName).second;
}

bool CTextureManager::noteConversion(u32 from, u32 to)
{
    thread::CScopedLock hold(NotesLock);
    // Both formats are packed into one key, the source in the upper half: from 3 and to 5 give
    // 0x300000005, so the reverse conversion counts as a different pair.
    return Conversions.insert(u64(from) << 32 | to).second;
}

boost::intrusive_ptr<CImage> CTextureManager::createImageFromFile(const char* fileName)
{
    io::IReadFile* file = (FileSystem && fileName) ? FileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file) {
        const char* name = fileName ? fileName : "";
        // The warning and the reporter both run once for each missing name, but null is returned
        // every time. NotesLock is already free when the reporter is called.
        if (noteMissingImage(name)) {
            os::Printer::log("Could not open file of image", name, ELL_WARNING);
            if (MissingImageReporter report = s_missingImageReporter.load())
                report(name);
        }
        return nullptr;
    }
    boost::intrusive_ptr<CImage> image = createImageFromFile(file);
    file->drop();
    return image;
}

boost::intrusive_ptr<CImage> CTextureManager::createImageFromFile(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    IImageLoader* loader = chooseLoader(file);
    return loader ? loader->loadImage(file) : nullptr;
}

boost::intrusive_ptr<CImage> CTextureManager::createImageFromData(E_PIXEL_FORMAT format,
                                                                  const core::dimension2d<int>& size, void* data,
                                                                  bool useCallerMemory, bool deleteData)
{
    return boost::intrusive_ptr<CImage>(new CImage(format, size, data, useCallerMemory, deleteData), false);
}

boost::intrusive_ptr<CImage> CTextureManager::createImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size)
{
    return boost::intrusive_ptr<CImage>(new CImage(format, size), false);
}

// Makes texels of the key colour transparent black and all others fully opaque, in place and on
// level 0 only. The key's own alpha is ignored.
void CTextureManager::makeColorKeyTexture(const boost::intrusive_ptr<ITexture>& texture, SColor key) const
{
    if (!texture)
        return;
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    if (format != EPF_A1R5G5B5 && format != EPF_A8R8G8B8) {
        os::Printer::log("Error: Unsupported texture color format for making color key channel.", ELL_ERROR);
        return;
    }
    u8* p = (u8*)texture->map(EBMA_LOCAL_WRITE, ETCMF_POSITIVE_X, 0);
    if (!p) {
        os::Printer::log("Could not lock texture for making color key channel.", ELL_ERROR);
        return;
    }
    const pixel_format::SPixelFormatDesc& d = pixel_format::getDesc(format);
    const u32 bytes = d.BlockBytes;
    const u32 alphaMask = d.Masks[pixel_format::EC_ALPHA];
    const u8 rgba[4] = {(u8)key.getRed(), (u8)key.getGreen(), (u8)key.getBlue(), 0xFF};
    u8 keyBytes[4] = {0, 0, 0, 0};
    // The key goes through the same format as the texels, so it loses the same low colour bits and
    // can be compared with them exactly.
    pixel_format::convert(EPF_R8G8B8A8, rgba, 4, format, keyBytes, 4, 1, 1, false);
    u32 keyWord = 0;
    // Bytes are joined with the lowest address in the lowest bits: 0x34 followed by 0x12 gives
    // 0x1234. Texels are read and written back in the same way, so the result does not depend on
    // the processor's byte order.
    for (u32 i = 0; i < bytes; ++i)
        keyWord |= (u32)keyBytes[i] << (8 * i);
    keyWord |= alphaMask;
    const u32 pitch = pixel_format::computePitch(format, texture->getWidth());
    for (u32 y = 0; y < texture->getHeight(); ++y) {
        u8* row = p + (size_t)y * pitch;
        for (u32 x = 0; x < texture->getWidth(); ++x) {
            u8* px = row + x * bytes;
            u32 v = 0;
            for (u32 i = 0; i < bytes; ++i)
                v |= (u32)px[i] << (8 * i);
            // Setting the alpha bits on both sides leaves only the colour to decide, so a texel of
            // the key colour matches whatever alpha it had.
            v |= alphaMask;
            if (v == keyWord)
                v = 0;
            for (u32 i = 0; i < bytes; ++i)
                px[i] = (u8)(v >> (8 * i));
        }
    }
    texture->unmap();
}

void CTextureManager::makeColorKeyTexture(const boost::intrusive_ptr<ITexture>& texture,
                                          core::position2d<int> position) const
{
    if (!texture)
        return;
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    if (format != EPF_A1R5G5B5 && format != EPF_A8R8G8B8) {
        os::Printer::log("Error: Unsupported texture color format for making color key channel.", ELL_ERROR);
        return;
    }
    // The signs are checked first because the comparison with the size is unsigned. A position
    // outside the texture changes nothing.
    if (position.X < 0 || position.Y < 0 || (u32)position.X >= texture->getWidth() ||
        (u32)position.Y >= texture->getHeight())
        return;
    const u8* p = (const u8*)texture->map(EBMA_LOCAL_READ_WRITE, ETCMF_POSITIVE_X, 0);
    if (!p) {
        os::Printer::log("Could not lock texture for making color key channel.", ELL_ERROR);
        return;
    }
    const u32 bytes = pixel_format::getDesc(format).BlockBytes;
    const u8* px = p + (size_t)position.Y * pixel_format::computePitch(format, texture->getWidth()) + position.X * bytes;
    u8 rgba[4] = {0, 0, 0, 0};
    pixel_format::convert(format, px, 0, EPF_R8G8B8A8, rgba, 4, 1, 1, false);
    // Unmapped before the other overload is called, since that one maps the same level again.
    texture->unmap();
    SColor key;
    key.setRed(rgba[0]);
    key.setGreen(rgba[1]);
    key.setBlue(rgba[2]);
    key.setAlpha(0xFF);
    makeColorKeyTexture(texture, key);
}

bool releaseTexture(IVideoDriver* driver, boost::intrusive_ptr<ITexture>& held)
{
    // Without a driver or a manager the reference is simply given up, and false says that no
    // collection entry was removed. The pointer ends up null on either road.
    CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (textures && held)
        return textures->releaseTexture(held);
    held.reset();
    return false;
}

} // namespace video
} // namespace eng
