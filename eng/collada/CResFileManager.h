#pragma once
// The process-wide manager of loaded database files by name. Images are
// registered by name in memory; loading one makes a file that the manager
// keeps a reference on until it is unloaded.
#include "eng/collada/CResFile.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <string>

namespace eng {
namespace io {
class IReadFile;
}
namespace collada {

class CResFileManager {
public:
    typedef void (*LoadCallback)(CResFile* file, void* userData);

    static CResFileManager Inst;

    // Makes an image loadable under a name; a null image withdraws it.
    void registerImage(const std::string& name, std::shared_ptr<SCollada> image);

    // The loaded (or already loaded) file, or null; the manager holds its own reference.
    CResFile* load(const char* name, bool = false, LoadCallback = nullptr);
    CResFile* load(io::IReadFile* file, bool = false, LoadCallback = nullptr, bool = false);
    // The file of `name` relative to the directory of `relativeTo`, loaded when needed.
    CResFile* get(CResFile* relativeTo, const char* name, bool load = true);
    void unload(const char* name, bool force = false);

    // Keeps the auto-unload flag off while alive and restores it on every exit.
    class CAutoUnloadOff {
    public:
        CAutoUnloadOff() : Saved(Inst.AutoUnload) { Inst.AutoUnload = false; }
        ~CAutoUnloadOff() { Inst.AutoUnload = Saved; }
        CAutoUnloadOff(const CAutoUnloadOff&) = delete;
        CAutoUnloadOff& operator=(const CAutoUnloadOff&) = delete;

    private:
        bool Saved;
    };

    bool isLoaded(const char* name) const { return name && Loaded.count(name) != 0; }
    bool AutoUnload = true;

private:
    std::map<std::string, std::shared_ptr<SCollada>> Images;
    std::map<std::string, boost::intrusive_ptr<CResFile>> Loaded;
};

} // namespace collada
} // namespace eng
