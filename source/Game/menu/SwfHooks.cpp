/*
 * Supplies the movie player with its files, bitmaps, icons and font path out of the game's own
 * systems. A movie file is read whole through the device's file system into a memory file that the
 * caller receives. A bitmap name is turned into a path, for a movie's own bitmaps with the help of
 * s_curSwfName, so that global has to name the right movie before SwfTextureLoader runs; the
 * texture manager then gives the full texture or its half-size sibling. Icon names go another way,
 * through the icon atlas, and bring back uv coordinates and a pixel size too.
 */
#include "Game/menu/SwfHooks.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/Display.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/geometry.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

const char* s_curSwfName = "";

namespace {

bool StartsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// snprintf that reports a cut as a failure.
template <class... Args>
bool Format(char* out, size_t size, const char* format, Args... args)
{
    // snprintf returns the length it wanted, without the terminator, so n equal to size already
    // means a lost character: a 128-byte buffer takes 127 characters at most.
    int n = std::snprintf(out, size, format, args...);
    return n >= 0 && (size_t)n < size;
}

// Gives the engine's reference back with drop() instead of delete, on whichever path the opener
// leaves.
struct FileDropper {
    void operator()(eng::io::IReadFile* f) const { f->drop(); }
};

// Copies the whole file into a memory file with one write: written in pieces, the memory file grew
// by each piece and copied itself every time.
bool CopyInto(eng::io::IReadFile* file, fplayer::ut_file* out)
{
    long size = file->getSize();
    // A negative size would turn into a huge vector length, and the upper bound keeps the size
    // within the int that the byte counts below are compared as.
    if (size < 0 || size > INT_MAX / 2) {
        LOG_E("movie file %s has a bad size %ld", file->getFileName(), size);
        return false;
    }
    std::vector<char> bytes((size_t)size);
    const int n = (int)size;
    if (file->read(bytes.data(), (eng::u32)n) != n || out->write_bytes(bytes.data(), n) != n) {
        LOG_E("movie file %s: short read", file->getFileName());
        return false;
    }
    // After the write the position stands at the end; without the rewind the player would start
    // reading there and find nothing.
    return out->set_position(0) == fplayer::ut_file::TU_FILE_NO_ERROR;
}

eng::video::ITexture* FindTexture(eng::video::CTextureManager* tm, const char* path)
{
    return tm->getTexture(path).get();
}

// The half-size variant, drawn at twice its pixel size; null when there is none.
eng::video::ITexture* LoadHalf(eng::video::CTextureManager* tm, const char* path)
{
    char half[128];
    if (!SwfHalfTexturePath(path, half, sizeof(half)))
        return nullptr;
    eng::video::ITexture* t = FindTexture(tm, half);
    if (t && t->getScaleHint() != 0.5f)
        t->setScaleHint(0.5f);
    return t;
}

// Puts the driver's mip-map option back when the loader returns, whatever the path.
class MipmapOptionGuard {
public:
    // The old value is read in the initialiser list, before the body switches the option off. The
    // driver must not be null and must outlive the guard.
    explicit MipmapOptionGuard(eng::video::IVideoDriver* driver)
        : m_driver(driver), m_was(driver->getOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION))
    {
        m_driver->setOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION, false);
    }
    ~MipmapOptionGuard() { m_driver->setOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION, m_was); }

private:
    eng::video::IVideoDriver* m_driver;
    bool m_was;
};

} // namespace

fplayer::ut_file* swf_file_opener(const char* path)
{
    eng::io::IFileSystem* fs = s_engDevice ? s_engDevice->getFileSystem().get() : nullptr;
    if (!fs || !path)
        return nullptr;
    std::unique_ptr<eng::io::IReadFile, FileDropper> file(fs->createAndOpenFile(path));
    if (!file)
        return nullptr;
    fplayer::ut_file* out = new fplayer::ut_file(fplayer::ut_file::memory_buffer);
    if (!CopyInto(file.get(), out)) {
        delete out;
        return nullptr;
    }
    return out;
}

