#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/tag_loader.h"

struct FT_FaceRec_;

namespace fplayer {
class as_value;
class player;
class player_context;
class root;
} // namespace fplayer

// The game's menus use the player through this facade: one per menu movie. It loads,
// advances and draws the movie, finds characters by dotted name, sets texts and frames,
// calls script methods, and turns touches into focus and button events.
class RoradeVO {
public:
    static constexpr int CONTROLLER_COUNT = 4;

    struct InitializationParameters {
        void* m_videoDriver = nullptr;
        fplayer::texture_loader_callback m_textureLoader = nullptr;
        fplayer::icon_loader_callback m_iconLoader = nullptr;
        void* m_unused = nullptr;
        fplayer::font_loader_callback m_fontLoader = nullptr;
        int m_glyphTextureWidth = 512;
        int m_glyphTextureHeight = 512;
        int m_bitmapCacheWidth = 64;
        int m_bitmapCacheHeight = 64;
        bool m_glyphFlag = false;
        float m_glyphScale = 1.0f;
        float m_textScale = 1.0f;
        bool m_deviceFont = false;
        FT_FaceRec_* m_face = nullptr;
        const char* m_uniqueFontName = nullptr;
    };

    // One touch as the game reports it, in screen pixels.
    struct Cursor {
        float x = 0, y = 0, z = 0;
        int state = 0; // non-zero while down
        int controller = 0;
    };

    struct Controller {
        float x = 0, y = 0, z = 0;
        int state = 0;
        fplayer::smart_ptr<fplayer::character> m_focus;
        fplayer::smart_ptr<fplayer::character> m_hover;
        fplayer::smart_ptr<fplayer::character> m_pressed;
        bool m_enabled = true;
        void Reset();
    };

    enum EventType {
        EVENT_FOCUS_IN = 0,
        EVENT_FOCUS_OUT = 1,
        EVENT_CLICKED = 2,
        EVENT_UNUSED = 3,
        EVENT_PRESS = 4,
        EVENT_MOVE = 5,
        EVENT_RELEASE = 6,
        EVENT_RELEASE_OUTSIDE = 7,
        EVENT_ROLL_OVER = 8,
        EVENT_ROLL_OUT = 9,
        EVENT_DRAG_OVER = 10,
        EVENT_DRAG_OUT = 11,
        EVENT_TYPE_COUNT
    };

    struct Event {
        static constexpr int PATH_SIZE = 259;
        fplayer::character* m_target = nullptr;
        const char* m_name = "";
        int m_type = 0;
        float m_x = 0, m_y = 0; // the cursor in the target's own twips
        int m_reserved0 = 0;
        int m_cursorState = 0;
        int m_reserved1 = 0;
        int m_controller = 0;
        bool m_consumed = false;
        char m_path[PATH_SIZE] = {};

        // The target's dotted path from its outermost named ancestor, cut to fit the buffer.
        const char* GetCharacterPath();
    };

    // Receives the button events and fscommands of a movie.
    class EventHandler {
    public:
        virtual ~EventHandler() {}
        virtual void OnEvent(Event& event) = 0;
        virtual void OnFSCommand(const char* command, const char* argument) = 0;
        virtual bool CanHandleEvent(Event& event) = 0;
    };

    RoradeVO();
    virtual ~RoradeVO();
    RoradeVO(const RoradeVO&) = delete;
    RoradeVO& operator=(const RoradeVO&) = delete;

    static void Initialize(const InitializationParameters& parameters);
    static void Finalize();
    static fplayer::player_context* CreateContext(const InitializationParameters& parameters);
    static fplayer::player_context* GetDefaultContext();

    // False (and no root) when the movie cannot be read.
    virtual bool Load(const char* path, fplayer::player_context* context);
    virtual void Unload();
    virtual void Update(int milliseconds, bool full);
    virtual void UpdateCursor(const Cursor& cursor, int controller);

