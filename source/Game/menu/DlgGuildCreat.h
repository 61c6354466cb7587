#pragma once
// Guild creation: an entrance panel (join a guild or found one) and the founding form where the
// player types a name. Founding needs the guild stone; without it the dialog offers to buy it
// and, once the purchase made it owned, sends the creation by itself.
#include "Game/menu/DlgBase.h"

#include <string>

class CCustomEditBox;
class MenuBar;
struct Store;

// The store row of the guild stone, and the widest guild name (Latin characters count 1,
// all others 2).
extern int g_guildStoneId;
extern int g_guildNameMaxLength;

class DlgGuildCreat : public DlgBase {
public:
    static constexpr int kCreateWait = 39169;

    struct _dlg_choose_guildtar {
        void init(BaseMenu* menu);
        void initText();

        fplayer::character* panel = nullptr;
        fplayer::character* intro = nullptr;
        fplayer::character* joinText = nullptr;
        fplayer::character* joinBtn = nullptr;
        fplayer::character* joinAnim = nullptr;
        fplayer::character* joinBtnText = nullptr;
        fplayer::character* foundText = nullptr;
        fplayer::character* foundBtn = nullptr;
        fplayer::character* foundAnim = nullptr;
        fplayer::character* foundBtnText = nullptr;
        BaseMenu* menu = nullptr;
    };

    struct _dlg_creatguild {
        ~_dlg_creatguild();
        void init(BaseMenu* menu, DlgBase* owner);
        void initText();
        void update();
        void commit();
        // Takes in a name being typed, closes its field and hides the form.
        void close();
        void onClicked(const fplayer::character* ch, fplayer::character* entrance, DlgGuildCreat* owner);
        // The founding check of the typed name; true when it passed.
        bool checkName();
        void sendCreatGuild();

        fplayer::character* form = nullptr;
        fplayer::character* benefits = nullptr;
        fplayer::character* closeBtn = nullptr;
        fplayer::character* chatIcon = nullptr;
        fplayer::character* nameText = nullptr;
        fplayer::character* establishBtn = nullptr;
        fplayer::character* establishAnim = nullptr;
        fplayer::character* establishText = nullptr;
        fplayer::character* hint = nullptr;
        BaseMenu* menu = nullptr;
        DlgBase* owner = nullptr;
        CCustomEditBox* editBox = nullptr;
        std::string name;
    };

    DlgGuildCreat(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgGuildCreat() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return DlgBase::onDragged(path, ch, controller, cursor);
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonClose() override;
    bool BackToLastDlg() override;
    void _InitText() override;

    // Whether the next showing opens on the entrance panel.
    void SetShow(bool showEntrance) { m_showEntrance = showEntrance; }
    void CallBackBuyGuildStone(void* result);
    // The stone purchase was refused or its wait ended: no creation follows.
    void CancelStoneWait() { m_waitingForStone = false; }

    // Strips blanks from both ends and inner line feeds; the display width of the rest.
    static int TrimGuildName(std::string& name);
    static const Store* GuildStone();
    static int GuildStonePrice(const Store& stone);
    static std::string GuildStoneName(const Store& stone);

    bool IsWaitingForStone() const { return m_waitingForStone; }
    bool IsShowEntrance() const { return m_showEntrance; }
    _dlg_choose_guildtar& GetEntrance() { return m_entrance; }
    _dlg_creatguild& GetForm() { return m_form; }

private:
    bool InputRefused();

    MenuBar* m_pMenuBar = nullptr;
    _dlg_choose_guildtar m_entrance;
    _dlg_creatguild m_form;
    bool m_waitingForStone = false;
    bool m_showEntrance = false;
};
