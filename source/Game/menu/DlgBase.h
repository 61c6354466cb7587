#pragma once
// The base of every menu screen ("dialog"): bound to one clip of its manager's movie, shown
// and hidden with that clip's visibility, it shares out the touches on its clip among its
// scroll area, lists, button group and sub-dialogs before the screen's own handlers, plays
// the click sounds, fits its clips to the screen and draws into its clips' rectangles.
#include "Game/menu/ButtonUnitGroup.h"
#include "Game/menu/NeighborOfCtl.h"
#include "eng/core/SColor.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class BaseMenu;
class BookBase;
class DlgShowEffect;
class ScrollBase;
class SpecialIndicator;
class TuitionMgr;
struct _UserId;
namespace fplayer {
struct render_state;
}

// A clip's anchor to a screen edge, numbered like a telephone keypad (0 none, 5 centre).
enum _ADJUST_CH_POS {
    ADJUST_NONE = 0,
    ADJUST_TOP_LEFT = 1,
    ADJUST_TOP = 2,
    ADJUST_TOP_RIGHT = 3,
    ADJUST_LEFT = 4,
    ADJUST_CENTER = 5,
    ADJUST_RIGHT = 6,
    ADJUST_BOTTOM_LEFT = 7,
    ADJUST_BOTTOM = 8,
    ADJUST_BOTTOM_RIGHT = 9
};

// A clip's place and size when its dialog bound it, in stage units.
struct DlgData {
    float x = 0, y = 0;
    float worldX = 0, worldY = 0;
    float width = 0, height = 0;
    fplayer::character* chr = nullptr;
    void SetData(fplayer::character* clip);
};

struct RejectionParam {
    enum RejectionType { CLOSE = 0, CLOSE_AND_RESTORE = 1 };
    RejectionType type;
    class DlgBase* dlg;
};

// Stretches a full-screen clip to 160 % of the screen, starting 30 % before its edge.
void ScaleSwfAndSetPos(fplayer::character* clip, bool fitWidth, bool fitHeight);

typedef void (*SwfDisplayCallback)(fplayer::render_state&, void*);

class DlgBase {
public:
    // The record a clip's display callback carries back to its dialog.
    struct DisplayCallbackParams {
        DisplayCallbackParams(int id_, BaseMenu* menu_) : id(id_), menu(menu_) {}
        virtual ~DisplayCallbackParams() {}
        // Used when id is -1.
        virtual void Render(fplayer::render_state&) {}
        virtual void Update(int) {}
        // The clip's screen rectangle to its dialog's displayCallback.
        void NormalRender(fplayer::render_state& rs);

        int id;
        BaseMenu* menu;
        char name[128] = {};
    };

    static constexpr int kCommonBtns = 3;
    static const char* const s_commonBtnName[kCommonBtns];
    static const _ADJUST_CH_POS s_commonBtnAdjustPos[kCommonBtns];
    static SpecialIndicator* s_pSpecialIndicator;

