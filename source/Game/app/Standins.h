#pragma once
// Stand-ins for subsystems that are not built yet. Each offers the interface the start-up
// code calls and the least behaviour behind it; the subsystem's own code replaces it.
#include "Game/app/Application.h"
#include "Game/app/MenuStandins.h"
#include "Game/menu/MenuLGM.h"
#include "Game/engine/3d/Display.h"
#include "base/thread/Singleton.h"
#include "eng/core/SColor.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "base/io/ExternalFile.h"
#include "Game/Network/GameRoom.h"
#include "base/proto/GameRecords.h"
#include "base/proto/RoomRecords.h"
#include "eng/core/vector3d.h"
#include <memory>
#include <vector>
#include "Game/game/GameResMgr.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class ILoadingFile;
class CGameWorld;
class WeatherSystem;
class SceneMgr;
namespace eng {
namespace video {
class IVideoDriver;
}
} // namespace eng

class CPackPatchReader;

// Stands for the game core's Game: an application that completes the loading thread's jobs,
// steps the input and its scene manager and draws the scene each frame.
class Game : public Application, public Singleton<Game> {
public:
    Game(ApplicationImplBase* owner, Display* display);
    ~Game() override;

    static void InitMini(eng::IDevice* device, Display* display);
    static void InitStatic(eng::IDevice* device);
    // Start-up steps that need the data tables (the packs are open by then).
    static void InitStaticAfterDataLive();
    static void DeleteStatic();
    // "game.conf" into the process-wide configuration, "version.conf" (first call only) and
    // "channel.conf" into the client configuration values, from "conf.bin" with its patches.
    static void ReadClientConfig();
    // The local settings the start-up guarantees: volumes, viewport, movement options, tips.
    static void LoadLocalSettings();
    // The world-view introduction is offered once per client version.
    static void OfferWorldViewOncePerVersion();
    static void SaveVolumeToConfig();
    static void SaveViewportSettingsToConfig();
    static void SaveInGameTipToConfig(bool on);
    static bool IsHaveInstance();
    // The documents directory with its trailing separator (empty: the working directory).
    static std::string GetDocumentDirectory();
    static void SetDocumentDirectory(const std::string& dir);
    static Game* getInstance();
    // The player's debug switch over the menus: false hides (and pauses) them.
    static bool m_bShowInterface;
    // Developer switches: the frame-rate, lag and position read-outs, and object collisions off.
    static void EnableFps() { s_showFps = !s_showFps; }
    static void EnableLag() { s_showLag = !s_showLag; }
    static void EnableGPS() { s_showGPS = !s_showGPS; }
    static bool s_showFps, s_showLag, s_showGPS;
    static bool m_bDisableObjPhy;
    // The download caches' archive names by kind: 1 (web) "http", 0 (user) the platform's database
    // identity, any other kind null; and their index maps.
    static const char* GetExIoFilePackName(int kind);
    static FileItemMap m_fileItemMap[2];
    void clearAll();
    void ResetNetTimeOut() {}
    // Starts leaving the account (the exit itself is the game core's).
    void SetLogout() { m_bLogout = true; }
    bool m_bLogout = false;
    // Set when the account's data was reloaded; the lobby clears it once it shows the aquarium again.
    bool m_bAccountReloaded = false;
    // While set the lobby does not bring the home aquarium up.
    bool m_bBusy = false;
    // The game mode the player chose last.
    int m_curGameModeType = 0;
    SceneMgr* GetSceneMgr() const { return m_sceneMgr; }
    // Takes the scene manager over (tests give the game one without the start-up steps).
    void SetSceneMgr(SceneMgr* sceneMgr) { m_sceneMgr = sceneMgr; }
    WeatherSystem* GetWeatherSystem() const { return m_weatherSystem; }
    void SetIGM(IGM* igm) { m_igm = igm; }
    void SetLGM(LGM* lgm) { m_lgm = lgm; }
    IGM* GetIGM() const { return m_igm; }
    LGM* GetLGM() const { return m_lgm; }
    // ---- what the game session reads and writes of the game ----
    static const char* GetDeviceToken() { return ""; }
    void SetWarning(const char* text, bool, bool) { m_warning = text ? text : ""; }
    // The local player's room record (owned by the game).
    GameRoomUser* GetCurUser() const { return m_curUser.get(); }
    void SetCurUser(GameRoomUser* user) { m_curUser.reset(user); }
    // Asks for the character list again.
    void ResetInGameData();
    void EnterWaitingRoom(bool) { Note("EnterWaitingRoom"); }
    // Starts the match state for the hero; the world is loaded at the next frame.
    void EnterGame(unsigned long long) { Note("EnterGame"); }
    void RestartSubstate() { m_worldLoadPending = true; }
    void CatchLoadingInterrupt(int reason) { Note("CatchLoadingInterrupt " + std::to_string(reason)); }
    void ResetDependAccountData() { Note("ResetDependAccountData"); }
    void SetLogoutCharacter() { Note("SetLogoutCharacter"); }
    void GetMapInfo(std::vector<int>& ids) { m_mapIds = ids; }
    void SetMatchState(bool on) { m_matchState = on; }
    void Note(const std::string& call) { m_sessionCalls.push_back(call); }
    bool IsForMatching() const { return m_forMatching; }