SwfTextureKind SwfTexturePath(const char* name, const char* swfName, char* out, size_t outSize)
{
    size_t size = outSize < 128 ? outSize : 128;
    // With swfName "shop", "a.png" becomes "ui/shop/a.png". The "chat" test needs no slash, so
    // "chat_a.png" goes to "ui/icons/chat_a.png", whereas SwfIconPath asks for "chat/".
    if (StartsWith(name, "texture/"))
        return Format(out, size, "%s", name) ? SWF_TEXTURE_FULL_ONLY : SWF_TEXTURE_BAD;
    if (StartsWith(name, "chat"))
        return Format(out, size, "ui/icons/%s", name) ? SWF_TEXTURE_FULL_ONLY : SWF_TEXTURE_BAD;
    return Format(out, size, "ui/%s/%s", swfName ? swfName : "", name) ? SWF_TEXTURE_MOVIE : SWF_TEXTURE_BAD;
}

bool SwfHalfTexturePath(const char* path, char* out, size_t outSize)
{
    // The last dot counts: "ui/shop/a.b.png" becomes "ui/shop/a.b_half.png".
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    return Format(out, outSize, "%.*s_half%s", (int)(dot - path), path, dot);
}

eng::video::ITexture* SwfTextureLoader(const char* name, int, int)
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    eng::video::CTextureManager* tm = driver ? driver->getTextureManager() : nullptr;
    if (!tm || !name)
        return nullptr;
    MipmapOptionGuard mipmaps(driver);
    char path[128];
    SwfTextureKind kind = SwfTexturePath(name, s_curSwfName, path, sizeof(path));
    if (kind == SWF_TEXTURE_BAD) {
        LOG_E("texture name too long: %s", name);
        return nullptr;
    }
    eng::video::ITexture* full = FindTexture(tm, path);
    // Only a texture that was found ends the search here; a missing one still goes on to the
    // half-size try.
    if (full && kind == SWF_TEXTURE_FULL_ONLY)
        return full;
    // Both conditions are needed: a scale of exactly 1.6 takes the full texture, while 1.5, or 2.0
    // on a low-memory device, tries the half-size one first.
    if (full && scaling_X >= 1.6f && !IsLowMemory256())
        return full;
    // A small screen prefers the half-size variant; without one the full texture still serves.
    eng::video::ITexture* half = LoadHalf(tm, path);
    return half ? half : full;
}

bool SwfIconPath(const char* name, char* out, size_t outSize)
{
    // Names with one of these prefixes are used unchanged. Of the rest, "chat/a.png" becomes
    // "ui/icons/chat/a.png" and "a.png" becomes "ui/texture/a.png".
    const bool whole = StartsWith(name, "texture/") || StartsWith(name, "ui/") || StartsWith(name, "guild/") ||
                       StartsWith(name, "http:");
    const char* prefix = whole ? "" : StartsWith(name, "chat/") ? "ui/icons/" : "ui/texture/";
    const size_t limit = whole ? 512 : 128;
    return Format(out, outSize < limit ? outSize : limit, "%s%s", prefix, name);
}

eng::video::ITexture* SwfIconLoader(const char* name, fplayer::rect& uv, int& width, int& height)
{
    char path[512];
    if (!name || !SwfIconPath(name, path, sizeof(path)))
        return nullptr;
    RenderIcon* icon = IconMgr::instance()->AddIcon(path, false);
    if (!icon)
        return nullptr;
    const eng::core::rect<int>& r = icon->srcRect;
    // The player's rect takes both horizontal bounds first and then both vertical ones, so the two
    // corners are split up instead of being passed one after the other.
    uv = fplayer::rect(IconMgr::getTextureU(r.UpperLeftCorner.X), IconMgr::getTextureU(r.LowerRightCorner.X),
                       IconMgr::getTextureV(r.UpperLeftCorner.Y), IconMgr::getTextureV(r.LowerRightCorner.Y));
    width = icon->width;
    height = icon->height;
    return icon->texture.get();
}

bool get_fontfile(const char*, bool, bool, char* out, int outSize)
{
    if (out && outSize > 0)
        std::snprintf(out, (size_t)outSize, "%s/%s%s.ttf", "ui", "fontin", "");
    return true;
}

// Takes the player's messages, errors included, and drops them.
void my_log_callback(bool, const char*) {}
