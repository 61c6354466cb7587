#pragma once
// Where every pack is opened from (the resource directory or, with data split, a downloaded
// copy in the documents directory), the patch packs laid over it, one shared game-side reader
// per pack name with a use count, and the engine packs mounted in the engine file system.
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class CPackPatchReader;
namespace eng {
class IDevice;
namespace io {
class EngPackPatch;
}
} // namespace eng

class GameResMgr : public Singleton<GameResMgr> {
public:
    GameResMgr();
    virtual ~GameResMgr();
    GameResMgr(const GameResMgr&) = delete;
    GameResMgr& operator=(const GameResMgr&) = delete;

    // The shared reader of a pack with its patch packs (applied once, when the reader is made);
    // null when the pack cannot be opened. The flag is not used.
    static CPackPatchReader* CreateZipPatchReader(const char* name, bool flag);
    // Gives back one use (the reader closes at the last) and clears the pointer; null does nothing.
    static void DropZipPatchReader(CPackPatchReader*& reader);
    // Uses held of the named pack's reader; 0 when it is not open.
    static int GetUseCount(const char* name);

    // The engine reader of a pack with the patches owned by that name.
    eng::io::EngPackPatch* initEngPackPatch(eng::IDevice* device, const char* name, bool ignoreCase, bool ignorePaths);
    void AddPatchFilesByOwner(eng::io::EngPackPatch* reader, const char* owner);
    // Opens and mounts "init.bin"; always true.
    bool Create_Res_Bin_Reader_Mini(eng::IDevice* device);
    // Opens and mounts "res.bin" and "tex.bin" (with "tex_atitc.bin" over it where the driver
    // has ATC textures), once; always true.
    bool Create_Res_Bin_Reader(eng::IDevice* device);
    bool HasOpened() const { return m_opened; }

    // The version without its dots, at most 8 characters ("1.2.10" gives "1210").
    void SetClientVersionStr(const char* version);
    const char* GetClientVersionStr() const { return m_clientVersion; }

    // The reflected CRC-32 table of a polynomial given most-significant-bit first.
    static void BuildCRC32Table(uint32_t* table, uint32_t polynomial);
    const uint32_t* GetCRC32Table() const { return m_crcTable; }

    // Where a pack is opened from: its documents copy when data split is on and that copy
    // exists, else the resource directory's.
    static std::string PackPath(const char* name, bool* fromDocuments = nullptr);
    // The documents directory's file of that name.
    static std::string DocumentsPath(const char* name);
    // A pack an installed client cannot start without that is not there is a bad start file
    // (reported, true). A directory that holds none of those packs is no installation (a bare
    // test directory): nothing is reported there.
    static bool ReportMissingPack(const char* name);
    // The same for every such pack.
    static void ReportMissingStartPacks();

private:
    struct SharedReader {
        CPackPatchReader* reader;
        int uses;
    };
    CPackPatchReader* OpenShared(const char* name);
    void Drop(CPackPatchReader*& reader);
    void MountEngPack(eng::IDevice* device, eng::io::EngPackPatch*& reader);

    eng::io::EngPackPatch* m_resReader = nullptr;
    eng::io::EngPackPatch* m_texReader = nullptr;
    eng::io::EngPackPatch* m_initReader = nullptr;
    std::map<kqv::string_t<32>, SharedReader> m_readers;
    // Guards the reader map, the use counts and the opening of the engine packs.
    mutable std::mutex m_patchMutex;
    char m_clientVersion[9] = {};
    uint32_t m_crcTable[256];
    bool m_opened = false;
};
