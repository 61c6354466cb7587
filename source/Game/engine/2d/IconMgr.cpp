/*
 * Turns a picture name into a block of cells in a shared atlas. AddIcon first looks for the plain
 * or grey key among the cells, then LoadImage reads the pixels from the packs or the download
 * caches, and addIconOnTexture places them. When a download cache lacks the file, Request asks for
 * it and AddIcon returns null, so the caller has to ask again until the picture has arrived.
 * RemoveAllIcons only marks icons as replaceable, and a later AddIcon of the same key claims an
 * icon back if its block has not been reused.
 */
#include "Game/engine/2d/IconMgr.h"

#include "Game/game/Game.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/engine/3d/BillboardSupport.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/IconBillboard.h"
#include "Game/engine/2d/NoticePictureName.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/io/ExternalFile.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CImage.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The download caches are written by the HTTP thread and read by the game thread.
std::mutex s_cacheLock;

// The division comes before the cast, since a millisecond count outgrows a 32-bit int after about
// 24 days.
int DefaultNow()
{
    return int(System::CurrentTimeMillis() / 1000u);
}

// The platform client downloads it; the game session keeps it in the user cache on arrival.
bool RequestPortraitOfClient(const char* name)
{
    CGameSession* session = CGameSession::s_instance.get();
    // Request ignores this result and has noted the time already, so a call without a session also
    // waits out the retry interval.
    if (!session) {
        LOG_W("icon: no session to download portrait %s", name);
        return false;
    }
    return session->m_client.RequestUserPortraitData(name);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare() cuts the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

struct ExternalSource {
    std::string path;
    EX_FILE_TYPE type = EX_FILE_CACHES;
    // Also the index into Game::m_fileItemMap; with -1 there is no item map, and a missing file is
    // not requested.
    int kind = 0; // cache kind: 0 user, 1 web, -1 none
};

ExternalSource Classify(const std::string& name)
{
    ExternalSource source;
    source.path = name;
    std::string rest;
    if (StartsWith(name, NoticePictureFolder())) {
        source.kind = -1;
    } else if (StartsWith(name, "http:")) {
        // The path stays the whole address, which is the name get_http_image_callback stores the
        // download under.
        source.kind = 1;
    } else if (const int type = GetExFileType(name.c_str(), &rest); type >= 0) {
        source.type = EX_FILE_TYPE(type);
        source.path = rest;
        source.kind = -1;
    }
    return source;
}

} // namespace

int (*IconMgr::s_now)() = &DefaultNow;
bool (*IconMgr::s_requestPortrait)(const char*) = &RequestPortraitOfClient;

// One record per cell, 4 * 16 * 16 = 1024. The vector must not grow or shrink afterwards, because
// iconCells and the callers hold pointers into it.
IconMgr::IconMgr() : records(size_t(kTextures) * kCells * kCells)
{
    requests.reserve(132);
    Init();
}

IconMgr::~IconMgr()
{
    Finalize();
}

void IconMgr::Init()
{
    for (auto& cells : iconCells)
        cells.fill(nullptr);
    // Without a device the driver stays null; LoadImage then finds no texture manager and AddIcon
    // returns null.
    m_driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    eng::video::CMaterialRendererManager* materials = m_driver ? m_driver->getMaterialRendererManager() : nullptr;
    if (materials) {
        iconMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING);
        if (!iconMaterial)
            iconMaterial = materials->createMaterialInstance(
                eng::video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH);
    }
    // The first atlas serves the 2D draws too, so it is made even when the icon material is missing.
    // The others are made when an icon first lands in them: most runs never fill the first, and each
    // costs the driver 4 MiB and the start-up its clearing.
    SetMaterialTexture(iconMaterial, Atlas(0));
}

