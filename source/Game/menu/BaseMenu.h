#pragma once
// The menu managers' common base: touches arrive on the UI thread and are queued per
// manager; the game thread replays them into the manager's movie once per frame. The
// class-wide capture tables tell which Flash character each touch slot holds.
#include "Game/engine/event/CVisualKeyProvider.h"
#include "Game/ui/MenuFlags.h"
#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <string>

namespace fplayer {
class character;
struct render_state;
} // namespace fplayer
class RezoVE;
class BaseMenuState;
class DlgBase;
class Model;
namespace eng {
class IDevice;
namespace scene {
class CMeshBuffer;
}
namespace video {
class CMaterial;
class IRenderTarget;
class ITexture;
} // namespace video
} // namespace eng

// Touches handed to the menus, counted for diagnostics.
extern std::atomic<int> g_evt_count;

class BaseMenu {
public:
    static constexpr int kCursors = 4;
    static constexpr unsigned kDlgs = 150;

    // Laid out as the player's cursor record, so an event is handed to the movie as one.
    struct ControllerEvent {
        float x = 0;
        float y = 0;
        float z = 0;
        // 1 pressed, -1 moved, 0 released.
        int state = 0;
        int cursorIndex = 0;
    };

    static void free_empty_func(ControllerEvent&) {}
    typedef DoubleBufferQueue<ControllerEvent, 128, &BaseMenu::free_empty_func, RwLock> EventQueue;

    BaseMenu();
    virtual ~BaseMenu();
    BaseMenu(const BaseMenu&) = delete;
    BaseMenu& operator=(const BaseMenu&) = delete;

    // A manager loads its movie and creates its dialogs here.
    virtual void Init(unsigned) {}
    virtual void Release();
    // A manager calls DoUpdate and DoRender from these.
    virtual void Update(int) {}
    virtual void Render() {}
    // Called before each replayed event reaches the movie (the in-match manager's touch stick).
    virtual void DoSomeThingBeforeUpdateCursor(const ControllerEvent& event, int dt);
    virtual void OnResize(const eng::core::dimension2d<int>& size);
    // Shows the dialog of slot index (below 150), first hiding the current one when asked.
    virtual void SetCurDlg(unsigned index, bool hideOld);
    virtual DlgBase* GetCurDlg();
    virtual void CloseAllDlg(DlgBase*) {}
    virtual int GetDlgNum() { return (int)kDlgs; }

    // Loads m_swfPath with the game's hooks; false (logged) when the movie cannot be read.
    bool DoLoadSWF();
    // Creates the menu state and shows the root menu clip named m_name.
    void DoInit();
    // Game thread, once a frame: the movie, then the queued touches. -1 while the interface is hidden.
    int DoUpdate(int dt);
    void DoRender();

    // Puts text (as HTML) into a text field; a non-zero colour wraps it in a font tag and
    // an alpha below 255 sets the field's transparency.
    void SetSWFText(fplayer::character* ch, const char* text, eng::video::SColor color, bool = false);
    static bool IsChildOf(const fplayer::character* ancestor, const fplayer::character* ch);
    // Cuts s at its first c; the text after it, or null when there is none.
    static char* trimString(char* s, char c);
    static const eng::video::SColor* GetQualityColor(unsigned quality);

