/*
 * Decides which copy of a pack is opened, lays its patch packs over it and keeps the resulting
 * readers. There are two families: game-side readers, shared by name and counted in m_readers, and
 * the engine's init, res and tex readers, which are opened once and mounted in the engine file
 * system. Both find their file through PackPath and take their patches from ApplyOwnerPatches
 * before anyone reads from them. One mutex covers the reader map, the counts and the opening of
 * the engine packs. Each shared reader obtained from CreateZipPatchReader has to be given back
 * through DropZipPatchReader.
 */
#include "Game/game/GameResMgr.h"

#include "Game/app/GameThread.h"
#include "Game/app/StartupFault.h"
#include "Game/game/Game.h"
#include "Game/engine_ext/CMTFileSystem.h"
#include "Game/engine_ext/CPackReader.h"
#include "Game/game/ResourceUpdater.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"
#include "eng/IDevice.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/gl/CCommonGLDriverBase.h"
#include "vkrn_client/ClientSettings.h"

#include <sys/stat.h>

#include <cstring>

namespace {

// Only a regular file counts, so a directory with a pack's name is treated as missing.
bool PackFileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The packs of an installation: without one the client has no configuration, menus, pictures,
// tables, worlds, texts or sounds.
const char* const kStartPacks[] = {"init.bin", "conf.bin", "res.bin", "tex.bin",
                                   "misc.bin", "map.bin",  "fnt.bin", "snd.bin"};

bool PackThere(const char* name)
{
    return PackFileExists(GameResMgr::PackPath(name));
}

// One pack that is there is enough. ReportMissingPack relies on this to tell a damaged
// installation from a directory that has none at all.
bool IsInstallation()
{
    for (const char* name : kStartPacks)
        if (PackThere(name))
            return true;
    return false;
}

// Null when there is no device or its file system is of another class. Callers then skip mounting
// instead of failing.
eng::io::CMTFileSystem* GameFileSystem(eng::IDevice* device)
{
    return device ? dynamic_cast<eng::io::CMTFileSystem*>(device->getFileSystem().get()) : nullptr;
}

bool DriverHasAtcTextures(eng::IDevice* device)
{
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    auto* gl = dynamic_cast<eng::video::CCommonGLDriverBase*>(driver);
    return gl && gl->hasExtension(eng::video::EGLE_AMD_compressed_ATC_texture);
}

// Lays the owner's patch packs over a reader of either family, newest last.
template <class Reader>
void ApplyOwnerPatches(Reader* reader, const char* owner)
{
    if (!reader)
        return;
    for (const kqv::string_t<32>& patch : ResourceUpdater::patchFileManager.getPatchFileListByName(owner)) {
        LOG_N("apply patch %s", patch.c_str());
        // A patch that cannot be added is only logged, and the ones after it are still applied.
        const bool added = reader->addPackPatchFile(GameResMgr::DocumentsPath(patch.c_str()).c_str(), false, false);
        LOG_N("apply patch %s ,%d", patch.c_str(), added ? 1 : 0);
    }
}

} // namespace

GameResMgr::GameResMgr()
{
    BuildCRC32Table(m_crcTable, 0x04C11DB7);
}

// The manager holds a single reference to each shared reader, however high its use count is, so
// one drop each is right. Pointers still held by users are not valid after this.
GameResMgr::~GameResMgr()
{
    for (auto& entry : m_readers)
        entry.second.reader->drop();
    m_readers.clear();
    for (eng::io::EngPackPatch* reader : {m_resReader, m_texReader, m_initReader})
        if (reader)
            reader->drop();
}

std::string GameResMgr::DocumentsPath(const char* name)
{
    return Game::GetDocumentDirectory() + (name ? name : "");
}

bool GameResMgr::ReportMissingPack(const char* name)
{
    if (PackThere(name) || !IsInstallation())
        return false;
    ReportBadStartFile(name);
    return true;
}

void GameResMgr::ReportMissingStartPacks()
{
    // Stops at the first missing pack, so at most one is reported.
    for (const char* name : kStartPacks)
        if (ReportMissingPack(name))
            return;
}

// The name is appended directly to g_AppPath, so that path has to end with its separator. The name
// itself must not be null here, although DocumentsPath accepts null.
std::string GameResMgr::PackPath(const char* name, bool* fromDocuments)
{
    const std::string documents = DocumentsPath(name);
    const bool useDocuments = _app_use_data_split && PackFileExists(documents);
    if (fromDocuments)
        *fromDocuments = useDocuments;
    return useDocuments ? documents : std::string(g_AppPath) + name;
}

CPackPatchReader* GameResMgr::CreateZipPatchReader(const char* name, bool)
{
    // The name is joined to a directory path, so one with path parts in it could lead to a file
    // outside the pack directories.
    if (!IsPlainFileName(name)) {
        LOG_E("pack %s refused: not a plain file name", name ? name : "");
        return nullptr;
    }
    return instance()->OpenShared(name);
}

CPackPatchReader* GameResMgr::OpenShared(const char* name)
{
    // Held across the lookup, the opening and the insertion. Otherwise two threads asking for the
    // same pack could each open it, and one reader would replace the other in the map.
    std::lock_guard<std::mutex> lock(m_patchMutex);
    auto it = m_readers.find(name);
    if (it != m_readers.end()) {
        ++it->second.uses;
        return it->second.reader;
    }
    IReadResFile* file = createReadFile(PackPath(name).c_str());
    if (!file)
        return nullptr;
    auto* reader = new CPackPatchReader(file, false, false);
    file->drop();
    // Patches are laid over once, while no other user can see the reader.
    ApplyOwnerPatches(reader, name);
    m_readers[name] = SharedReader{reader, 1};
    return reader;
}

