#include "eng/collada/CResFileManager.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"

namespace eng {
namespace collada {

CResFileManager CResFileManager::Inst;

void CResFileManager::registerImage(const std::string& name, std::shared_ptr<SCollada> image)
{
    if (image)
        Images[name] = std::move(image);
    else
        Images.erase(name);
}

CResFile* CResFileManager::load(const char* name, bool, LoadCallback)
{
    if (!name)
        return nullptr;
    auto loaded = Loaded.find(name);
    if (loaded != Loaded.end())
        return loaded->second.get();
    auto image = Images.find(name);
    if (image == Images.end())
        return nullptr;
    // After loading, every animation gets the shared track that serves it.
    for (SAnimation& animation : image->second->Animations)
        animation.Track = CColladaDatabase::getAnimationTrackEx(&animation);
    boost::intrusive_ptr<CResFile> file(new CResFile(name, image->second), false);
    Loaded[name] = file;
    return file.get();
}

CResFile* CResFileManager::load(io::IReadFile* file, bool, LoadCallback, bool)
{
    return file ? load(file->getFileName()) : nullptr;
}

CResFile* CResFileManager::get(CResFile* relativeTo, const char* name, bool loadIt)
{
    if (!name)
        return nullptr;
    std::string path = name;
    if (relativeTo) {
        std::string dir = relativeTo->getName();
        size_t slash = dir.find_last_of("/\\");
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
        if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
            dir += '/';
        path = dir + name;
    }
    auto loaded = Loaded.find(path);
    if (loaded != Loaded.end())
        return loaded->second.get();
    return loadIt ? load(path.c_str()) : nullptr;
}

void CResFileManager::unload(const char* name, bool)
{
    if (name)
        Loaded.erase(name);
}

} // namespace collada
} // namespace eng