    // The first shown dialog holding ch, or its deepest sub-dialog holding ch; null when none.
    DlgBase* FindCommonDialog(const fplayer::character* ch);
    // The first shown dialog (slot order) holding ch, without looking into its sub-dialogs.
    DlgBase* FindShownDialog(const fplayer::character* ch);
    void UpdateDialogText();
    // The slot's dialog; null for an empty slot or an index past the table.
    DlgBase* GetDlg(unsigned index) const { return index < kDlgs ? m_dlgs[index] : nullptr; }
    // Takes ownership; a dialog already in the slot is deleted.
    void SetDlg(unsigned index, DlgBase* dlg);
    static void ReleaseStatics();
    // The menu camera: its direction in the horizontal plane and its distance. It sees a model
    // from half-way between its side and its front, far enough off to take in a fish drawn large.
    static constexpr float cam_X = 1.0f;
    static constexpr float cam_Z = 1.0f;
    static constexpr float UI_CAMERA_DISTANCE = 30.0f;
    // A layout rectangle in the render target's pixels, where the target has letterbox pixels.
    static eng::core::rect<int> ViewportInTarget(const eng::core::rect<int>& screen,
                                                 const eng::video::IRenderTarget& target);
    // Draws a model into a screen rectangle between the movie's 2D drawing.
    static void Render3dModelIn2d(Model* model, const eng::core::rect<int>& screen,
                                  const eng::core::vector3d<float>& cameraPos, const eng::core::vector3d<float>& cameraTarget);
    // The display callback of every dialog: the record's own drawing for id -1, else its normal path.
    static void SWFDisplayCallback(fplayer::render_state& rs, void* params);

    RezoVE* GetMovie() const { return m_rezoVE; }
    const std::string& GetName() const { return m_name; }
    int GetCurCursor() const { return m_curCursor; }

    // Any thread. type 0 press, 1 move, 2 release; only the first move of a slot per frame is queued.
    virtual void SetCursorState(int cursor, float x, float y, float z, int state, int type);
    void ClearControllerEvents();
    // UI thread: a touch for every live manager in turn (match, world, lobby, store, overlay).
    static void ForwardCursorState(int cursor, float x, float y, int state, int type);

    // Game thread, once per frame (after the move flags are cleared): one buffer of queued
    // events into the movie, in order. Returns how many were replayed.
    int ReplayControllerEvents(RoradeVO* movie, int dt);
    // The capture rules for a movie event; false when the event must not reach the dialogs.
    static bool ApplyCapture(const RoradeVO::Event& event);
    // Sets the Flash player up once per process with the menus' loaders, glyph sizes, text scale
    // and fonts, drawing through the device's driver (none: movies play without drawing).
    static void InitPlayer(eng::IDevice* device);

    static fplayer::character* GetCapture(int i);
    static fplayer::character* GetCaptureReleased(int i);
    static int GetFirstNotCapturedCursorID();
    static void ResetCaptured();
    static void ResetReleaseCaptured();
    static void ResetEventedMenu() { s_eventedBaseMenu = nullptr; }

    // The manager whose movie holds the current touch (game thread only).
    static BaseMenu* s_eventedBaseMenu;
    // False: no manager handles movie events.
    static bool s_enableMenuEvent;
    static fplayer::character* s_captured[kCursors];
    static fplayer::character* s_released_capture[kCursors];
    // Shared by the managers' mini-maps; empty until one draws.
    static boost::intrusive_ptr<eng::video::ITexture> m_minimapTex;
    static boost::intrusive_ptr<eng::scene::CMeshBuffer> m_meshCircleMinimap;
    static boost::intrusive_ptr<eng::video::CMaterial> m_circleMtl;
    // Held while a touch is handed to the managers. A manager that goes waits for it: its owner
    // has unregistered it first, so no hand-over that could still reach it starts after.
    static Mutex s_cursorForwardLock;

protected:
    // The movie root's viewport becomes the display's size again.
    void ViewportToDisplay();
    friend class BaseMenuState;
    // The state that receives the movie's events; managers with their own dispatch give theirs.
    virtual BaseMenuState* CreateMenuState();

    RezoVE* m_rezoVE = nullptr;
    bool m_bInited = false;
    int m_curCursor = -1;
    unsigned m_curDlg = 149;
    std::string m_name;
    std::string m_swfPath;
    BaseMenuState* m_state = nullptr;
    EventQueue m_controllerEvents;
    CVisualKeyProvider m_visualKeyProvider;
    DlgBase* m_dlgs[kDlgs] = {};
    // Written on the UI thread, cleared on the game thread.
    std::atomic<bool> m_moveQueued[kCursors];
};
