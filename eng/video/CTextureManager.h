#pragma once
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/core/position2d.h"
#include "eng/io/IFileSystem.h"
#include "eng/thread/CMutex.h"
#include "eng/video/CImage.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/IImageWriter.h"
#include "eng/video/ITexture.h"
#include "eng/video/SIDedCollection.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {
namespace io {
class IFileSystem;
class IReadFile;
} // namespace io
namespace video {

class IVideoDriver;

enum E_PLACE_HOLDER { EPH_TEXTURE_NOT_FOUND = 0, EPH_TEXTURE_BIND_FAILED = 1, EPH_COUNT = 2 };

// What the manager keeps next to each texture's id.
struct STextureProperties {
    std::string SourceFileName;
    E_PIXEL_FORMAT SourceFormat = EPF_UNKNOWN;
};

// Names, registers and loads the driver's textures; owns the image loaders
// and writers and the place-holder textures.
class CTextureManager {
public:
    enum E_FLAG : u32 {
        ETMF_KEEP_CLIENT_COPIES = 0x01,
        ETMF_UPLOAD_AT_CREATION = 0x02,
        ETMF_ABSOLUTE_HASH_NAMES = 0x04,
        ETMF_OPENED_FILE_HASH_NAMES = 0x08,
        ETMF_CREATION_HINT_1 = 0x10,
        ETMF_CREATION_HINT_3 = 0x20,
        ETMF_USE_FILE_MIPMAPS = 0x40
    };

    typedef core::detail::SIDedCollection<boost::intrusive_ptr<ITexture>, u16, false, STextureProperties>
        TTextureCollection;

    // One background load as the manager and its two tasks see it.
    struct SBackgroundTicket {
        explicit SBackgroundTicket(const ITexture* texture) : Texture(texture) {}
        const ITexture* Texture; // identity only
        std::atomic<bool> Cancelled{false};
        std::atomic<bool> Failed{false};
    };
    // The worker's part: the full chain into the texture; then the bind task is queued.
    struct SImageLoaderTask {
        SImageLoaderTask(const boost::intrusive_ptr<IImageLoader>& loader, const boost::intrusive_ptr<io::IReadFile>& file,
                         const boost::intrusive_ptr<ITexture>& texture, const STextureDesc& fileDesc,
                         bool releaseClientCopy, bool uploadAtCreation,
                         const std::shared_ptr<SBackgroundTicket>& ticket);
        void operator()();
        boost::intrusive_ptr<IImageLoader> Loader;
        boost::intrusive_ptr<io::IReadFile> File;
        boost::intrusive_ptr<ITexture> Texture;
        STextureDesc FileDesc;
        bool ReleaseClientCopy;
        bool UploadAtCreation;
        std::shared_ptr<SBackgroundTicket> Ticket;
    };
    // The graphics thread's part: upload, ready; the references go here.
    struct SBindTextureTask {
        void operator()();
        boost::intrusive_ptr<ITexture> Texture;
        boost::intrusive_ptr<IImageLoader> Loader;
        boost::intrusive_ptr<io::IReadFile> File;
        bool ReleaseClientCopy = true;
        bool UploadAtCreation = true;
        std::shared_ptr<SBackgroundTicket> Ticket;
    };

    // How textures are made. The video driver installs its own; without one
    // no texture can be created.
    typedef boost::intrusive_ptr<ITexture> (*TTextureCreator)(IVideoDriver* driver, const char* name,
                                                               const STextureDesc& desc);

    explicit CTextureManager(IVideoDriver* driver);
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    void setTextureCreator(TTextureCreator creator) { Creator = creator; }
    void setFileSystem(const boost::intrusive_ptr<io::IFileSystem>& fileSystem) { FileSystem = fileSystem; }

    boost::intrusive_ptr<ITexture> getTexture(const char* fileName, const char* key = nullptr);
    boost::intrusive_ptr<ITexture> getTexture(io::IReadFile* file, const char* key, bool unused = false);
    // The registered texture of that name, or null; nothing is loaded.
    boost::intrusive_ptr<ITexture> findTexture(const char* name) const;

    boost::intrusive_ptr<ITexture> addTexture(const char* name, const STextureDesc& desc, bool returnExisting);
    boost::intrusive_ptr<ITexture> addTexture(const char* name, const boost::intrusive_ptr<CImage>& image,
                                              bool returnExisting, E_TEXTURE_LAYOUT layout = ETL_LINEAR);
    boost::intrusive_ptr<ITexture> addTexture(const core::dimension2d<int>& size, const char* name,
                                              E_PIXEL_FORMAT format, bool returnExisting);
    bool removeTexture(ITexture* texture);
    // Lets go of the caller's hold and removes the texture once no one else holds it: the way for a
    // holder to free a texture (removeTexture refuses one the caller still holds). True if it went
    // now; one still held elsewhere goes when the manager next registers, releases or sweeps. Null after.
    bool releaseTexture(boost::intrusive_ptr<ITexture>& held);