void GameResMgr::DropZipPatchReader(CPackPatchReader*& reader)
{
    if (!reader)
        return;
    // If the manager is already gone, its destructor has released the reader, so only the caller's
    // pointer is cleared.
    if (GameResMgr* self = s_instance.load())
        self->Drop(reader);
    reader = nullptr;
}

void GameResMgr::Drop(CPackPatchReader*& reader)
{
    std::lock_guard<std::mutex> lock(m_patchMutex);
    for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
        if (it->second.reader != reader)
            continue;
        // The reader closes with the last use. Erasing invalidates the iterator, so the loop must
        // end here and not advance.
        if (--it->second.uses == 0) {
            it->second.reader->drop();
            m_readers.erase(it);
        }
        break;
    }
}

int GameResMgr::GetUseCount(const char* name)
{
    GameResMgr* self = s_instance.load();
    if (!self || !name)
        return 0;
    std::lock_guard<std::mutex> lock(self->m_patchMutex);
    auto it = self->m_readers.find(name);
    return it == self->m_readers.end() ? 0 : it->second.uses;
}

// Always returns a new reader, which the caller owns. A pack that could not be read shows only as
// a file count of 0, which MountEngPack and Create_Res_Bin_Reader test.
eng::io::EngPackPatch* GameResMgr::initEngPackPatch(eng::IDevice*, const char* name, bool ignoreCase,
                                                    bool ignorePaths)
{
    bool fromDocuments = false;
    const std::string path = PackPath(name, &fromDocuments);
    if (!fromDocuments)
        LOG_N("File Not Exist %s", DocumentsPath(name).c_str());
    auto* reader = new eng::io::EngPackPatch(path.c_str(), ignoreCase, ignorePaths);
    AddPatchFilesByOwner(reader, name);
    return reader;
}

void GameResMgr::AddPatchFilesByOwner(eng::io::EngPackPatch* reader, const char* owner)
{
    ApplyOwnerPatches(reader, owner);
}

void GameResMgr::MountEngPack(eng::IDevice* device, eng::io::EngPackPatch*& reader)
{
    if (!reader || reader->getFileCount() == 0)
        return;
    if (eng::io::CMTFileSystem* fs = GameFileSystem(device))
        fs->addPackFileArchive(reader, false, 1);
}

bool GameResMgr::Create_Res_Bin_Reader_Mini(eng::IDevice* device)
{
    std::lock_guard<std::mutex> lock(m_patchMutex);
    if (m_initReader)
        return true;
    m_initReader = initEngPackPatch(device, "init.bin", true, false);
    MountEngPack(device, m_initReader);
    return true;
}

bool GameResMgr::Create_Res_Bin_Reader(eng::IDevice* device)
{
    // Set before the work starts, so HasOpened tells that opening was attempted and not that it
    // succeeded.
    m_opened = true;
    ReportMissingStartPacks();
    std::lock_guard<std::mutex> lock(m_patchMutex);
    if (m_resReader)
        return true;
    // Without res.bin nothing is opened and m_resReader stays null, so a later call tries again.
    if (PackFileExists(PackPath("res.bin"))) {
        m_resReader = initEngPackPatch(device, "res.bin", true, false);
        m_texReader = initEngPackPatch(device, "tex.bin", true, false);
        if (DriverHasAtcTextures(device)) {
            // This pack comes from the resource directory directly, without PackPath. It goes over
            // tex.bin before its own patches, so that those patches lie on top.
            m_texReader->addPackPatchFile((std::string(g_AppPath) + "tex_atitc.bin").c_str(), false, false);
            AddPatchFilesByOwner(m_texReader, "tex_atitc.bin");
        }
        MountEngPack(device, m_resReader);
        MountEngPack(device, m_texReader);
        // A pack that is there but reads as no entries is damaged: nothing could be drawn from it.
        if (m_resReader->getFileCount() == 0)
            ReportBadStartFile("res.bin");
        else if (PackFileExists(PackPath("tex.bin")) && m_texReader->getFileCount() == 0)
            ReportBadStartFile("tex.bin");
    }
    eng::io::CMTFileSystem* fs = GameFileSystem(device);
    if (fs && m_resReader && m_resReader->getFileCount() > 0)
        fs->addPackFileArchive(nullptr, true);
    return true;
}

// Only the characters that are kept count towards the limit of 8: "12.345.6789" becomes
// "12345678". A null version gives an empty text.
void GameResMgr::SetClientVersionStr(const char* version)
{
    size_t n = 0;
    for (const char* c = version; c && *c && n < sizeof(m_clientVersion) - 1; ++c)
        if (*c != '.')
            m_clientVersion[n++] = *c;
    m_clientVersion[n] = '\0';
}

// Computes each entry most-significant-bit first, with the index reflected on the way in and the
// result on the way out. For 0x04C11DB7 entry 0 is 0 and entry 1 is 0x77073096, as in the common
// CRC-32 table.
void GameResMgr::BuildCRC32Table(uint32_t* table, uint32_t polynomial)
{
    const auto reflect = [](uint32_t v, int bits) {
        uint32_t r = 0;
        for (int i = 0; i < bits; ++i)
            if (v & (1u << i))
                r |= 1u << (bits - 1 - i);
        return r;
    };
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ polynomial : crc << 1;
        table[i] = reflect(crc, 32);
    }
}
