#pragma once
// Stand-ins for subsystems that are not built yet. Each offers the interface the start-up
// code calls and the least behaviour behind it; the subsystem's own code replaces it.
#include "Game/app/Application.h"
#include "base/thread/Singleton.h"
#include "eng/core/SColor.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

class ILoadingFile;
namespace eng {
namespace video {
class IVideoDriver;
}
} // namespace eng

// Stands for the client engine layer's display: the window size and the engine device.
class Display {
public:
    // The process's one display, made at the first call with SCREEN_WIDTH x SCREEN_HEIGHT.
    static Display* Create();
    // Closes and destroys the display made by Create().
    static void Release();
    static Display* Instance();

    // A size of 0 or less keeps the stored one. False (logged) when no device was made.
    bool Open(int width, int height, void* window);
    // One device step; a device that stops running is closed and forgotten.
    void Update();
    // 1 when the frame can be drawn.
    int BeginRender(bool backBuffer, bool zBuffer, eng::video::SColor color);
    void EndRender();
    void Close();

    eng::IDevice* GetEngDevice() const { return m_device; }
    bool IsOpen() const { return m_device != nullptr; }

    int m_width;
    int m_height;
    bool m_option;
    eng::IDevice* m_device;

private:
    Display();
    ~Display();
    bool m_inFrame;
};

// The engine device the display opened (null before).
extern eng::IDevice* s_engDevice;
// The game skips rendering while a modal screen is open.
extern std::atomic<bool> g_bDisableRender;

// Stands for the game core's resource updater: the packs are taken as current at once.
class ResourceUpdater {
public:
    static void update(eng::video::IVideoDriver* driver);
};

class CPackPatchReader;

// Stands for the game's sound manager: runs the audio engine (created, started with distance
// model 4 and the sound pack "snd.bin" as its archive, updated each frame, destroyed at
// shutdown) and follows the application's activity; it loads and plays no sounds itself.
class VurSoundManager : public Singleton<VurSoundManager> {
public:
    VurSoundManager();
    virtual ~VurSoundManager();
    void PauseAllSounds(int fadeMs);
    void ResumeAllSounds(int fadeMs);
    void ApplicationWillResignActive();
    void ApplicationDidBecomeActive();
    void Update(int frameMs);
    bool IsPaused() const { return m_paused; }

private:
    bool m_paused;
    CPackPatchReader* m_soundPack;
};

// Stands for the game core's resource manager: mounts nothing yet.
class GameResMgr : public Singleton<GameResMgr> {
public:
    GameResMgr();
    virtual ~GameResMgr();
    int Create_Res_Bin_Reader(eng::IDevice* device);
    bool HasOpened() const { return m_opened; }

    // A reader over the pack of that name in the resource directory, shared with a use count;
    // null (logged) when the pack cannot be opened.
    static CPackPatchReader* CreateZipPatchReader(const char* packName, bool ignoreCase);
    // Gives back one use; the reader closes at the last one. The pointer is cleared.
    static void DropZipPatchReader(CPackPatchReader*& reader);

private:
    bool m_opened;
};

// Stands for the lobby menu manager's per-device settings ("LocalConfig.cnfg" in the
// documents directory, one key=value per line).
class LGM {
public:
    static void SetDocumentsDir(const std::string& dir);
    static void _LoadLocalConfig();
    // Copies the value (at most size - 1 bytes) and returns true when the key exists.
    static bool GetLocalConfig(const char* key, char* out, size_t size = 32);
    static void SetLocalConfig(const std::string& key, const std::string& value);
    static void ClearLocalConfig();

private:
    static std::mutex s_mutex;
    static std::map<std::string, std::string> s_config;
    static std::string s_documentsDir;
};

// Stands for the game core's Game: an application that completes the loading thread's
// jobs and clears the screen each frame.
class Game : public Application, public Singleton<Game> {
public:
    Game(ApplicationImplBase* owner, Display* display);
    ~Game() override;

    static void InitMini(eng::IDevice* device, Display* display);
    static void InitStatic(eng::IDevice* device);
    static void DeleteStatic();
    static bool IsHaveInstance();
    static Game* getInstance();
    void clearAll();
    void ResetNetTimeOut() {}
    void FrameUpdate(int dt);
    // The world's files (mode 2 asks the world's pack reader, which does not exist yet).
    static ILoadingFile* OpenWorldFile(const char* path, bool fromWorldPack);

    void DoInit() override;
    void DoLoad(void*) override {}
    void DoFrame() override;
    void DoRender() override;
    void DoUpdateMusic() override {}
    void SetOrientation(bool) override {}
    void OnHide() override;
    void OnShow() override;
    void CleanCaches(bool all) override;
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnPointerDragged(int id, int x, int y) override;
    void OnPointerPressed(int id, int x, int y) override;
    void OnPointerReleased(int id, int x, int y) override;
    void OnPointerCancelled(int id, int x, int y) override;
    void OnWindowSizeChanged(int, int) override {}
    int GetLanguage() const override;
    void OnKeyboardShow(int, int) override {}
    void OnKeyboardHide(int, int) override {}
    void OnKeyboardChange(int height) override { m_keyboardHeight = height; }

    int m_frames = 0;
    int m_keyboardHeight = 0;
};

// Stand-ins for the store's platform objects (made and released on the UI thread).
void InitStoreMemberOnIPhone();
void ReleaseStoreMemberOnIPhone();

