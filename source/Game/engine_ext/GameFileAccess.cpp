/*
 * Connects the game's string loading and the engine's devices to one kind of file system. Install
 * only registers two hooks; they do their work later, when a device is made or a file is asked
 * for. A device made before Install therefore does not get its file system from the maker set
 * here.
 */
#include "Game/engine_ext/GameFileAccess.h"

#include "Game/engine/3d/Display.h"
#include "Game/engine_ext/CMTFileSystem.h"
#include "Game/strings/StringFiles.h"
#include "base/thread/Logger.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"

#include <vector>

namespace gamefiles {

namespace {

bool ReadWhole(eng::io::IReadFile* file, const char* name, std::vector<unsigned char>& out)
{
    // The size is checked before the buffer grows, so a negative or oversized length never reaches
    // resize.
    const long size = file->getSize();
    if (size < 0 || (size_t)size > strfiles::kMaxFileSize) {
        LOG_E("[%s] is too large (%ld bytes)", name, size);
        return false;
    }
    out.resize((size_t)size);
    size_t got = 0;
    // One read may deliver less than asked, so reading goes on until the buffer is full or nothing
    // more comes. After a short read the buffer keeps its full size, so callers must go by the
    // result. An empty file succeeds with an empty buffer.
    while (got < out.size()) {
        const eng::s32 r = file->read(out.data() + got, (eng::u32)(out.size() - got));
        if (r <= 0)
            break;
        got += (size_t)r;
    }
    if (got != out.size()) {
        LOG_E("[%s] read %zu of %ld bytes", name, got, size);
        return false;
    }
    return true;
}

// A missing device (not open yet, or closed) means the disk, never a freed file system.
bool LoadThroughDevice(const char* name, std::vector<unsigned char>& out)
{
    eng::io::IFileSystem* fs = s_engDevice ? s_engDevice->getFileSystem().get() : nullptr;
    if (!fs)
        return strfiles::LoadFromDisk(name, out);
    eng::io::IReadFile* file = fs->createAndOpenFile(name);
    if (!file)
        return false;
    const bool ok = ReadWhole(file, name, out);
    // The opened file is dropped whether or not reading it worked.
    file->drop();
    return ok;
}

} // namespace

void Install()
{
    eng::CMTIPhoneOSDevice::setGameFileSystemMaker([]() -> eng::io::IFileSystem* {
        return new eng::io::CMTFileSystem();
    });
    strfiles::SetLoader(&LoadThroughDevice);
}

} // namespace gamefiles