const boost::intrusive_ptr<eng::video::ITexture>& IconMgr::Atlas(int t)
{
    // A reference to the array slot is returned, so it is null without a driver or after a failed
    // creation, and the next call tries again.
    boost::intrusive_ptr<eng::video::ITexture>& atlas = textures[size_t(t)];
    if (atlas || !m_driver)
        return atlas;
    char name[32];
    std::snprintf(name, sizeof(name), "IconCacheTexture_%d", t);
    atlas = CreateAtlasTexture(m_driver, name, kAtlasSize, eng::video::EPF_R8G8B8A8);
    if (atlas) {
        atlas->setWrapU(eng::video::E_TEXTURE_WRAP_MODE(2));
        atlas->setWrapV(eng::video::E_TEXTURE_WRAP_MODE(2));
    }
    return atlas;
}

void IconMgr::Finalize()
{
    // The material and the records give up their references before the textures go to
    // releaseTexture.
    iconMaterial.reset();
    for (auto& cells : iconCells)
        cells.fill(nullptr);
    for (RenderIcon& record : records)
        record.texture.reset();
    for (auto& texture : textures)
        eng::video::releaseTexture(m_driver, texture);
}

// "fish.png" becomes "fish-gray.png", "fish" becomes "-grayfish". The result is only a cache key;
// AddIcon still loads the file by its plain name.
std::string IconMgr::GreyName(const char* name)
{
    std::string key(name);
    const size_t dot = key.rfind('.');
    key.insert(dot == std::string::npos || dot == 0 ? 0 : dot, "-gray");
    return key;
}

RenderIcon* IconMgr::FindCached(const std::string& key)
{
    // An icon of several cells is met several times, and the first hit is enough. Replaceable
    // icons are found too.
    for (auto& cells : iconCells)
        for (RenderIcon* record : cells)
            if (record && record->name == key)
                return record;
    return nullptr;
}

// Neither the mark nor the time of use changes here, so a lookup does not protect an icon from
// being replaced. A grey icon needs its GreyName key.
RenderIcon* IconMgr::GetRenderIcon(const char* name)
{
    return name ? FindCached(name) : nullptr;
}

RenderIcon* IconMgr::AddIcon(const char* name, bool grey)
{
    if (!name || !*name)
        return nullptr;
    const std::string key = grey ? GreyName(name) : std::string(name);
    if (RenderIcon* cached = FindCached(key)) {
        cached->replaceable = 0;
        cached->lastUse = s_now();
        return cached;
    }
    boost::intrusive_ptr<eng::video::CImage> image = LoadImage(name);
    if (!image)
        return nullptr;
    const eng::core::dimension2d<eng::s32> loaded = image->getDimension();
    // Each side is limited on its own: 2048 x 512 is squeezed to 1024 x 512, while the record
    // keeps the loaded 2048 x 512.
    if (loaded.Width > kAtlasSize || loaded.Height > kAtlasSize) {
        eng::video::CTextureManager* manager = m_driver->getTextureManager();
        boost::intrusive_ptr<eng::video::CImage> reduced = manager->createImage(
            image->getColorFormat(),
            eng::core::dimension2d<int>(std::min(loaded.Width, kAtlasSize), std::min(loaded.Height, kAtlasSize)));
        if (!reduced)
            return nullptr;
        image->copyToScaling(reduced);
        image = reduced;
    }
    return addIconOnTexture(key, image, loaded.Width, loaded.Height, grey);
}

