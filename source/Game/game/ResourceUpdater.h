#pragma once
// Brings the downloadable files up to date before the packs are opened: asks for the file
// list, checks each listed file against its local copy and progress record, downloads what is
// missing, partial or stale with resumable ranges, one file at a time, draws the progress, and
// hands the shell over to opening the packs.
#include "Game/game/PatchFileManager.h"
#include "Game/game/ResourceDownload.h"
#include "base/http/HttpClient.h"
#include "eng/core/rect.h"

#include <atomic>
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace eng {
namespace video {
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace eng

class DownLoadStateListener {
public:
    virtual ~DownLoadStateListener() = default;
    // kind 3 accepted, 4 refused, 5 a chunk was written and recorded, 6 the transfer ended.
    virtual void stateChanged(DownLoadFileInfo info, int kind) = 0;
};

// The transfer of one file; its callbacks run on the HTTP service thread.
class DownLoadWorkingThread : public HttpHandler {
public:
    enum { kStarted = 0, kAccepted = 3, kRefused = 4, kComplete = 6 };

    ~DownLoadWorkingThread() override;
    // Opens the data file for appending (created when absent); its size becomes currentPos.
    bool openDownloadFile();
    std::string getSaveFileName() const;
    // Sends the ranged request for the current file.
    bool startDownload();
    void saveFileInfo(const DownLoadFileInfo& info);

    void OnReceiveHeaders(const HttpResponse& response, void* context) override;
    void OnReceiveData(const HttpResponse& response, const std::string& chunk, void* context) override;
    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override;

    HttpClient m_client;
    DownLoadStateListener* m_listener = nullptr;
    DownLoadFileInfo m_info;
    std::atomic<uint32_t> m_currentPos{0};
    std::FILE* m_file = nullptr;
    // The progress record beside the data file, open while a transfer writes it.
    InPlaceFile m_record;
    std::atomic<int> m_state{kStarted};
    // Requests whose completion has not returned yet, so that the updater is not released under one.
    std::atomic<int> m_busy{0};
};

class ResourceUpdater : public DownLoadStateListener, public HttpHandler {
public:
    using Clock = uint32_t (*)();

    // One step of the state machine and this frame's drawing (game thread).
    static void update(eng::video::IVideoDriver* driver);
    // Ends the run's updater (waiting, bounded, for transfers in flight) and its class values.
    static void Release();
    // The millisecond clock the time-outs read (tests set their own).
    static void SetClock(Clock clock);

    static std::atomic<int> updateState;
    static ResourceUpdater* instance;
    static std::string storageFilePath;
    static PatchFileManager patchFileManager;
    static std::atomic<bool> hasResourceUpdated;
    static uint32_t timeStampForBeginningOfTheFinishedRendering;

    static void init();
    void initFileListViaHttpAsync();
    void loadLocalFileList();
    void saveLocalFileList(std::string body);
    void ValidateLocalFiles();
    bool startDownLoadThread();
    void initProgressBarImageResource();
    void drawProgressBar(eng::video::IVideoDriver* driver);

    void stateChanged(DownLoadFileInfo info, int kind) override;
    void OnReceiveHeaders(const HttpResponse& response, void* context) override;
    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override;
    void OnReceiveData(const HttpResponse& response, const std::string& chunk, void* context) override;

    // The files still to download (game thread, or under the list lock).
    std::vector<DownLoadFileInfo> DownloadList() const;
    uint32_t TotalBytes() const { return m_totalBytes; }
    bool IsWaiting() const { return m_waiting; }

    // Rounds over the list before a file that never validates is given up.
    static constexpr int kMaxRounds = 4;
    // Bounds the steps one frame runs.
    static constexpr int kStepsPerFrame = 8;

private:
    struct ProgressImage {
        boost::intrusive_ptr<eng::video::ITexture> texture;
        eng::core::rect<int> source;
        int width = 0;
        int height = 0;
    };
    static ResourceUpdater* Instance();
    static uint32_t Now();
    void Step();
    void WaitForFileList();
    void FinishRound();
    void HandOver();
    void Draw(eng::video::IVideoDriver* driver);
    void ValidateEntry(const DownLoadFileInfo& entry, bool& keep);
    float Fraction() const;

    DownLoadWorkingThread m_worker;
    std::atomic<uint32_t> m_totalBytes{0};
    std::vector<DownLoadFileInfo> m_list;
    size_t m_nextIndex = 0;
    std::atomic<bool> m_waiting{true};
    HttpClient m_client;
    ProgressImage m_images[7];
    // File-list requests not yet completed, and those that completed without being accepted.
    std::atomic<int> m_listRequestsOpen{0};
    std::atomic<int> m_listRequestsFailed{0};
    int m_rounds = 0;
    bool m_hidLaunchImage = false;
    uint32_t m_startTime = 0;
    // Guards the list while a file-list reply may change it.
    static std::mutex s_fileListLock;
    static Clock s_clock;
};
