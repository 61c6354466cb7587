/*
 * Holds the marriage panel's clips, list slots and pending choices, and declares the steps that
 * turn touches into requests. A click is offered to the proposal and flirt lists first, then to
 * the page buttons, then to the form buttons. InitPopupMateManage fills a form and stores the
 * ring, the other user and the buy flag; for a ring form it has to run before BuyRing or
 * SendProposal, which read those fields later. When the ring must be bought first, the request
 * waits until FinishBuyRing gets the purchase result. The flags in CMarriageMgr's m_state decide
 * which form and which drawings apply.
 */
#pragma once
// The friend screen's marriage panel: the single page (search, own proposal, proposals received),
// the married page (partner, level, skill, flirts), the proposal list, the flirt popup and the
// request forms. It draws from CMarriageMgr and turns every action into one game packet.
#include "Game/data/SpellRows.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/Marry/FlirtItemSlot.h"
#include "Game/menu/Marry/PlayerItemSlot.h"
#include "Game/menu/ModelInfo.h"
#include "base/proto/UserId.h"

#include <memory>
#include <string>
#include <vector>

class CCustomEditSwfBox;
class DlgMarrySelRing;
struct MarriageRequest;
struct Store;

class DlgMarry : public DlgBase {
public:
    // These counts size both a name table and the matching member array, so a new enumerator below
    // needs a higher count and a table entry at the same position.
    static constexpr int kGroups = 2;
    static constexpr int kPopups = 2;
    static constexpr int kSubGroups = 8;
    static constexpr int kButtons = 12;
    static constexpr int kBtns = 6;
    // The texts have no enum. The forms use literal indexes: 23 for the title, 24 and 25 for the
    // confirm side, 26 to 28 for the write side. Index 28 is the message and the last valid one.
    static constexpr int kTexts = 29;
    static constexpr int kSkillRows = 4;
    // The drawing ids depend on this being 3: RegisterDisplayCallback hands out k and 3 + k, and
    // displayCallback gets the slot back with id % 3.
    static constexpr int kProposalSlots = 3;
    static constexpr int kFlirtSlots = 8;
    static constexpr int kFlirtIcons = 3;
    static constexpr int kMessageWidth = 108;

    // Clip-name tables, paths under the panel's clip.
    static const char* const s_marryGroupStr[kGroups];
    static const char* const s_marryGroupPopupStr[kPopups];
    static const char* const s_marryGroupSubStr[kSubGroups];
    static const char* const s_flirtLogIconChar[kFlirtIcons];
    static const char* const s_marryButtonStr[kButtons];
    static const char* const s_marryBtnStr[kBtns];
    static const char* const s_marryTextStr[kTexts];
    static const char* const s_marryMateSkillItemStr[4];
    static const char* const s_marryMateSkillGroupStr[kSkillRows];

    // Indexes into the tables above.
    enum Group { GROUP_SINGLE = 0, GROUP_MARRIED = 1 };
    enum Popup { POPUP_FLIRT = 0, POPUP_FORM = 1 };
    enum Sub { SUB_SEARCH, SUB_TIME, SUB_PLAYER, SUB_NO, SUB_CONFIRM, SUB_WRITE, SUB_ME, SUB_PARTNER };
    // CONFIRM_1 and CONFIRM_2 belong to the forms that answer something, WRITE_1 and WRITE_2 to
    // the forms that carry a written message. InitPopupMateManage shows one pair and hides the
    // other.
    enum Button {
        BTN_CANCEL,
        BTN_SINGLE_CHAT,
        BTN_MARRIED_CHAT,
        BTN_FLIRT,
        BTN_MANAGE,
        BTN_HELP,
        BTN_FLIRT_CLOSE,
        BTN_CONFIRM_1,
        BTN_CONFIRM_2,
        BTN_WRITE_1,
        BTN_WRITE_2,
        BTN_FORM_CLOSE
    };
    enum Btn { BTN_PROPOSALS, BTN_SEARCH, BTN_SCROLL, BTN_KNOB, BTN_EDIT, BTN_PARTNER };