boost::intrusive_ptr<eng::video::CImage> IconMgr::LoadImage(const char* name)
{
    eng::video::CTextureManager* manager = m_driver ? m_driver->getTextureManager() : nullptr;
    if (!manager)
        return nullptr;
    const std::string text(name);
    if (StartsWith(text, "texture/") || StartsWith(text, "ui/"))
        return manager->createImageFromFile(name);
    const ExternalSource source = Classify(text);
    std::string data;
    bool loaded = false;
    {
        // The lock ends with this block, before Request runs, because the download callback takes
        // the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(s_cacheLock);
        loaded = LoadExFile(source.path.c_str(), data, source.type, Game::GetExIoFilePackName(source.kind),
                            source.kind < 0 ? nullptr : &Game::m_fileItemMap[source.kind]);
    }
    if (!loaded) {
        if (source.kind >= 0)
            Request(name, source.kind);
        return nullptr;
    }
    auto found = std::lower_bound(requests.begin(), requests.end(), text,
                                  [](const _requestItem& item, const std::string& n) { return item.name < n; });
    // The picture has arrived, so its entry goes; should the cached file vanish later, it is
    // requested at once.
    if (found != requests.end() && found->name == text)
        requests.erase(found);
    eng::io::IReadFile* file =
        s_engDevice && s_engDevice->getFileSystem()
            ? s_engDevice->getFileSystem()->createMemoryReadFile(data.data(), eng::s32(data.size()), name, false)
            : nullptr;
    if (!file)
        return nullptr;
    boost::intrusive_ptr<eng::video::CImage> image = manager->createImageFromFile(file);
    // The raw file pointer is dropped by hand, also when decoding failed and the image is null.
    file->drop();
    return image;
}

void IconMgr::Request(const char* name, int kind)
{
    const int now = s_now();
    const std::string text(name);
    // The list is sorted by name, which both binary searches rely on; a new entry goes in at the
    // found position to keep it so. Asked at second 1000, a name is refused up to 1299 and asked
    // again at 1300.
    auto found = std::lower_bound(requests.begin(), requests.end(), text,
                                  [](const _requestItem& item, const std::string& n) { return item.name < n; });
    if (found != requests.end() && found->name == text) {
        // A missing file is asked for again at most every 300 seconds.
        if (now - found->time < kRequestRetry)
            return;
        found->time = now;
    } else {
        requests.insert(found, _requestItem{text, now});
    }
    if (kind == 1)
        ui::World().RequestNoticeImage(text, &IconMgr::get_http_image_callback, this);
    else
        s_requestPortrait(name);
}

void IconMgr::get_http_image_callback(const char* url, const std::string& data, void*)
{
    // A failed download stores nothing, so the icon is asked for again later.
    if (!url || data.empty())
        return;
    // Only the file cache is touched under this lock. The cells and the request list have no lock
    // of their own, so the callback leaves them to the game thread.
    std::lock_guard<std::mutex> guard(s_cacheLock);
    if (!WriteExFile(url, data, EX_FILE_CACHES, Game::GetExIoFilePackName(1), &Game::m_fileItemMap[1]))
        LOG_E("icon: download of %s could not be stored", url);
}

void IconMgr::UpdateRequestRecord()
{
    while (requests.size() > size_t(kRequestLimit)) {
        // The order is by name, so the oldest entry has to be searched for. A name dropped here
        // may be requested again before its 300 seconds are over.
        auto oldest = std::min_element(requests.begin(), requests.end(),
                                       [](const _requestItem& a, const _requestItem& b) { return a.time < b.time; });
        requests.erase(oldest);
    }
}

void IconMgr::updateTexture()
{
    UpdateRequestRecord();
}

// Cells and pixels stay, so pointers handed out earlier keep showing the same picture until
// FindBlock chooses the block for another icon.
void IconMgr::RemoveAllIcons()
{
    for (auto& cells : iconCells)
        for (RenderIcon* record : cells)
            if (record)
                record->replaceable = 1;
}

// The records stay allocated, but their blocks now count as free and the next icons may overwrite
// them.
void IconMgr::RemovedAllCacheIcons()
{
    for (auto& cells : iconCells)
        cells.fill(nullptr);
}

void IconMgr::RemovedCacheIcon(const char* name)
{
    if (!name)
        return;
    for (auto& cells : iconCells)
        for (RenderIcon*& record : cells)
            if (record && record->name == name)
                record = nullptr;
}

IconBillboard* IconMgr::Create3dBillBoardIcon(const char* name)
{
    auto* billboard = new IconBillboard(name);
    billboard::Attach(billboard);
    return billboard;
}

void IconMgr::Remove3dBillBoardIcon(IconBillboard* billboard)
{
    billboard::Detach(billboard);
}
