#pragma once
// The overlay's chat panel (slot 2, "DlgChatControl"): the chat history as a rich-text list,
// the channels the player may write to with their tool bar, list and mute switches, the three
// message filters, the quick phrases, the input line the chat bar edits, the horn banner, and
// the panel's place above the keyboard. Its jobs live in files of their own: life cycle and
// touches (DlgChatControl.cpp), channels and filters (ChatChannelFilter.cpp), the channel list
// and quick phrases (ChatChannelCtrl.cpp), the composition of a line (ChatMessageHandler.cpp)
// and the layout (ChatLayout.cpp). Game thread only.
#include "Game/data/WorldRows.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/ui/ChatTypes.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/LockerToolBar.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class HyperlinkImpl;

// Set when a prize line names the current user (the lottery reads and clears it).
extern bool s_getCoolLotto;
// Text colours of the composed lines (RGBA bytes).
extern const eng::video::SColor g_msgColor[8];
// The channels' icons as image tags (0x12 ... 0x13), empty where a channel has none.
extern const char* const g_channelIcon[CHAT_CHANNEL_COUNT];
// The channels' name texts (UI string ids).
extern const int g_channel_type_id[CHAT_CHANNEL_COUNT];
// The shop article of horns.
extern int g_speaker_store_id;
// The most celebration effects the panel plays at once.
extern const int max_chat_eff_num;

class LanguageFilterListener {
public:
    virtual ~LanguageFilterListener() = default;
    virtual void OnLanguageFilterChanged() = 0;
};

class DlgChatControl : public DlgBase, public LockerToolBarListener, public LanguageFilterListener {
public:
    // One message filter tab.
    struct _st_msg_filter {
        BaseMenu* menu = nullptr;
        fplayer::character* tab = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* label = nullptr;
        fplayer::character* iconHorn = nullptr;
        fplayer::character* iconGuild = nullptr;
        fplayer::character* iconWorld = nullptr;
        void init(BaseMenu* owner);
    };
    // One row of the channel list.
    struct _st_channel_info_res {
        fplayer::character* row = nullptr;
        fplayer::character* btnChat = nullptr;
        fplayer::character* btnSwitch = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* on = nullptr;
        fplayer::character* off = nullptr;
        fplayer::character* icon = nullptr;
        int channel = 0;
        bool bOn = true;
        void init();
    };
    // One quick-phrase slot.
    struct _st_chat_quick_msg {
        fplayer::character* slot = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* text = nullptr;
        std::string phrase;
    };

    // One emoticon of the table: its row, its place in the table, "[name]" and its code.
    struct _st_expression_info {
        std::shared_ptr<const ChatExpression> row;
        int index = 0;
        std::string name;
        std::string code;
        static bool indexSmaller2(const _st_expression_info& a, const _st_expression_info& b)
        {
            return a.index < b.index;
        }
    };
    // One cell of the palette and one column of three cells.
    struct _st_res_expression {
        fplayer::character* cell = nullptr;
        fplayer::character* display = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* text = nullptr;
    };
    struct _st_res_expressionItem {
        std::vector<_st_res_expression> cells;
        fplayer::character* column = nullptr;
        void init(fplayer::character* columnClip);
    };
    struct _st_emoticon_tab {
        fplayer::character* tab = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* text = nullptr;
    };

    static constexpr int kChannelRows = 6;
    static constexpr int kExpressionColumns = 9;
    static constexpr int kExpressionCells = 3;
    // Emoticon flags: free, and an effect for a whisper or for the channel (which has no target).
    static constexpr uint32_t kExpressionFree = 0x80;
    static constexpr uint32_t kExpressionEffects = 0x60;
    static constexpr uint32_t kExpressionWhisperEffect = 0x20;
    static constexpr uint32_t kExpressionPublicEffect = 0x40;
    // A priced emoticon costs its first price, else its second (money types 3 and 2).
    static uint32_t ExpressionPrice(const ChatExpression& row) { return row.price1 ? row.price1 : row.price2; }
    static int ExpressionMoneyType(const ChatExpression& row) { return row.price1 ? 3 : 2; }
    static std::string ExpressionIcon(const ChatExpression& row) { return "ui/icons/chat/" + row.icon; }
    // Display-callback ids: the history, the effects, then the palette's cells.
    static constexpr int kDisplayHistory = 1;
    static constexpr int kDisplayEffects = 10;
    static constexpr int kDisplayFirstCell = 11;
    static constexpr int kQuickMsgSlots = 8;
    static constexpr int kMaxParsePasses = 8;