    std::string m_warning;
    std::unique_ptr<GameRoomUser> m_curUser;
    _UserId m_dataOwner;
    bool m_roomRequest = false;
    bool m_allReady = false;
    bool m_reselectCharacter = false;
    bool m_characterLogout = false;
    bool m_logoutPending = false;
    bool m_forMatching = false;
    bool m_matchState = false;
    bool m_newVersionCheck = false;
    bool m_mapLeft = false;
    bool m_worldLoadPending = false;
    bool m_changingSeat = false;
    uint8_t m_mapFlagA = 0;
    uint8_t m_mapFlagB = 0;
    uint16_t m_loadedMapId = 0;
    std::string m_zoneText;
    std::string m_worldName;
    eng::core::vector3d<float> m_startPos;
    int m_gameModeId = 0;
    int m_userNumMax = 0;
    int m_userNumMin = 0;
    std::vector<int> m_mapIds;
    std::vector<std::string> m_sessionCalls;
    // A touch restarts the idle count-down (ms).
    void ResetTouchIdleCountDown() { m_touchIdleCountDown = 60000; }
    void FrameUpdate(int dt);
    // The live menu managers, once a frame: CGM, IGM, WGM (while the lobby exists) and LGM;
    // then the touch owner is let go.
    void UpdateUI(int dt);
    // Draws IGM, LGM, WGM and CGM.
    void RenderUI();
    // ---- the world ----
    // A file of the world from the "map.bin" reader when there is one, else from the resource
    // directory; null when missing. The flag is not used.
    static ILoadingFile* OpenWorldFile(const char* path, bool fromWorldPack);
    // Loads a ".wld" file and builds the world's scene skeleton; true without doing anything when
    // that file is the world loaded; false (nothing recorded) when it cannot be opened or is refused.
    static bool LoadGameWorld(const char* path);
    // Reads a world file over the loaded world's record, leaving the scene; with no world a full load.
    static bool ChangeGameWorld(const char* path);
    // Removes the world's scene and record (and the map the server was told is loaded); always
    // true. The reader keeps its use.
    static bool UnloadCurrentWorld();
    // Whether the file at path is the world loaded (its base name compared whole).
    static bool IsWorldLoaded(const char* path);
    static void ReleaseWorldReader();
    // The loaded world's record, the base name of its file, the "map.bin" reader, the map id.
    static CGameWorld* m_pWorld;
    static char m_loadedWorldName[128];
    static CPackPatchReader* m_pWorldReader;
    static int m_curMapId;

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
    // Records the keyboard height (UI or game thread); the game thread applies it at once, else
    // at its next frame.
    void OnKeyboardChange(int height) override;
    // Game thread: the shown chat panel, the lobby's message board and the active text control
    // learn the keyboard height (at least 45 % of the screen).
    void GameKeyboardChangeInGameThread();
    // The editor build's switch; the client is never in editor mode.
    static bool IsEditorMode() { return false; }

    int m_frames = 0;
    std::atomic<bool> m_bKeyboardChanged{false};
    std::atomic<int> m_keyboardHeight{0};
    int m_frameTime = 33;
    // Written by touches on the UI thread, counted down by the frame.
    std::atomic<int> m_touchIdleCountDown{0};

private:
    // Screen pixels from the platform's points.
    static int Scaled(int v);

    SceneMgr* m_sceneMgr = nullptr;
    WeatherSystem* m_weatherSystem = nullptr;
    IGM* m_igm = nullptr;
    LGM* m_lgm = nullptr;
    // The lobby manager this game made (a test may register its own instead).
    bool m_ownsLgm = false;
    // The game session this game made.
    bool m_ownsSession = false;
    // When the last press began (0 after a double tap or a drag).
    uint32_t m_lastPressTime = 0;
};

// Stand-ins for the store's platform objects (made and released on the UI thread).
void InitStoreMemberOnIPhone();
void ReleaseStoreMemberOnIPhone();

