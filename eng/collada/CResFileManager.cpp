/*
 * Loads scene databases and caches them by absolute path, so that later requests for a path share
 * one object. The get overloads look in the cache and otherwise end in add, which unwraps a zip if
 * needed, reads the file, stores it and runs the post-load step that connects textures, effects,
 * skins and emitter targets. Reading a file can re-enter get through loadDependency, and the
 * Loading set stops files that depend on each other in a circle. Callers receive plain pointers,
 * kept alive by the cache's reference until unload or the manager's end.
 */
#include "eng/collada/CResFileManager.h"

#include "eng/IDevice.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/io/CZipReader.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/ILogger.h"
#include "eng/os/Printer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

#include <filesystem>

namespace eng {
namespace collada {

CResFileManager* CResFileManager::Inst = nullptr;
CResFactory CResFileManager::DefaultResFactory;
const char* const CResFileManager::QuantizedName = "little_endian_quantized.bdae";
const char* const CResFileManager::NotQuantizedName = "little_endian_not_quantized.bdae";

namespace {
const char* const ExpectedVersion = "0,0,0,1";
}

// The manager made last is the one reached through Inst.
CResFileManager::CResFileManager(IDevice* device) : Device(device) { Inst = this; }

// Cached databases may still ask for the manager while they are destroyed.
CResFileManager::~CResFileManager()
{
    Files.clear();
    // A manager created later may have taken Inst over, and then it must keep it.
    if (Inst == this)
        Inst = nullptr;
}

// Gives the cache key, so every lookup in Files has to go through it or one database could be
// loaded twice. The path must not be null; the callers check that.
std::string CResFileManager::getAbsolutePath(const char* path) const
{
    if (Device && Device->getFileSystem())
        return Device->getFileSystem()->getAbsolutePath(path).c_str();
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Normalising is purely textual: "a/../b.bdae" and "b.bdae" become the same key. If the
    // absolute path cannot be formed, the path is used as given.
    return error ? std::string(path) : absolute.lexically_normal().string();
}

bool CResFileManager::isLoaded(const char* path) const
{
    return path && Files.count(getAbsolutePath(path)) != 0;
}

io::IReadFile* CResFileManager::open(const char* path) const
{
    if (Device && Device->getFileSystem())
        return Device->getFileSystem()->createAndOpenFile(path);
    return io::createReadFile(path);
}

bool CResFileManager::isGles1() const
{
    video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
    return driver && (driver->getDriverType() & 7) != 0;
}

// A hit registers the database's address space again, so that a database loaded next
// resolves its references against it.
CResFile* CResFileManager::cached(const std::string& path)
{
    auto found = Files.find(path);
    if (found == Files.end())
        return nullptr;
    found->second->getFile().registerSpace();
    return found->second.get();
}

CResFile* CResFileManager::add(const std::string& path, io::IReadFile* file, bool inPlace)
{
    // A file that names itself, directly or through others, as its dependency.
    if (!Loading.insert(path).second) {
        os::Printer::logf(ELL_ERROR, "scene database: %s is still loading (a dependency cycle)", path.c_str());
        return nullptr;
    }
    // Takes the path out of Loading on every way out, early returns included. Otherwise a failed
    // load would be reported as a cycle on the next try.
    struct Done {
        std::set<std::string>& Paths;
        const std::string& Path;
        ~Done() { Paths.erase(Path); }
    } done{Loading, path};
    boost::intrusive_ptr<CResFile> loaded;
    // An in-place load uses the caller's file directly and so skips the zip check in getReadFile.
    if (inPlace && file->isAllInMemory()) {
        // The manager passes itself as dependency loader, so add can run again for another file
        // before this constructor returns. If A needs B and B needs A, the second insert of A into
        // Loading fails and ends the loop.
        loaded.reset(new CResFile(path.c_str(), file, true, this), false);
    } else {
        boost::intrusive_ptr<io::IReadFile> source(getReadFile(file), false);
        if (source)
            loaded.reset(new CResFile(path.c_str(), source.get(), false, this), false);
    }
    if (!loaded || !loaded->isValid()) {
        os::Printer::logf(ELL_ERROR, "scene database: cannot load %s", path.c_str());
        return nullptr;
    }
    // Stored before the post-load step, so that a request for this path during that step hits the
    // cache and is not taken for a cycle. A file that failed never gets here.
    Files[path] = loaded;
    if (loaded->getFile().header().Base == 0)
        postLoadProcess(loaded.get(), file);
    return loaded.get();
}

CResFile* CResFileManager::get(const char* path, bool load)
{
    if (!path)
        return nullptr;
    CAutoUnloadOff off(this);
    const std::string absolute = getAbsolutePath(path);
    if (CResFile* hit = cached(absolute))
        return hit;
    if (!load)
        return nullptr;
    // Opened by the path as given, not by the key, so that the file system can search the folders
    // added to it. The relative overload depends on this.
    boost::intrusive_ptr<io::IReadFile> file(open(path), false);
    return file ? add(absolute, file.get(), false) : nullptr;
}

CResFile* CResFileManager::get(io::IReadFile* file, bool load, bool inPlace)
{
    if (!file)
        return nullptr;
    CAutoUnloadOff off(this);
    const std::string absolute = getAbsolutePath(file->getFileName());
    // A database cached under this file's name wins, and then the contents of the file passed in
    // are not read.
    if (CResFile* hit = cached(absolute))
        return hit;
    return load ? add(absolute, file, inPlace) : nullptr;
}

CResFile* CResFileManager::get(CResFile* relativeTo, const char* path, bool load)
{
    if (!path)
        return nullptr;
    // With relativeTo at "/data/a.bdae" the folder is "/data". When there is no folder, this is a
    // plain get.
    std::string dir = relativeTo ? std::filesystem::path(relativeTo->getName()).parent_path().string() : "";
    if (dir.empty())
        return get(path, load);
    if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    io::IFileSystem* fs = Device ? Device->getFileSystem().get() : nullptr;
    if (!fs) {
        std::error_code error;
        // Without a file system, a file next to relativeTo is preferred, and the bare path is the
        // fallback.
        return get((std::filesystem::exists(dir + path, error) ? dir + path : std::string(path)).c_str(), load);
    }
    // The folder is searchable just for this one lookup. It is removed only if this call added it,
    // so that a folder already there stays.
    const bool added = fs->addFolderFileArchive(dir.c_str(), true, true);
    CResFile* found = get(path, load);
    if (added)
        fs->removeFileArchive(dir.c_str());
    return found;
}

CResFile* CResFileManager::load(const char* path, bool async, LoadCallback)
{
    return async ? nullptr : get(path, true);
}

CResFile* CResFileManager::load(io::IReadFile* file, bool async, LoadCallback, bool inPlace)
{
    return async ? nullptr : get(file, true, inPlace);
}

// Returns 3 when the path is null or not cached, 2 when the database is in use and force is off, 1
// when it left the cache but others still hold it, and 0 when the cache held the last reference.
// The cache counts as one, so a count above 1 means another holder.
int CResFileManager::unload(const char* path, bool force)
{
    auto found = path ? Files.find(getAbsolutePath(path)) : Files.end();
    if (found == Files.end())
        return 3;
    CResFile* file = found->second.get();
    if (file->getReferenceCount() > 1 && !force)
        return 2;
    // Read before the erase, which may destroy the file.
    const bool heldElsewhere = file->getReferenceCount() > 1;
    Files.erase(found);
    return heldElsewhere ? 1 : 0;
}

// The OpenGL ES 1.1 driver prefers the quantized inner database.
io::IReadFile* CResFileManager::getReadFile(io::IReadFile* file)
{
    if (CheckZip && io::CZipReader::isValid(file)) {
        file->seek(0, false);
        boost::intrusive_ptr<io::CZipReader> zip(new io::CZipReader(file, true, true), false);
        io::IReadFile* inner = isGles1() ? zip->openFile(QuantizedName) : nullptr;
        // Also the fallback when the quantized entry is wanted but the archive has none.
        if (!inner)
            inner = zip->openFile(NotQuantizedName);
        if (!inner)
            os::Printer::logf(ELL_ERROR, "scene database: %s holds no database", file->getFileName());
        return inner;
    }
    // With CheckZipOnce set, the first file that is not treated as a zip turns the check off for
    // the files after it.
    if (CheckZipOnce)
        CheckZip = false;
    // The caller takes over one reference from the result, whether it is an inner file or the file
    // itself, so the latter needs an extra one.
    file->grab();
    return file;
}

// The result can be dropped: a new dependency stays in the cache, and for a cached one the lookup
// has registered its address space again. Going through get also brings the cycle check with it.
void CResFileManager::loadDependency(const char* name) { get(name, true); }

// Once per database: the version check and the track of every animation.
void CResFileManager::postLoadProcess(CResFile* file, io::IReadFile* source)
{
    SCollada* root = file->getData();
    // The records were connected before, so only the textures are fetched again, this time
    // including images marked Skip.
    if (root->PostLoaded) {
        updateExternalResources(file, source);
        return;
    }
    CColladaDatabase database(file, &CColladaDatabase::DefaultFactory);
    // A different version is only warned about and loading goes on. A database without a version
    // is not checked.
    if (database.getVersion() && std::string(database.getVersion()) != ExpectedVersion) {
        const char* lines[] = {"- Error - Collada binary version check failed -----",
                               "- Expected versions : 0,0,0,1",
                               file->getName(),
                               database.getVersion(),
                               "- The file will be loaded\t\t\t\t\t\t\t -",
                               "- see CColladaDatabase::setVersionCheckBehavior(...) -",
                               "------------------------------------------------------"};
        for (const char* line : lines)
            os::Printer::log(line, ELL_WARNING);
    }
    // The path is kept only for files with an on-demand block size, and is left empty for the
    // rest.
    root->SourcePath = file->getFile().header().OnDemandBlockSize && source ? source->getFullPath() : "";
    for (SAnimation& animation : root->Animations)
        animation.Track = CColladaDatabase::getAnimationTrackEx(&animation);
    loadTextures(file, source, false);
    linkEffects(*root);
    linkSkins(*root);
    // Skins this database reached in the linked one may have joined it after its own post-load.
    if (SCollada* linked = file->getLinkedData())
        linkSkins(*linked);
    linkEmitterTargets(database, *root);
    root->PostLoaded = true;
}

// A skin's geometry index below the geometry count names that geometry of the database
// owning the skin.
void CResFileManager::linkSkins(SCollada& root)
{
    root.Records.each<SSkin>([&](SSkin& skin) {
        // With 3 geometries, indices 0 to 2 are linked, while -1 or 3 leaves the skin's pointer as
        // it was. Running this twice on a database gives the same links.
        if (skin.GeometryIndex >= 0 && size_t(skin.GeometryIndex) < root.Geometries.size())
            skin.Geometry = &root.Geometries[size_t(skin.GeometryIndex)];
    });
}

namespace {

// The first instance of the node a url ("#" and an id) names; null when there is none.
const SInstance* TargetOf(const CColladaDatabase& database, const std::string& url)
{
    SNode* node = url.size() > 1 ? database.getNode(url.c_str() + 1) : nullptr;
    // An empty url, a lone "#", an unknown id and a node without instances all end in the same
    // warning and a null target.
    if (!node || node->Instances.empty()) {
        os::Printer::logf(ELL_WARNING, "emitter target [%s] not found", url.c_str());
        return nullptr;
    }
    // The address lies inside the node's Instances, so that list must not change while an emitter
    // refers to it.
    return &node->Instances.front();
}

} // namespace

// Instanced emitters copy the geometry of a node they name.
void CResFileManager::linkEmitterTargets(const CColladaDatabase& database, SCollada& root)
{
    for (SEmitter& emitter : root.Emitters)
        if (emitter.Kind == 2 && emitter.Instanced)
            emitter.Instanced->Target = TargetOf(database, emitter.Instanced->TargetNode);
    for (SGNPSEmitter& emitter : root.GNPSEmitters)
        if (emitter.RenderKind == 1 && emitter.Mesh)
            emitter.Mesh->Target = TargetOf(database, emitter.Mesh->TargetNode);
}

// An index past the effects, or below -1, gives no effect.
void CResFileManager::linkEffects(SCollada& root)
{
    const int count = int(root.Effects.size());
    for (SMaterial& material : root.Materials) {
        if (material.Effect >= 0 && material.Effect < count)
            material.EffectRecord = &root.Effects[size_t(material.Effect)];
        else if (material.Effect == -1 && !material.EffectFile.empty())
            linkExternalEffect(material);
    }
}

void CResFileManager::linkExternalEffect(SMaterial& material)
{
    CColladaDatabase other(material.EffectFile.c_str(), &CColladaDatabase::DefaultFactory);
    if (!other.getResFile()) {
        os::Printer::logf(ELL_ERROR, "File : [%s] not found", material.EffectFile.c_str());
        return;
    }
    const char* url = material.EffectUrl.c_str();
    // Accepts the id with or without its "#": "#fx" and "fx" both look up "fx".
    material.EffectRecord = other.getEffect(url[0] == '#' ? url + 1 : url);
    // The effect record belongs to the other database, so the material notes that file too; the
    // local handle ends with this function.
    if (material.EffectRecord)
        material.EffectDatabase = other.getResFile();
}

void CResFileManager::updateExternalResources(CResFile* file, io::IReadFile* source)
{
    loadTextures(file, source, true);
}

// Texture misses are expected here: only errors are logged meanwhile.
void CResFileManager::loadTextures(CResFile* file, io::IReadFile* source, bool all)
{
    video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
    video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    const std::string folder = std::filesystem::path(file->getName()).parent_path().string();
    for (SImage& image : file->getData()->Images) {
        if (image.Skip && !all)
            continue;
        // The level is saved and restored around each single factory call, so that messages from
        // the rest of the loading are not held back.
        const ELOG_LEVEL saved = os::Printer::Logger ? os::Printer::Logger->getLogLevel() : ELL_NONE;
        if (os::Printer::Logger)
            os::Printer::Logger->setLogLevel(ELL_ERROR);
        boost::intrusive_ptr<video::ITexture> texture = ResFactory->getTexture(file, folder, source, textures, &image);
        if (os::Printer::Logger)
            os::Printer::Logger->setLogLevel(saved);
        // A full refresh assigns even a null result, so a texture that no longer loads is dropped.
        // The first pass leaves the image as it was when nothing is found.
        if (texture || all)
            image.Texture = texture;
    }
}

} // namespace collada
} // namespace eng