    void Render();
    fplayer::root* GetRoot() const { return m_root.get_ptr(); }
    fplayer::player* GetPlayer() const { return m_player.get_ptr(); }
    fplayer::character* GetTopCharacter() const { return m_top; }
    void SetTopCharacter(fplayer::character* top) { m_top = top; }
    fplayer::character* GetRootMovie() const;
    const fplayer::ut_string& GetFileName() const { return m_fileName; }
    void SetEventHandler(EventHandler* handler) { m_eventHandler = handler; }
    EventHandler* GetEventHandler() const { return m_eventHandler; }

    fplayer::character* Find(const char* path);
    static fplayer::character* Find(const char* path, fplayer::character* from);
    // Told of every path a Find does not find (with the clip it looked below), so that a run can
    // list the clips its screens ask for and its movies lack.
    using MissReporter = void (*)(const char* path, fplayer::character* from);
    static void SetMissReporter(MissReporter reporter);

    // Input and focus.
    void SetFocus(fplayer::character* ch, int controller);
    fplayer::character* GetFocus(int controller) const { return m_controllers[controller].m_focus.get_ptr(); }
    Controller& GetController(int controller) { return m_controllers[controller]; }
    void SendEvent(Event& event);
    void ResetControllers();
    // Set by any cursor update that finds a character other than the joystick button "btnstick";
    // the game reads and clears it.
    static bool _move_on_UI;

    // Character operations; null and wrong-kind characters give null or false.
    static fplayer::array<fplayer::character*>& FindCharacters(fplayer::character* ch, const char* pattern, int options);
    static void CollectCharacters(fplayer::character* ch, const char* pattern, int options);
    static bool GotoFrame(fplayer::character* ch, const char* label, bool play, const char* nextLabel);
    static bool GotoFrame(fplayer::character* ch, int frame, bool play, int targetFrame);
    bool GotoFrame(const char* path, int frame, bool play, int targetFrame);
    static bool PlayAnim(fplayer::character* ch, const char* label, int number, const char* nextLabel);
    static bool IsAnimOver(fplayer::character* ch);
    static void SetText(fplayer::character* ch, const char* text, bool html);
    static const char* GetText(fplayer::character* ch);
    static bool RegisterDisplayCallback(fplayer::character* ch, fplayer::display_callback callback, void* user);
    static bool InvokeASCallback(fplayer::character* ch, const char* method, const fplayer::as_value* arguments,
                                 int count);

    static void fscommand_callback_handler(fplayer::character* movie, const char* command, const char* argument);
    static void log_callback(bool error, const char* message);

    enum CollectOption { COLLECT_VISIBLE = 1, COLLECT_ENABLED = 2, COLLECT_NAMED = 4 };

    // The name search's work list (all levels, each the range the previous one added) and the
    // result list of FindCharacters: process-wide, reused by every call.
    struct SearchEntry {
        fplayer::character* m_character;
        const char* m_rest; // the part of the path the character's subtree must match
    };
    static fplayer::character* Search(const char* path, fplayer::character* from);
    static MissReporter s_missReporter;
    static fplayer::array<SearchEntry> m_depthSearchData;
    static fplayer::array<fplayer::character*> m_characterIterator;

protected:
    // Sends an event of the given type to an interactive character, asking the handler first.
    bool SendAskedEvent(fplayer::character* target, int type, int controller);
    void MakeEvent(Event* event, fplayer::character* target, int type, int controller) const;

    fplayer::smart_ptr<fplayer::player> m_player;
    fplayer::smart_ptr<fplayer::root> m_root;
    fplayer::character* m_top = nullptr;
    fplayer::ut_string m_fileName;
    Controller m_controllers[CONTROLLER_COUNT];
    EventHandler* m_eventHandler = nullptr;
    fplayer::point m_cursorTwips; // the last cursor in movie twips, for the event positions
};

// The menus' button rule: a name containing "btn" makes a character interactive.
bool sprite_can_handle_mouse_event_callback(fplayer::character* ch);