    DlgBase();
    DlgBase(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    DlgBase(const DlgBase&) = delete;
    DlgBase& operator=(const DlgBase&) = delete;

    virtual void ShowEffectFinish(bool show, void* p);
    virtual void ShowEffectUpdate(bool show, void* p);
    virtual ~DlgBase();
    virtual bool Init();
    virtual void Release();
    virtual bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                         const RoradeVO::Cursor& cursor);
    virtual void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour);
    virtual void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor);
    virtual void PlayWindowOpenClose(bool) {}
    virtual void PlayClickCloseSound(const fplayer::character* ch);
    virtual void PlayClickBackSound(const fplayer::character* ch);
    virtual void PlayClickNormalSound(const fplayer::character* ch);
    virtual void Update(int ms);
    virtual void Show(bool show);
    virtual void UpdateUI() {}
    virtual void UpdateText() { _InitText(); }
    virtual bool IsShow();
    virtual void FreeTexture() {}
    virtual fplayer::character* GetTipCharacter(int) { return nullptr; }
    virtual void RegisterDisplayCallback(SwfDisplayCallback) {}
    virtual void UpdateInteractive();
    virtual void OverInteractive();
    virtual void SetLastDlg(DlgBase* dlg) { m_pLastDlg = dlg; }
    virtual eng::video::SColor* GetDPCBAlphaClr();
    virtual DlgBase* FindSubDlg(const fplayer::character* ch);
    virtual void SetBtnBackAndCloseVisible();
    virtual bool OnClickCommonClose() { return BackToLastDlg(); }
    virtual bool OnClickCommonBack();
    virtual void OnResize() {}
    virtual bool BackToLastDlg();
    virtual void CheckKeyEvent() {}
    virtual void _InitText();
    virtual void DoShowEffectFinish(bool, void*) {}
    virtual void DoShowEffectUpdate(bool, void*) {}
    virtual void ShowIcon(const char* icon, bool, const char* fallback, int x, int y, int w, int h,
                          fplayer::character* clipTo, bool gray, eng::video::SColor* colour);
    virtual void ShowUserIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo,
                              bool grayWhenOffline, eng::video::SColor* colour);
    virtual void ShowUserGuildIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo);
    virtual fplayer::character* GetDlgCharacter() { return m_pDlgChr; }
    virtual void RegisterChNewPos(fplayer::character* clip, _ADJUST_CH_POS pos);
    // Puts back a clip that RegisterChNewPos moved to its anchor.
    void UnregisterChNewPos(fplayer::character* clip, _ADJUST_CH_POS pos);
    virtual void _AdjustCharacterWidthToFitScreen(fplayer::character* clip);
    virtual void InitGamepadInfo() {}

    // The menu state's entry points; true when the touch was taken.
    bool onPressedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    bool onReleasedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    bool onDraggedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    bool onClickedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    bool onButtonReleasedOutsideGeneral(char* path, const fplayer::character* ch, int controller,
                                        const RoradeVO::Cursor& cursor)
    {
        return onReleasedGeneral(path, ch, controller, cursor);
    }
    void UpdateGeneral(int ms);
    // Show or hide at once, without the show effect.
    void ShowNotEffect(bool show);

    // Dialogs this one closes when it opens; type CLOSE_AND_RESTORE shows them again when it
    // closes. Used up by the next show and hide.
    void RegisterRejection(DlgBase* other, RejectionParam::RejectionType type);
    void DoDlgRejection(bool opening);

    bool IsChildOf(const fplayer::character* ch) const;
    fplayer::character* FindChildCharacter(const char* path);
    void InitButtonChr(fplayer::character*& out, const char* name, fplayer::character* parent, bool visible,
                       _ADJUST_CH_POS pos);
    void InitTextChr(const char* name, fplayer::character* parent, const char* text, fplayer::character** out,
                     bool visible);
    static void InitCharacter(BaseMenu* menu, const char* name, fplayer::character* parent, fplayer::character** out,
                              bool visible);
    // Shows the button's "bgname_cn" or "bgname_en" child for the Chinese or English UI.
    static void ChangeButtonLanguage(fplayer::character* button);

    // Id-keyed clips of a screen.
    fplayer::character* add_Btn(int id, const char* name);
    fplayer::character* add_Txt(int id, const char* name);
    fplayer::character* get_Btn(int id) const;
    fplayer::character* get_Txt(int id) const;
    void setTxtContent(int id, const char* text);
    static void setChrVisible(fplayer::character* clip, bool visible);
    // Shows that frame, stopped.
    static void setAnimFrame(fplayer::character* clip, int frame);
    // True when id is registered with exactly this clip.
    bool isClicked_Btn(const fplayer::character* clip, int id) const;
    // The pressed look (frame 1) and the normal look (frame 0).
    static void onPressed_Btn(const fplayer::character* clip);
    static void onReleased_Btn(const fplayer::character* clip);

    // "1234567" becomes "1,234,567" when the UI language is 0; other text or languages unchanged.
    static std::string GetNumTxtWest(const char* digits);
    static std::string GetNumTxtWest(int n);
    // Replaces every occurrence of pattern; the search goes on after each inserted text, so a
    // replacement holding the pattern cannot loop.
    static std::string GetReplacedStr(const char* text, const char* pattern, const char* replacement);

    // Screen fitting and positions (stage units; a null clip gives 0 or does nothing).
    static float GetChrSwfX(fplayer::character* clip);
    static float GetChrSwfY(fplayer::character* clip);
    static float GetChrCenterSwfX(fplayer::character* clip);
    static float GetChrCenterSwfY(fplayer::character* clip);
    static int GetCharacterWorldPosX(fplayer::character* clip);
    static int GetCharacterWorldPosY(fplayer::character* clip);
    // Puts the clip's bottom edge on the screen pixel row screenY.
    static void SetScreenPosition_Y(fplayer::character* clip, float screenY);
    static void SetChrSwfPos(fplayer::character* clip, eng::core::vector2d<float> pos);
    static void SetChrScale(fplayer::character* clip, eng::core::vector2d<float> scale);
    static bool IsCursorOnChr(fplayer::character* clip, int controller, const RoradeVO::Cursor& cursor);
    // A clip's rectangle on the screen, in pixels, letterbox offset included (empty for null).
    static eng::core::rect<int> ClipScreenRect(fplayer::character* clip);

    // Decorations drawn inside the movie's drawing.
    void RegisterBgMask(SwfDisplayCallback callback, int id, BaseMenu* menu = nullptr,
                        fplayer::character* parent = nullptr);
    static void ShowBgMask();
    // Frees the mask texture (at exit).
    static void ReleaseBgMask();
    void RegisterDisplayCallbackGeneral(SwfDisplayCallback callback);
    void ShowUserVIP(const _UserId& user, fplayer::character* badge);

    // Game-controller controls.
    boost::shared_ptr<NeighborOfCtl> RegisterCtl(fplayer::character* ctl, fplayer::character* container);
    boost::shared_ptr<NeighborOfCtl> CreateCtlToSet(fplayer::character* ctl, fplayer::character* container,
                                                    boost::shared_ptr<NeighborOfCtl> parent, int left, int top,
                                                    int right, int bottom);
    void AddACtl(fplayer::character* ctl, fplayer::character* container);
    void RemoveCtlFromSet(boost::shared_ptr<NeighborOfCtl>& entry);
    void RemoveCtlFromSet(fplayer::character* ctl);
    void DelelteAllCtlAndOthers(bool settle, bool restore);
    void CompAllCtlRAuto(bool takeOver);

    BaseMenu* GetMenu() const { return m_pMenu; }
    DlgBase* GetLastDlg() const { return m_pLastDlg; }
    DlgBase* GetParentDlg() const { return m_pParentDlg; }
    const std::vector<DlgBase*>& GetSubDlgs() const { return m_subDlgs; }
    const std::string& GetClipName() const { return m_clipName; }
    const std::vector<boost::shared_ptr<NeighborOfCtl>>& GetCtls() const { return m_ctls; }
    const std::vector<boost::shared_ptr<NeighborOfCtl>>& GetSavedCtls() const { return m_savedCtls; }
    bool HasBackground() const { return m_bHasBackground; }
    fplayer::character* GetCommonBtn(int i) const { return i >= 0 && i < kCommonBtns ? m_commonBtns[i] : nullptr; }
    const DlgData& GetDlgData() const { return m_dlgData; }
    uint64_t GetInteractiveGuid() const { return m_interactiveGuid; }
    void SetInteractiveGuid(uint64_t guid) { m_interactiveGuid = guid; }
    // Takes ownership.
    void SetScroll(ScrollBase* scroll);
    void SetShowEffect(DlgShowEffect* effect);
    // Registers a list once.
    void AddBook(BookBase* book)
    {
        for (BookBase* known : m_books)
            if (known == book)
                return;
        m_books.push_back(book);
    }
    // Going back to the lobby's main menu from a screen the hall opened (or when forced)
    // resets the lobby's flow.
    void ResetTurnToMMDlgParam(bool force);
    void AddCloseWithMe(DlgBase* dlg) { m_closeWithMe.push_back(dlg); }
    ButtonUnitGroupEX& GetBtnGroup() { return m_btnGroup; }
    size_t GetDisplayCallbackCount() const { return m_displayCallbacks.size(); }