    ITexture* getPlaceHolder(E_PLACE_HOLDER kind, E_TEXTURE_TYPE type);
    void clearPlaceHolder(E_TEXTURE_TYPE type, ITexture* texture);
    void clearPlaceHolders();
    // A background load of the texture is queued or running.
    bool isBackgroundLoadPending(const ITexture* texture) const;
    // Drops the textures only the collection holds; returns how many went.
    u16 removeUnusedTextures();

    void clearDriverSpecificResources();

    // A file that does not open is logged once per manager (a picture shown every frame is asked
    // for every frame) and told to the missing-image reporter, when one is set.
    boost::intrusive_ptr<CImage> createImageFromFile(const char* fileName);
    boost::intrusive_ptr<CImage> createImageFromFile(io::IReadFile* file);
    using MissingImageReporter = void (*)(const char* fileName);
    static void setMissingImageReporter(MissingImageReporter reporter);
    boost::intrusive_ptr<CImage> createImageFromData(E_PIXEL_FORMAT format, const core::dimension2d<int>& size,
                                                     void* data, bool useCallerMemory, bool deleteData);
    boost::intrusive_ptr<CImage> createImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size);

    void makeColorKeyTexture(const boost::intrusive_ptr<ITexture>& texture, SColor key) const;
    void makeColorKeyTexture(const boost::intrusive_ptr<ITexture>& texture, core::position2d<int> position) const;

    std::string getHashName(const char* fileName) const;

    u32 getFlags() const { return Flags; }
    void setFlags(u32 flags) { Flags = flags; }
    const TTextureCollection& getTextures() const { return Textures; }
    const STextureProperties* getProperties(const ITexture* texture);
    const std::vector<boost::intrusive_ptr<IImageLoader>>& getLoaders() const { return Loaders; }
    const std::vector<IImageWriter*>& getWriters() const { return Writers; }

private:

    boost::intrusive_ptr<ITexture> getTextureInternal(io::IReadFile* file, const std::string& key, bool unused);
    boost::intrusive_ptr<ITexture> loadTextureFromFile(io::IReadFile* file, const char* name,
                                                       E_PIXEL_FORMAT& sourceFormat, bool unused);
    boost::intrusive_ptr<ITexture> createTextureFromImage(const char* name, const boost::intrusive_ptr<CImage>& image,
                                                          E_TEXTURE_LAYOUT layout);
    // Name check: the existing texture (returnExisting) or null with uniqueName
    // set to a free name (empty when the name itself is free).
    boost::intrusive_ptr<ITexture> checkName(const char* name, bool returnExisting, std::string& uniqueName,
                                             bool& failed) const;
    bool createUniqueName(const char* name, u32 maxLength, std::string& out) const;
    boost::intrusive_ptr<ITexture> createTexture(const char* name, const STextureDesc& desc);
    boost::intrusive_ptr<ITexture> registerTexture(const boost::intrusive_ptr<ITexture>& texture,
                                                   E_PIXEL_FORMAT format, const char* fileName);
    IImageLoader* chooseLoader(io::IReadFile* file) const;
    // Removes the released textures no one holds any more; forgets those that are gone.
    void removeReleased();
    void forgetReleased(const ITexture* texture);
    u32 creationHint() const;
    bool driverOption(u32 flag) const;
    void applyBindRule(ITexture* texture) const;
    // The background road: mipmapped power-of-two files while CPU workers exist.
    bool takesBackgroundRoad(const STextureDesc& fileDesc) const;
    // Substitute loaded and the full load queued: true. False with failed clear: take the direct
    // road; with failed set: the load failed (logged).
    bool loadInBackground(io::IReadFile* file, IImageLoader* loader, const boost::intrusive_ptr<ITexture>& texture,
                          const STextureDesc& fileDesc, bool& failed);
    // Cancels the texture's pending load (every one for null); true when one was pending.
    bool cancelBackgroundLoad(const ITexture* texture);
    // True the first time the file is named.
    bool noteMissingImage(const char* fileName);
    // True the first time an image of `from` is converted into a texture of `to`: a note on
    // speed, told once per pair of formats.
    bool noteConversion(u32 from, u32 to);

    TTextureCollection Textures;
    IVideoDriver* Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    std::vector<boost::intrusive_ptr<IImageLoader>> Loaders;
    std::vector<IImageWriter*> Writers;
    ITexture* PlaceHolders[EPH_COUNT][ETT_COUNT];
    u32 Flags;
    TTextureCreator Creator;
    std::vector<std::weak_ptr<SBackgroundTicket>> PendingLoads;
    thread::CMutex NotesLock;
    std::set<std::string> MissingImages;
    std::set<u64> Conversions;
    // Released while another still held them: id and texture, compared, never read, until it is removed.
    thread::CMutex ReleasedLock;
    std::vector<std::pair<u16, const ITexture*>> Released;
};

// A holder's release through the driver's texture manager (CTextureManager::releaseTexture); without a
// driver or a manager it only lets go. Null after.
bool releaseTexture(IVideoDriver* driver, boost::intrusive_ptr<ITexture>& held);

} // namespace video
} // namespace eng