    DlgChatControl(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgChatControl() override;

    // DlgBase
    bool Init() override;
    void Release() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void OnResize() override;
    bool BackToLastDlg() override;
    void _InitText() override;
    void DoShowEffectFinish(bool shown, void* p) override;
    void DoShowEffectUpdate(bool shown, void* p) override;

    // LockerToolBarListener, LanguageFilterListener
    void OnCloseLockerToolBar(const fplayer::character* bar, void* data) override;
    void OnOpenLockerToolBar(const fplayer::character* bar, void* data) override;
    void OnClickLockerToolBar(const fplayer::character* bar, void* item, fplayer::character* extend) override;
    void OnMaskChanged() override;
    void OnLanguageFilterChanged() override {}

    // Composition of one line into the history.
    void OnMessageHandler(MsgInfo& info);

    // Channels and filters.
    static void HyperlinkCallbackStaticRegionTouch(void* panel);
    void DecideDefaultChannel();
    void _UpdateChannelName(int channel, const char* name);
    void SetMsgFilter(int filter);
    void SetMsgFilterChosenStatus(int filter);
    void RefreshChatChannelSuitedWithFilter(int filter);
    void RefreshGuildFilterBtnVisible();
    void SetUpdateGuildChannelValid(bool recheck) { m_bRecheckGuildChannel = recheck; }
    void UpdateGuildChannelValid();
    void RefreshNewestLine();

    // The channel list and quick phrases.
    void InitChatChannel();
    void SetChannelValid(int channel, bool valid);
    void SetChannelState(bool inGame);
    void SetChatChannel();
    void ShowChannelType();
    bool IsClickChannelBtn(const fplayer::character* ch);
    bool IsClickChannelState(const fplayer::character* ch);
    bool IsClickQuickMsg(const fplayer::character* ch);
    bool IsPressQuickMsg(const fplayer::character* ch);
    bool IsReleaseQuickMsg(const fplayer::character* ch);
    void UpdateChatChannel(int dt);
    bool IsChannelIgnored(int channel) const;
    void InitQucikMsg();
    void SetQuickMsg();
    void CallbackBuySpeaker(void* result);

    // Layout.
    void ShowKeyBoard(bool keyboard, bool showPanel);
    void OnKeyboardHeightChange(int height);
    void ResetChatControlDlgPos(float offset);
    void SetSwfInputText(const char* text);
    void RedrawHornBanner(const eng::video::SColor& colour);
    void _UpdateAD(int ms);

    // Links of the history: what a touch on a link of each kind does (link: a
    // HyperlinkImpl::tag_LinkItem, list: its HyperlinkImpl).
    static void HyperlinkCallback(void* link, void* list);

    // Celebration effects over the panel (flowers, announced celebrations). Virtual so the
    // session's tests can see what was asked.
    virtual void ShowChatEffect(const char* file, int soundId);
    void RenderSendFlowersEff();

    // The emoticon table and the palette's lists.
    void ParseExpressionInfo();
    void ClearExpressionInfo();
    void GetChannelExpression(int channel);
    void InitExpressionList();
    int SetExpressionItem(int slot, int item, int n);
    void ClearExpressionList() {}
    // Typed names to codes before sending, codes back to names when a line returns to the input.
    void ReplaceExpressionToCode(std::string& text) const;
    void ReplaceExpressionToName(std::string& text) const;
    // Deletes text[start, start + n) widened to whole emoticon names; true when it widened.
    bool DeleteStringRangeExpression(std::string& text, int start, int n) const;

    // The palette in place of the keyboard.
    void SetExpressionIconVisible(bool emoticonIcon, bool showPanel);
    void ShowExpression(bool show);
    void SendExpression();
    void CallbackUseChargeExp(void* result);
    const std::vector<_st_expression_info>& GetChannelExpressions() const { return m_channelExpressions; }
    // The hall keeps its own list.
    void SyncChatHistoryToHall() {}

    HyperlinkImpl* GetHyperlink() const { return m_pHyperlink.get(); }
    LockerToolBar* GetToolBar() const { return m_pToolBar.get(); }
    fplayer::character* GetInputLineClip() const { return m_pTxtInput; }
    int GetCurChannel() const { return m_curChannel; }

    fplayer::character* m_pBtnClose = nullptr;
    fplayer::character* m_pInputText = nullptr;
    fplayer::character* m_pInputCallback = nullptr;
    fplayer::character* m_pTxtInput = nullptr;
    fplayer::character* m_pInputMask = nullptr;
    fplayer::character* m_pTxtChat = nullptr;
    fplayer::character* m_pListMask = nullptr;
    fplayer::character* m_pBtnScroll = nullptr;
    fplayer::character* m_pBackground = nullptr;
    fplayer::character* m_pSpeakBG = nullptr;
    fplayer::character* m_pTxtSpeak = nullptr;
    fplayer::character* m_pBtnCloseText = nullptr;
    fplayer::character* m_pPanelCh = nullptr;
    fplayer::character* m_pPanelExp = nullptr;
    bool m_bTeamMode = true;
    std::unique_ptr<LockerToolBar> m_pToolBar;
    std::unique_ptr<HyperlinkImpl> m_pHyperlink;
    fplayer::character* m_pChatAnimation = nullptr;
    int m_curChannel = 0;
    int m_panelHeight = 0;
    fplayer::character* m_pBtnMyFriend = nullptr;
    fplayer::character* m_pBtnSend = nullptr;
    fplayer::character* m_pBtnHorn = nullptr;
    fplayer::character* m_pTxtHornCount = nullptr;
    fplayer::character* m_pTextAD = nullptr;
    fplayer::character* m_pHornGroup = nullptr;
    fplayer::character* m_pFriendOnline = nullptr;
    fplayer::character* m_pBtnChatTo = nullptr;
    fplayer::character* m_pTxtChatTo = nullptr;
    fplayer::character* m_pInputList = nullptr;
    int m_rollTextId = -1;
    std::string m_hornText;
    _UserId m_hornSenderId;
    std::string m_hornSenderName;
    float m_hornNameX = 0, m_hornMaskWidth = 0, m_hornStartX = 0, m_hornRightX = 0, m_hornTextWidth = 0, m_hornX = 0;
    fplayer::character* m_pChannelClip = nullptr;
    bool m_channelValid[CHAT_CHANNEL_COUNT] = {};
    bool m_channelShown[CHAT_CHANNEL_COUNT];
    std::vector<_st_channel_info_res> m_channelInfos;
    bool m_bInGame = false;
    int m_chosenChannel = 0;
    int m_defaultChannel = 0;
    fplayer::character* m_pQuickMsgGroup = nullptr;
    fplayer::character* m_pBtnFast = nullptr;
    std::vector<_st_chat_quick_msg> m_quickMsgs;
    int m_quickMsgAnimTarget = 0;
    float m_inputLineTop = 0;
    float m_inputListHeight = 0;
    fplayer::character* m_pFlowerCallback = nullptr;
    bool m_bEffectsActive = false;
    std::list<int> m_chatEffects;
    int m_hornCount = 0;
    _st_msg_filter m_filters[3];
    float m_worldHornOffset = 0;
    float m_rootY = 0, m_emoticonPanelY = 0;
    bool m_bRecheckGuildChannel = false;
    bool m_bKeyboardOffered = false;
    fplayer::character* m_pEmoticonPanel = nullptr;
    fplayer::character* m_pBgWater = nullptr;
    float m_background02X = 0;
    // The channel list's place: screen y above the keyboard, row height, rows filled.
    float m_channelListBottomY = 0;
    float m_channelRowHeight = 0;
    int m_channelRowCount = 0;
    int m_quickMsgMode = -1;
    // The palette: every listed emoticon, those of the channel and tab shown, its columns.
    std::vector<_st_expression_info> m_expressionInfos;
    std::vector<_st_expression_info> m_channelExpressions;
    Book<DlgChatControl> m_expressionBook;
    std::vector<_st_res_expressionItem> m_expressionColumns;
    _st_emoticon_tab m_emoticonTabs[2];
    fplayer::character* m_pSwitchEmoticonIcon = nullptr;
    fplayer::character* m_pSwitchKeyboardIcon = nullptr;
    fplayer::character* m_pBtnEmoticonScroll = nullptr;
    fplayer::character* m_pBtnDelete = nullptr;
    fplayer::character* m_pBtnDone = nullptr;
    int m_expressionTab = 0;
    int m_selectedExpression = -1;

private:
    void BindClips();
    void RegisterLayout();
    void FitWidths();
    void BindFilters();
    void _InitChannel();
    void _UpdateChannel();
    bool IsTeamModeId(int mode) const;
    void StartInputOn(int channel);
    void OnClickSend();
    void OnClickMyFriend();
    void OnClickHornBanner();
    void OnClickFast();
    bool OnClickFilter(const fplayer::character* ch);
    void BindExpressionPanel();
    bool OnClickExpressionPanel(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
    int TouchedExpression(const RoradeVO::Cursor& cursor);
    void UseExpression(int index);
    void RefreshExpressionTabs();
    void HidePlayerCard();
    void UpdateHornCount();
    void UpdateFriendsOnline();
    bool HasGuild() const;
    _st_channel_info_res* RowShowing(int channel);
};