    DlgMarry(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgMarry() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A touch lifted outside its button still has to end the press that the book and the slots
    // were told about, so it takes the same path as a normal release.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override { return BackToLastDlg(); }
    bool BackToLastDlg() override;
    void _InitText() override;

    void SyncUIwithMarriageInfoChanged();
    void UpdateDlgText();

    // Forms and the ring purchase.
    void InitPopupMateManage(Store* ring, bool buy, const _UserId* target, int ringType);
    void ShowMarriageRingShop(bool show, const _UserId* target);
    // Does nothing unless m_bBuyingRing is set, so results of other purchases may be passed in as
    // well.
    void FinishBuyRing(int result);

    // The proposal list.
    void InitItemSlots();
    void InitPlayerBeProposedBook();
    void FillPlayerBeProposedWithNewData();
    int FillPlayerBeProposedSlot(int slot, int index, int rows);
    void ClearPlayerBeProposedSlots();
    void AcceptBeProposedRequest(const MarriageRequest* request);

    // The flirt list.
    void InitFlirtItemBook();
    void FillFlirtItemWithNewData();
    int FillFlirtItemSlot(int slot, int index, int rows);
    void ClearFlirtItemSlots();

    // A message box on the common menu's shared box.
    static void ShowMsg(const std::string& text);

    // The accessors from here to Text do not check the index, and their entries start as null, so
    // callers keep to the enums and counts above and test the result.
    fplayer::character* Group(int i) const { return m_groups[i]; }
    fplayer::character* Popup(int i) const { return m_popups[i]; }
    fplayer::character* Sub(int i) const { return m_subs[i]; }
    fplayer::character* Button(int i) const { return m_buttons12[i]; }
    fplayer::character* Btn(int i) const { return m_btns[i]; }
    fplayer::character* Text(int i) const { return m_textClips[i]; }
    fplayer::character* PlayerGroup() const { return m_pPlayerGroup; }
    DlgMarrySelRing* GetSelRing() const { return m_pSelRing; }
    CCustomEditSwfBox* GetEditBox() const { return m_pEditBox.get(); }
    const std::vector<PlayerItemSlot>& ProposalSlots() const { return m_proposalSlots; }
    const std::vector<FlirtItemSlot>& FlirtSlots() const { return m_flirtSlots; }
    Book<DlgMarry>& ProposalBook() { return m_proposalBook; }
    const std::string& Message() const { return m_message; }
    bool IsBuyingRing() const { return m_bBuyingRing; }
    // The editor's text becomes the message; its native field goes (the form or the panel hides).
    void CloseEditor();
    // A new login after a lost connection: the purchase's answer will never come.
    void CancelRingPurchase() { m_bBuyingRing = false; }
    // Level line: progress, span and percent of a record's goodwill at its level.
    struct LevelLine {
        int progress = 0, span = 0, percent = 0;
        bool last = true;
    };
    static LevelLine ComputeLevelLine(int level, int goodwill);

private:
    struct SkillRow {
        fplayer::character* items[4] = {};
        int now = 0, next = 0;
    };
    void FindClips();
    void WriteMarriedText(std::vector<std::string>& texts, std::vector<bool>& write);
    void WriteSingleText(std::vector<std::string>& texts, std::vector<bool>& write);
    void WriteSkillRows(int level, bool last);
    void WriteFlirtHistory(std::vector<std::string>& texts);
    bool ClickPageButton(const fplayer::character* ch);
    bool ClickFormButton(const fplayer::character* ch);
    void BuyRing();
    void SendAccept();
    void SendProposal();
    void OpenEditor();
    void CloseEditorIfDone();
    bool RouteProposalList(int kind, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    // The marriage skill's icon (nothing for a skill without one).
    void DrawSkillIcon(const eng::core::rect<int>& dest);
    bool RouteFlirtSlots(int kind, int controller, const RoradeVO::Cursor& cursor);
    void ShowForm(bool show);
    void ShowRingShopAgain();
    _UserId PartnerId() const;
    std::string TargetName(const _UserId& id) const;
    void SetButtonText(fplayer::character* button, const char* text);

    fplayer::character* m_groups[kGroups] = {};
    fplayer::character* m_pPlayerGroup = nullptr;
    fplayer::character* m_popups[kPopups] = {};
    fplayer::character* m_subs[kSubGroups] = {};
    fplayer::character* m_buttons12[kButtons] = {};
    fplayer::character* m_btns[kBtns] = {};
    fplayer::character* m_textClips[kTexts] = {};
    fplayer::character* m_pAnim = nullptr;
    fplayer::character* m_pLine = nullptr;
    SkillRow m_skillRows[kSkillRows];
    fplayer::character* m_skillGroups[kSkillRows] = {};
    // One model serves both pages: drawing id 101 uses it for the player's own proposal and id 202
    // for the married page.
    ModelInfo m_ringModel;
    std::string m_targetName;
    std::vector<PlayerItemSlot> m_proposalSlots;
    Book<DlgMarry> m_proposalBook;
    // Identifies the proposal being answered, together with the user id and name below. SendAccept
    // may read them only after the purchase result arrives, so they must not change in between.
    unsigned m_acceptReqId = 0;
    _UserId m_acceptUserId;
    std::string m_acceptUserName;
    std::string m_mateName;
    SpellPrototype m_skillProto{};
    std::vector<FlirtItemSlot> m_flirtSlots;
    Book<DlgMarry> m_flirtBook;
    fplayer::character* m_flirtIcons[2][kFlirtIcons] = {};
    std::unique_ptr<CCustomEditSwfBox> m_pEditBox;
    // Text sent with a proposal or a divorce request. InitPopupMateManage puts a default here and
    // CloseEditor replaces it with what the player typed.
    std::string m_message;
    DlgMarrySelRing* m_pSelRing = nullptr;
    int m_ringType = 0;
    // Points at the caller's row without owning it; the row has to stay alive until BuyRing has
    // read its id and price.
    Store* m_ringStore = nullptr;
    bool m_bBuyRing = true;
    // True from the moment BuyRing sends the order until FinishBuyRing or CancelRingPurchase. It
    // keeps a second click from buying a second ring.
    bool m_bBuyingRing = false;
    _UserId m_targetUserId;
    // Set by a click while the editor is open and cleared by CloseEditor.
    bool m_bEditorDone = false;
};
