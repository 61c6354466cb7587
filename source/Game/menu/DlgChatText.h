#pragma once
// The overlay's chat input bar (slot 1, "DlgChatText"): it holds the text being typed, drives
// the native edit box over the chat panel's input line and sends finished lines on the chosen
// channel; it cleans every incoming line before the panel composes it; and it draws the newest
// line, the horn ticker and the chat buttons. Game thread only; the native field's reads and
// writes go to the UI thread through the edit box.
#include "Game/ui/ChatTypes.h"
#include "Game/menu/DlgBase.h"

#include <memory>
#include <string>

class CCustomEditBox;

// The horn ticker's speed (movie units a second) and its pause at each end (ms).
extern float HORN_AD_MOVE_SPEED;
extern int HORN_TOO_LONG_TIME_DELAY;

// One ticker step: a text wider than its window waits, scrolls until its end shows, waits and
// jumps back.
void UpdateADPos(int elapsedMs, int startX, int rightX, int textWidth, int& waitMs, int& x);

// Outside a match always; in a match while the HUD's menu buttons show.
bool ChatHudButtonsShown();

class DlgChatText : public DlgBase {
public:
    static constexpr size_t kMaxText = 4096;

    DlgChatText(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgChatText() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override { return true; }
    bool OnClickCommonBack() override;

    void BeginInput(int type, const _UserId& target, const char* name, int channel);
    void SendChatMsgToServer(const char* text);
    void SendChatMsg(bool fromNativeField);
    void EndInput(bool send);
    void ActiveEditInput(bool on);
    bool IsEditInputActive() const;
    void HandleEditSpeakReturn();
    // The native field's text becomes the input text (the keyboard is going down).
    void TakeNativeText();
    // While the native field is edited its text shows in the panel's input line.
    void ShowTypedText();
    void OnKeyboardHeightChange(int height);
    void AddExpressionToChatMsg(const char* code);
    void SetLastMsg(const char* text, bool set);
    void SetNewMsgText(const char* text);
    void ShowHornTxt(const std::string& text, const _UserId& sender, const std::string& name);
    void ReceiveMsg(MsgInfo& msg);
    void InitUnlockFuncData();
    // Whether the bar's own clip shows (IsShow always answers true).
    bool IsRootShown() const { return m_pRootClip && m_pRootClip->m_visible; }

    const std::string& GetInputText() const { return m_inputText; }
    void SetInputText(const std::string& text) { m_inputText = text; }
    int GetChannel() const { return m_channel; }
    const _UserId& GetTargetId() const { return m_targetId; }
    const std::string& GetTargetName() const { return m_targetName; }
    const std::string& GetLastMsg() const { return m_lastMsg; }
    const std::string& GetHornText() const { return m_hornText; }
    int GetHornX() const { return m_hornX; }
    CCustomEditBox* GetEditBox() const { return m_pEditBox.get(); }
    int GetMode() const { return m_mode; }

    // The cleaned text of an incoming line (exposed for its tests).
    static std::string CleanReceivedText(const std::string& text);

private:
    void PlaceEditBox(bool create);
    void UpdateHorn(int ms);
    void OpenChatPanel();

    fplayer::character* m_pInputLineClip = nullptr;
    fplayer::character* m_pChatPanelClip = nullptr;
    fplayer::character* m_pRootClip = nullptr;
    fplayer::character* m_pHornGroup = nullptr;
    fplayer::character* m_pHornText = nullptr;
    fplayer::character* m_pHornName = nullptr;
    fplayer::character* m_pChatIconClip = nullptr;
    std::unique_ptr<CCustomEditBox> m_pEditBox;
    int m_msgType = 0;
    std::string m_targetName;
    std::string m_inputText;
    int m_channel = 0;
    int m_lastChannel = 0;
    _UserId m_targetId;
    std::string m_lastMsg;
    bool m_bEditActive = false;
    bool m_bShownAtBegin = false;
    int m_mode = 1;
    fplayer::character* m_pGroupLine = nullptr;
    fplayer::character* m_pBtnArrow = nullptr;
    fplayer::character* m_pTextChatLine = nullptr;
    fplayer::character* m_pBtnArrowClose = nullptr;
    std::string m_hornText;
    int m_hornNameX = 0;
    int m_hornMaskWidth = 0;
    int m_hornStartX = 0;
    int m_hornRightX = 0;
    int m_hornTextWidth = 0;
    int m_hornX = 0;
    int m_hornWaitMs = 0;
    fplayer::character* m_pBtnChatIcon = nullptr;
    fplayer::character* m_pArrowHide = nullptr;
    fplayer::character* m_pBtnChat = nullptr;
};
