#include "Game/game/ResourceUpdater.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/ShellServices.h"
#include "Game/game/Game.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/FontMgr.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "vkrn_client/ClientSettings.h"

#include <chrono>
#include <cstdio>
#include <thread>

std::atomic<int> ResourceUpdater::updateState{0};
ResourceUpdater* ResourceUpdater::instance = nullptr;
std::string ResourceUpdater::storageFilePath;
PatchFileManager ResourceUpdater::patchFileManager;
std::atomic<bool> ResourceUpdater::hasResourceUpdated{false};
uint32_t ResourceUpdater::timeStampForBeginningOfTheFinishedRendering = 0;
std::mutex ResourceUpdater::s_fileListLock;
ResourceUpdater::Clock ResourceUpdater::s_clock = nullptr;

namespace {

constexpr uint32_t kSavedListAfterMs = 15000;
constexpr uint32_t kAbandonAfterMs = 30000;
constexpr uint32_t kFullBarMs = 1000;
constexpr auto kReleaseWait = std::chrono::seconds(70);

uint32_t s_updaterStartTime = 0;
int s_updaterLangIndex = 2;
boost::intrusive_ptr<eng::video::ITexture> s_gameShow;
// The launch image is hidden the first time bytes arrive in the process.
bool s_updaterHidLaunchImageOnce = false;

const char* const kUpdaterStatusText[3] = {"正在下载资源", "正在下載資源", "Downloading game files"};

bool RemoveDownloadFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

bool DownloadFileOpens(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// The data file, unbuffered: the HTTP client hands over a whole read (up to 100 KiB) at a time, which
// then reaches the file in one write, before the progress record that counts it.
std::FILE* OpenDataFile(const std::string& path, const char* mode)
{
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f)
        std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

eng::core::rect<int> ShiftedSource(const eng::core::rect<int>& source)
{
    eng::core::rect<int> r = source;
    r.UpperLeftCorner.X += 1;
    return r;
}

} // namespace

// ---- the worker ----

DownLoadWorkingThread::~DownLoadWorkingThread()
{
    if (m_file)
        std::fclose(m_file);
}

std::string DownLoadWorkingThread::getSaveFileName() const
{
    return DownloadSaveName(ResourceUpdater::storageFilePath, m_info.fileUrl);
}

bool DownLoadWorkingThread::openDownloadFile()
{
    if (m_file)
        std::fclose(m_file);
    m_file = OpenDataFile(getSaveFileName(), "ab");
    long size = 0;
    if (m_file && std::fseek(m_file, 0, SEEK_END) == 0)
        size = std::ftell(m_file);
    m_info.currentPos = m_file && size > 0 ? uint32_t(size) : 0;
    m_currentPos = m_info.currentPos;
    return m_file != nullptr;
}

bool DownLoadWorkingThread::startDownload()
{
    HttpRequest request(m_info.fileUrl);
    request.AddHeader("Accept",
                      "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, "
                      "application/xaml+xml, application/vnd.ms-xpsdocument, application/x-ms-xbap, "
                      "application/x-ms-application, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
                      "application/msword, */*");
    request.AddHeader("Referer", m_info.fileUrl);
    request.AddHeader("Charset", "UTF-8");
    request.AddHeader("Connection", "Keep-Alive");
    request.AddHeader("Range", "bytes=" + std::to_string(m_info.currentPos) + "-");
    if (!m_client.IsValid())
        m_client.Initialize();
    ++m_busy;
    if (m_client.RequestAsync(request, this, false, nullptr))
        return true;
    --m_busy;
    return false;
}

void DownLoadWorkingThread::saveFileInfo(const DownLoadFileInfo& info)
{
    if (!m_record.Write(getSaveFileName() + ".info", info.getSaveContent()))
        LOG_W("progress record of %s cannot be written", info.name.c_str());
}

void DownLoadWorkingThread::OnReceiveHeaders(const HttpResponse& response, void*)
{
    const int status = response.GetStatus();
    if (status == 416) {
        // Nothing past the data file's end: a transfer stopped after its last bytes but before its
        // record; record the whole file so that it is checked rather than asked for again.
        if (m_info.contentLength > 0 && m_info.currentPos >= m_info.contentLength)
            saveFileInfo(m_info);
        return;
    }
    if (status != 200 && status != 206) {
        m_listener->stateChanged(m_info, 4);
        m_state = kRefused;
        return;
    }
    // A whole body sent for a range starts the file again.
    if (status == 200 && m_info.currentPos > 0) {
        LOG_W("%s: whole file sent for a range from %u, starting again", m_info.name.c_str(), m_info.currentPos);
        if (m_file)
            std::fclose(m_file);
        m_file = OpenDataFile(getSaveFileName(), "wb");
        m_info.currentPos = 0;
        m_currentPos = 0;
    }
    m_state = kAccepted;
    m_listener->stateChanged(m_info, 3);
}

void DownLoadWorkingThread::OnReceiveData(const HttpResponse&, const std::string& chunk, void*)
{
    if (m_state != kAccepted || !m_file)
        return;
    if (std::fwrite(chunk.data(), 1, chunk.size(), m_file) != chunk.size() || std::fflush(m_file) != 0) {
        LOG_E("%s: received bytes cannot be stored", m_info.name.c_str());
        return;
    }
    m_info.currentPos += uint32_t(chunk.size());
    m_currentPos = m_info.currentPos;
    saveFileInfo(m_info);
    m_listener->stateChanged(m_info, 5);
}

void DownLoadWorkingThread::OnRequestComplete(bool, const HttpResponse&, void*)
{
    m_state = kComplete;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_record.Close();
    m_listener->stateChanged(m_info, 6);
    // Last: the updater may be released once no completion is running.
    --m_busy;
}

// ---- the updater ----

ResourceUpdater* ResourceUpdater::Instance()
{
    if (!instance)
        instance = new ResourceUpdater();
    return instance;
}

uint32_t ResourceUpdater::Now()
{
    return s_clock ? s_clock() : System::CurrentTimeMillis();
}

void ResourceUpdater::SetClock(Clock clock)
{
    s_clock = clock;
}

void ResourceUpdater::Release()
{
    if (ResourceUpdater* self = instance) {
        const auto deadline = std::chrono::steady_clock::now() + kReleaseWait;
        while ((self->m_worker.m_busy > 0 || self->m_listRequestsOpen > 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        instance = nullptr;
        delete self;
    }
    updateState = 0;
    hasResourceUpdated = false;
    timeStampForBeginningOfTheFinishedRendering = 0;
    patchFileManager.Clear();
    s_gameShow = nullptr;
    s_updaterHidLaunchImageOnce = false;
}

void ResourceUpdater::init()
{
    const int deviceLang = CStringManager::m_nLanguage;
    LOG_N("================s_deviceLang:%d=====================================", deviceLang);
    s_updaterLangIndex = deviceLang == 8 ? 0 : deviceLang == 9 ? 1 : 2;
    ResourceUpdater* self = Instance();
    self->m_nextIndex = 0;
    self->m_worker.m_listener = self;
    storageFilePath = Game::GetDocumentDirectory();
    LOG_N("===========instance->storageFilePath=%s==========", storageFilePath.c_str());
    self->m_waiting = true;
    s_updaterStartTime = Now();
    self->m_startTime = s_updaterStartTime;
    LOG_N("=================Start get file list Async==");
    self->initFileListViaHttpAsync();
}

void ResourceUpdater::initFileListViaHttpAsync()
{
    m_client.Initialize();
    // In China the second address is asked first.
    const int first = _app_in_china ? 2 : 1, second = _app_in_china ? 1 : 2;
    const int indices[2] = {first, second};
    for (int context = 1; context <= 2; ++context) {
        ++m_listRequestsOpen;
        HttpRequest request(getFileListUrl(indices[context - 1]));
        if (!m_client.RequestAsync(request, this, true, reinterpret_cast<void*>(intptr_t(context)))) {
            --m_listRequestsOpen;
            ++m_listRequestsFailed;
        }
    }
}

void ResourceUpdater::OnReceiveHeaders(const HttpResponse&, void*) {}
void ResourceUpdater::OnReceiveData(const HttpResponse&, const std::string&, void*) {}

void ResourceUpdater::OnRequestComplete(bool ok, const HttpResponse& response, void* context)
{
    LOG_N("===========Async response OnRequestComplete i=%d,successful=%d", int(intptr_t(context)), ok ? 1 : 0);
    {
        std::lock_guard<std::mutex> lock(s_fileListLock);
        // Only a 200 reply is a list: an error page must not replace the saved list or win the race.
        if (ok && !response.IsOK())
            LOG_E("file list reply has status %d: ignored", response.GetStatus());
        std::vector<DownLoadFileInfo> list;
        const bool read = updateState == 1 && ok && response.IsOK() &&
                          initFileListFromText(response.GetData(), list, patchFileManager);
        // A reply that is no list is no reply: the saved list stays, for the other address or the time-out.
        if (updateState == 1 && ok && response.IsOK() && !read)
            LOG_E("file list reply is not a file list: ignored, fileList.info kept");
        if (read) {
            m_list = std::move(list);
            saveLocalFileList(response.GetData());
            uint64_t total = 0;
            for (const DownLoadFileInfo& info : m_list)
                total += info.contentLength;
            m_totalBytes = uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu));
            updateState = m_list.empty() ? 3 : 2;
        } else {
            ++m_listRequestsFailed;
        }
    }
    --m_listRequestsOpen;
}

void ResourceUpdater::saveLocalFileList(std::string body)
{
    if (!WriteWholeFile(storageFilePath + "fileList.info", body))
        LOG_W("fileList.info cannot be written");
}

void ResourceUpdater::loadLocalFileList()
{
    const std::string text = ReadSavedFileList(storageFilePath + "fileList.info");
    if (!text.empty() && !initFileListFromText(text, m_list, patchFileManager))
        LOG_E("saved file list is not JSON: nothing to download");
}

std::vector<DownLoadFileInfo> ResourceUpdater::DownloadList() const
{
    std::lock_guard<std::mutex> lock(s_fileListLock);
    return m_list;
}

void ResourceUpdater::ValidateEntry(const DownLoadFileInfo& entry, bool& keep)
{
    const std::string path = storageFilePath + entry.name;
    const std::map<std::string, std::string> record = loalLocalFileInfo(path + ".info");
    keep = true;
    if (record.empty()) {
        if (DownloadFileOpens(path))
            RemoveDownloadFile(path);
        return;
    }
    const auto value = [&record](const char* key) {
        auto it = record.find(key);
        return it == record.end() ? std::string() : it->second;
    };
    const unsigned long length = stringToUnsignLong(value("contentLength"));
    const unsigned long pos = stringToUnsignLong(value("currentPos"));
    if (entry.md5 != value("md5") || entry.contentLength != length) {
        RemoveDownloadFile(path);
    } else if (pos < length) {
        // Partial: resumed from the file's size.
    } else if (pos > length) {
        RemoveDownloadFile(path);
    } else if (getLocalFileMd5(path) == entry.md5) {
        keep = false;
    } else {
        LOG_N("============file=%s==is out of date, remove and download new one=========", path.c_str());
        RemoveDownloadFile(path);
    }
}

void ResourceUpdater::ValidateLocalFiles()
{
    std::lock_guard<std::mutex> lock(s_fileListLock);
    std::vector<DownLoadFileInfo> left;
    for (const DownLoadFileInfo& entry : m_list) {
        bool keep = true;
        ValidateEntry(entry, keep);
        if (keep)
            left.push_back(entry);
    }
    m_list.swap(left);
}

bool ResourceUpdater::startDownLoadThread()
{
    // The data file is named after the address's last part: an entry whose part is no plain
    // name inside the documents directory is passed over.
    while (m_nextIndex < m_list.size()) {
        const DownLoadFileInfo& entry = m_list[m_nextIndex];
        if (IsPlainFileName(entry.fileUrl.substr(entry.fileUrl.rfind('/') + 1).c_str()))
            break;
        LOG_E("download of %s refused: its address %s names no plain file", entry.name.c_str(), entry.fileUrl.c_str());
        ++m_nextIndex;
    }
    if (m_nextIndex >= m_list.size())
        return false;
    m_worker.m_info = m_list[m_nextIndex];
    m_worker.m_info.currentPos = 0;
    ++m_nextIndex;
    m_worker.m_listener = this;
    m_worker.openDownloadFile();
    m_worker.m_state = DownLoadWorkingThread::kStarted;
    // Set before the request: a small file may be complete, and the state moved on, before
    // the request call returns.
    updateState = 5;
    if (!m_worker.startDownload()) {
        LOG_E("download of %s cannot be requested", m_worker.m_info.name.c_str());
        stateChanged(m_worker.m_info, 6);
    }
    return true;
}

void ResourceUpdater::stateChanged(DownLoadFileInfo, int kind)
{
    if (kind == 5) {
        updateState = 6;
        m_waiting = false;
    } else if (kind == 6) {
        updateState = 4;
    }
}

void ResourceUpdater::WaitForFileList()
{
    const uint32_t waited = Now() - m_startTime;
    // Both requests answered without a usable list: no reason to wait out the time-out.
    const bool allFailed = m_listRequestsFailed >= 2;
    std::lock_guard<std::mutex> lock(s_fileListLock);
    if (updateState != 1)
        return;
    if (_app_use_data_split) {
        if (waited > kAbandonAfterMs || allFailed) {
            LOG_N("===========30 seconds time out go to error page");
            updateState = 10;
        }
    } else if (waited > kSavedListAfterMs || allFailed) {
        loadLocalFileList();
        LOG_N("===========15 seconds time out go to validate stage");
        updateState = 3;
    }
}

void ResourceUpdater::FinishRound()
{
    ValidateLocalFiles();
    m_nextIndex = 0;
    if (!m_list.empty() && ++m_rounds >= kMaxRounds) {
        LOG_E("%zu downloaded files still do not match the list after %d rounds: update ended", m_list.size(),
              m_rounds);
        std::lock_guard<std::mutex> lock(s_fileListLock);
        m_list.clear();
    }
    if (startDownLoadThread())
        return;
    timeStampForBeginningOfTheFinishedRendering = Now();
    updateState = 8;
}

void ResourceUpdater::HandOver()
{
    if (ApplicationImpl* app = ApplicationImpl::Instance())
        app->SetState(ApplicationImpl::STATE_OPEN_PACKS);
}

void ResourceUpdater::Step()
{
    switch (updateState.load()) {
    case 0:
        updateState = 1;
        init();
        break;
    case 1:
        WaitForFileList();
        break;
    case 2:
        initProgressBarImageResource();
        [[fallthrough]];
    case 3:
        ValidateLocalFiles();
        updateState = 4;
        break;
    case 4:
        if (startDownLoadThread()) {
            hasResourceUpdated = true;
        } else {
            updateState = 7;
        }
        break;
    case 7:
        FinishRound();
        break;
    case 8:
        if (!hasResourceUpdated || Now() - timeStampForBeginningOfTheFinishedRendering > kFullBarMs)
            updateState = 9;
        break;
    case 9:
        eng::video::releaseTexture(s_engDevice ? s_engDevice->getVideoDriver() : nullptr, s_gameShow);
        HandOver();
        break;
    case 10:
        HandOver();
        break;
    default:
        break;
    }
}

void ResourceUpdater::update(eng::video::IVideoDriver* driver)
{
    ResourceUpdater* self = Instance();
    // Steps that wait for nothing follow each other in one frame; the frame is drawn once a step
    // waits (the list, the downloads, the full bar) or hands over.
    for (int step = 0; step < kStepsPerFrame; step++) {
        const int before = self->updateState.load();
        self->Step();
        if (self->updateState.load() == before)
            break;
    }
    self->Draw(driver);
}

// ---- drawing ----

void ResourceUpdater::initProgressBarImageResource()
{
    IconMgr* icons = IconMgr::s_instance.get();
    for (int i = 2; i <= 8 && icons; ++i) {
        char path[64];
        std::snprintf(path, sizeof(path), "%s%d%s", "texture/2d/", i, ".png");
        RenderIcon* icon = icons->AddIcon(path, false);
        if (!icon || !icon->texture)
            continue;
        ProgressImage& image = m_images[i - 2];
        image.texture = icon->texture;
        image.source = icon->srcRect;
        image.width = int(float(icon->srcRect.getWidth()) * scaling_X_swf);
        image.height = int(float(icon->srcRect.getHeight()) * scaling_X_swf);
    }
}

static void drawBackground(eng::video::IVideoDriver* driver)
{
    using eng::core::rect;
    driver->beginScene2D();
    eng::video::C2DDriver::draw2DRectangle(driver, eng::video::SColor(0x0C, 0x07, 0x00, 0xFF),
                                           rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), nullptr);
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon("texture/2d/1.png", false) : nullptr;
    if (!icon || !icon->texture) {
        driver->endScene2D();
        return;
    }
    s_gameShow = icon->texture;
    for (int axis = 0; axis < 2; ++axis) {
        const auto mode = axis == 0 ? s_gameShow->getWrapU() : s_gameShow->getWrapV();
        if (mode != eng::video::E_TEXTURE_WRAP_MODE(2))
            axis == 0 ? s_gameShow->setWrapU(eng::video::E_TEXTURE_WRAP_MODE(2))
                      : s_gameShow->setWrapV(eng::video::E_TEXTURE_WRAP_MODE(2));
    }
    const int offX = int(res_2_screen_offset_X_swf), offY = int(res_2_screen_offset_Y_swf);
    const rect<int> dest = res_2_screen_offset_X_swf > 0 ? rect<int>(offX, 0, SCREEN_WIDTH - offX, SCREEN_HEIGHT)
                                                          : rect<int>(0, offY, SCREEN_WIDTH, SCREEN_HEIGHT - offY);
    eng::video::C2DDriver::draw2DImage(driver, s_gameShow, dest, icon->srcRect, nullptr, nullptr, false);
    driver->endScene2D();
}