protected:
    enum TouchKind { TOUCH_PRESS, TOUCH_RELEASE, TOUCH_DRAG, TOUCH_CLICK };
    typedef bool (DlgBase::*General)(char*, const fplayer::character*, int, const RoradeVO::Cursor&);
    void ForwardToBooks(int kind, const fplayer::character* ch, const RoradeVO::Cursor& cursor);
    void ForwardToAreas(int kind, char* path, const fplayer::character* ch, int controller,
                        const RoradeVO::Cursor& cursor);
    // The first shown sub-dialog whose handler takes the touch.
    bool SubDlgTakes(General general, char* path, const fplayer::character* ch, int controller,
                     const RoradeVO::Cursor& cursor);
    // Pressed (1) or normal (0) frame for a registered button, unless it shows frame 2.
    void SetButtonFrame(const fplayer::character* ch, int frame);

    // Finds name under parent (the dialog's clip when null).
    fplayer::character* FindUnder(const char* name, fplayer::character* parent = nullptr);
    void SetText(fplayer::character* ch, const char* text);
    // An image file drawn whole into the rectangle (x, y, w, h), tinted by colour and clipped to
    // clipTo's screen rectangle when given.
    void DrawImage(const char* image, int x, int y, int w, int h, eng::video::SColor* colour,
                   fplayer::character* clipTo = nullptr);
    void BindClip(fplayer::character* clip);
    // Draws clip through callback under id, for menu (the dialog's own when null); the dialog owns
    // the parameters. Nothing without both.
    void AddDisplayCallback(SwfDisplayCallback callback, fplayer::character* clip, int id, BaseMenu* menu = nullptr);
    void RunTutorialHooksOnHide();
    // Nothing that lives on may reach a screen that is gone: see the destructor.
    void WithdrawFromOthers();
    // Drops every link to gone held here or in a sub-dialog.
    void Forget(const DlgBase* gone);
    // True when this dialog is one of the lobby screens whose tutorial its closing ends.
    bool RunLobbyTutorialHooks(TuitionMgr& tuition, int type);
    // The scroll button of a shown sub-dialog equal to ch.
    bool IsSubDlgScrollBtn(const fplayer::character* ch) const;
    bool EffectRunning() const;

    std::vector<DisplayCallbackParams*> m_displayCallbacks;
    std::vector<fplayer::character*> m_buttons;
    std::vector<fplayer::character*> m_texts;
    fplayer::character* m_commonBtns[kCommonBtns] = {};
    bool m_bAutoBackCloseVisible = true;
    bool m_bAutoControls = true;
    fplayer::character* m_pDlgChr = nullptr;
    std::string m_scrollBtnName = "btnscroll";
    fplayer::character* m_pScrollBtn = nullptr;
    std::string m_initChildName;
    fplayer::character* m_pInitChild = nullptr;
    std::string m_titleBgName = "bgtop";
    std::string m_titleTextName = "bgtop.text";
    fplayer::character* m_pTitleBg = nullptr;
    fplayer::character* m_pTitleText = nullptr;
    std::string m_title;
    DlgBase* m_pLastDlg = nullptr;
    ScrollBase* m_pScroll = nullptr;
    DlgShowEffect* m_pShowEffect = nullptr;
    std::vector<DlgBase*> m_subDlgs;
    DlgBase* m_pParentDlg = nullptr;
    BaseMenu* m_pMenu = nullptr;
    DlgData m_dlgData;
    std::string m_clipName;
    bool m_bNoEffect = false;
    std::list<DlgBase*> m_closeWithMe;
    std::list<RejectionParam> m_rejections;
    uint64_t m_interactiveGuid = 0;
    bool m_bResetOnShow = false;
    std::map<fplayer::character*, void*> m_scrollAreas;
    ButtonUnitGroupEX m_btnGroup;
    std::map<int, fplayer::character*> m_btns;
    std::map<int, fplayer::character*> m_txts;
    std::vector<boost::shared_ptr<NeighborOfCtl>> m_ctls;
    std::vector<boost::shared_ptr<NeighborOfCtl>> m_savedCtls;
    bool m_bHasBackground = false;
    std::vector<BookBase*> m_books;
};
