#pragma once
// The process-wide cache of loaded scene databases by absolute path. A
// database is loaded once, post-processed once and kept (the map holds one
// reference) until it is unloaded.
#include "eng/collada/CResFactory.h"
#include "eng/core/IReferenceCounted.h"
#include "eng/collada/CResFile.h"
#include "eng/res/FileReader.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <set>
#include <string>

namespace eng {
class IDevice;
namespace io {
class IReadFile;
}
namespace collada {

class CColladaDatabase;

// Made by the device, which holds the first reference; while alive it is the published `Inst`.
class CResFileManager : public IReferenceCounted, public res::DependencyLoader {
public:
    typedef void (*LoadCallback)(const char* path, SCollada* root);

    // The live manager, or null before a device made one and after it is gone.
    static CResFileManager* Inst;
    // The inner names of a zip-wrapped database.
    static const char* const QuantizedName;
    static const char* const NotQuantizedName;

    // Files are opened through the device's file system and the zip inner name follows its
    // driver; without a device, files come from disk.
    explicit CResFileManager(IDevice* device);
    ~CResFileManager() override;
    CResFileManager(const CResFileManager&) = delete;
    CResFileManager& operator=(const CResFileManager&) = delete;

    IDevice* getDevice() const { return Device; }

    // The cached database of the path, loaded when absent and `load` is set; null otherwise.
    CResFile* get(const char* path, bool load);
    CResFile* get(io::IReadFile* file, bool load, bool inPlace);
    // The path looked up in the folder of another database first.
    CResFile* get(CResFile* relativeTo, const char* path, bool load);
    // Synchronous only: with `async` the result is null.
    CResFile* load(const char* path, bool async = false, LoadCallback = nullptr);
    CResFile* load(io::IReadFile* file, bool async = false, LoadCallback = nullptr, bool inPlace = false);
    // 3 not cached, 2 held elsewhere (kept), 1 erased but still held elsewhere, 0 destroyed.
    int unload(const char* path, bool force = false);
    // The file a database is read from: the inner database of a zip wrapper, else the file
    // itself; a new reference, or null.
    io::IReadFile* getReadFile(io::IReadFile* file);
    void postLoadProcess(CResFile* file, io::IReadFile* source);
    // Asks the factory again for every image's texture, skipped ones too.
    void updateExternalResources(CResFile* file, io::IReadFile* source);
    // Drops the manager's reference to every cached database.
    void clear() { Files.clear(); }

    void setResFactory(CResFactory* factory) { ResFactory = factory ? factory : &DefaultResFactory; }
    CResFactory* getResFactory() const { return ResFactory; }
    static CResFactory DefaultResFactory;

    bool isLoaded(const char* path) const;
    // A new reference to the file at `path`, or null.
    io::IReadFile* open(const char* path) const;
    std::string getAbsolutePath(const char* path) const;

    // Keeps the auto-unload flag off while alive and restores it on every exit.
    class CAutoUnloadOff {
    public:
        // Without a manager there is nothing to switch.
        explicit CAutoUnloadOff(CResFileManager* manager = Inst)
            : Manager(manager), Saved(manager && manager->AutoUnload)
        {
            if (Manager)
                Manager->AutoUnload = false;
        }
        ~CAutoUnloadOff()
        {
            if (Manager)
                Manager->AutoUnload = Saved;
        }
        CAutoUnloadOff(const CAutoUnloadOff&) = delete;
        CAutoUnloadOff& operator=(const CAutoUnloadOff&) = delete;

    private:
        CResFileManager* Manager;
        bool Saved;
    };

    bool AutoUnload = true;
    bool UseImageIds = false;
    bool CheckZip = true;
    bool CheckZipOnce = false;

private:
    void loadDependency(const char* name) override;
    CResFile* cached(const std::string& path);
    CResFile* add(const std::string& path, io::IReadFile* file, bool inPlace);
    bool isGles1() const;
    void loadTextures(CResFile* file, io::IReadFile* source, bool all);
    void linkEffects(SCollada& root);
    void linkSkins(SCollada& root);
    void linkEmitterTargets(const CColladaDatabase& database, SCollada& root);
    void linkExternalEffect(SMaterial& material);

    IDevice* Device = nullptr;
    CResFactory* ResFactory = &DefaultResFactory;
    std::map<std::string, boost::intrusive_ptr<CResFile>> Files;
    // Paths being loaded now: a dependency among them is not loaded again.
    std::set<std::string> Loading;
};

} // namespace collada
} // namespace eng