float ResourceUpdater::Fraction() const
{
    if (updateState == 8)
        return 1.01f;
    uint64_t done = m_worker.m_currentPos;
    for (size_t i = 0; i + 1 < m_nextIndex && i < m_list.size(); ++i)
        done += m_list[i].contentLength;
    if (m_totalBytes == 0)
        return done > 0 ? 1e-6f : 0.0f;
    return float(double(done) / double(m_totalBytes));
}

void ResourceUpdater::drawProgressBar(eng::video::IVideoDriver* driver)
{
    using eng::core::rect;
    const float s = scaling_X_swf;
    const int pad = int(10 * s);
    const auto draw = [driver](const ProgressImage& image, int x, int y, bool shift) {
        if (image.texture)
            eng::video::C2DDriver::draw2DImage(driver, image.texture, rect<int>(x, y, x + image.width, y + image.height),
                                               shift ? ShiftedSource(image.source) : image.source, nullptr, nullptr,
                                               false);
    };
    driver->beginScene2D();
    const ProgressImage& frame = m_images[0];
    int x0 = -1, yMid = -1, width = -1;
    if (frame.texture) {
        x0 = (SCREEN_WIDTH - frame.width) / 2;
        const int y0 = int(float(SCREEN_HEIGHT) - res_2_screen_offset_Y_swf - 95 * s);
        draw(frame, x0, y0, false);
        yMid = y0 + frame.height / 2 + 1;
        width = frame.width - 2 * pad;
    }
    const float f = Fraction();
    const int fill = m_totalBytes == 0 && updateState != 8 ? 0 : int(float(width) * f);
    const ProgressImage& tile = m_images[2];
    if (tile.texture && tile.width > 0)
        for (int m = 0; m < fill / tile.width; ++m)
            draw(tile, x0 + pad + m * tile.width, yMid - tile.height / 2, true);
    const ProgressImage& tip = m_images[1];
    draw(tip, x0 + pad + std::max(fill - tip.width, 0), yMid - tip.height / 2, true);
    const ProgressImage& ornament = m_images[3];
    int base = -1;
    if (ornament.texture) {
        const int y = yMid - ornament.height / 2;
        draw(ornament, int(float(x0) - 12 * s), y, true);
        base = y + ornament.height;
    }
    FontMgr* fonts = FontMgr::s_instance.get();
    if (f > 0 && fonts) {
        fonts->drawText2d(kUpdaterStatusText[s_updaterLangIndex],
                          eng::core::position2d<int>(SCREEN_WIDTH / 2, base + 17 * int(s)),
                          eng::video::SColor(0, 0, 0, 0xFF), 12, 1.0f, FontMgr::FONT_TTF, FONT_STYLE_PLAIN,
                          eng::video::SColor(0, 0, 0, 0xFF), true, true, nullptr, true);
    }
    if (fonts)
        fonts->render();
    driver->endScene2D();
}

void ResourceUpdater::Draw(eng::video::IVideoDriver* driver)
{
    const int state = updateState;
    if (state == 8 && hasResourceUpdated && Now() - timeStampForBeginningOfTheFinishedRendering <= kFullBarMs) {
        if (driver) {
            drawBackground(driver);
            drawProgressBar(driver);
        }
        return;
    }
    if (state > 6 || m_waiting) {
        if (m_hidLaunchImage) {
            showDefaultImageView();
            m_hidLaunchImage = false;
            DisplayIndicator(true, false);
        }
        return;
    }
    if (!s_updaterHidLaunchImageOnce) {
        s_updaterHidLaunchImageOnce = true;
        DisplayIndicator(false, false);
        hideDefaultImageView();
        m_hidLaunchImage = true;
    }
    if (driver) {
        drawBackground(driver);
        drawProgressBar(driver);
    }
}
