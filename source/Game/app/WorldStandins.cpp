/*
 * Keeps at most one world pack open in a static pointer and hands out world files from it, or from
 * under g_AppPath while no pack is open. Each file is wrapped so that the loading thread reads it
 * through ILoadingFile and ends it with release().
 */
#include "Game/app/WorldStandins.h"

#include "Common/thread/CLoadingThread.h"
#include "Game/app/GameThread.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"

CGameWorld CGameWorld::s_current;
int CGameWorld::s_sceneKind = 0;
std::string CGameWorld::s_worldFileName;
CPackPatchReader* CGameWorld::s_worldPack = nullptr;
EntityReplaceNames _mapReplace;

namespace {
// A base-layer file as the loading thread reads it.
class ResLoadingFile : public ILoadingFile {
public:
    explicit ResLoadingFile(IReadResFile* file) : m_file(file) {}
    long getSize() const override { return m_file->getSize(); }
    // A negative size must not reach the cast, which would turn it into a huge unsigned count.
    int read(void* buffer, int size) override { return size > 0 ? m_file->read(buffer, (unsigned)size) : 0; }
    void release() override
    {
        // The wrapper deletes itself, so it must come from new and must not be touched after
        // release().
        m_file->drop();
        delete this;
    }

private:
    IReadResFile* m_file;
};
} // namespace

bool CGameWorld::OpenWorldPack(const char* path)
{
    // Closing first means a failed open leaves no pack, and OpenWorldFile then reads from the
    // directory.
    CloseWorldPack();
    IReadResFile* file = path ? createReadFile(path) : nullptr;
    if (!file) {
        LOG_E("world pack %s cannot be opened", path ? path : "(none)");
        return false;
    }
    s_worldPack = new CPackPatchReader(file, true, false);
    file->drop();
    return true;
}

void CGameWorld::CloseWorldPack()
{
    if (s_worldPack)
        s_worldPack->drop();
    s_worldPack = nullptr;
}

ILoadingFile* CGameWorld::OpenWorldFile(const char* path)
{
    if (!path)
        return nullptr;
    // While a pack is open, a path it lacks gives null; the directory is not tried.
    IReadResFile* file = s_worldPack ? s_worldPack->openFile(path)
                                     : createReadFile((std::string(g_AppPath) + path).c_str());
    return file ? new ResLoadingFile(file) : nullptr;
}
