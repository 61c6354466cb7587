// The guild home page's skills (unlocked by the guild's level) and the logo panel, where members
// with the right pick a logo of the portal's catalogue and buy it.
#include "Game/menu/DlgGuildHomepage.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/SpellRows.h"
#include "Game/data/StringRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

#include <string>

namespace {


constexpr int kSkillWindow = 7;
constexpr int kSkillPage = 4;
// First display id of the skill icons. Members take ids from 0 and messages from 16, so 2 *
// kMemberRows may not exceed 16 nor kMsgItems exceed 10, or displayCallback would draw the wrong
// kind.
constexpr int kSkillIds = 26;
constexpr int kLogoWindow = 5;
constexpr int kLogoPage = 3;
// The button id that the message box must hand back for the purchase to go ahead.
constexpr int kLogoAnswerConfirm = 10;
const char* const kSkillIconDir = "ui/icons/item/";

// Points into the game's own list, or is null while no game exists. The callers ask again on each
// use and do not keep the pointer.
const std::vector<Game::GuildSkill>* GuildSkills()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? &game->m_guildSkills : nullptr;
}

const SpellPrototype* GuildSpellRow(int id)
{
    CTableCache<SpellPrototype>* spells = DatabaseMgr::GetTable<SpellPrototype>(true, false, false);
    return spells ? spells->GetEntry(id) : nullptr;
}

// Reads the text in the current database language; the string starts out empty, so a lookup that
// writes nothing yields an empty text.
std::string GuildSpellText(uint32_t id)
{
    std::string text;
    CDbStringMgr<String_Spell>::GetUtf8String(int(id), text, DatabaseMgr::m_curLang.load(), false);
    return text;
}

// The money kind the price is shown in, and the kind the balance is checked against.
int LogoShownKind(int currency)
{
    return currency == 2 ? 2 : 3;
}

// The two numberings differ: currency 2 is shown as kind 2 but checked as type 0, and other values
// are shown as 3 and checked as 1. Passing one function's result where the other is expected would
// test the wrong balance.
int LogoMoneyType(int currency)
{
    return currency == 2 ? 0 : 1;
}

} // namespace

// ---- skills ----

void DlgGuildHomepage::_st_guild_skill_item::init(BaseMenu* m, fplayer::character* clip)
{
    menu = m;
    root = clip;
    // Without a clip the item keeps its null root; the list code still handles such a slot by
    // index.
    if (!clip)
        return;
    icon = guildui::Under("displaycallback", clip);
    lock = guildui::Under("bglock", clip);
    on = guildui::Under("bgon", clip);
    SetClipVisible(on, false);
    off = guildui::Under("bgoff", clip);
    name = guildui::Under("txtskillsname", clip);
    info = guildui::Under("txtskillsinfo", clip);
    unlock = guildui::Under("txtunlock", clip);
    guildui::Put(m, name, "");
    guildui::Put(m, info, "");
    guildui::Put(m, unlock, "");
}

void DlgGuildHomepage::_st_guild_skill::init(BaseMenu* m, fplayer::character* r)
{
    menu = m;
    root = r;
    group = guildui::Under("bgskillsgroup", r);
    touchArea = guildui::Under("btn", r);
    barBtn = guildui::Under("btnBar", r);
    mask = guildui::Under("mask", r);
    // Clip names count from 01 while slots count from 0. When the group clip is missing, the items
    // are looked up directly under the root.
    for (int i = 0; i < kSkillItems; ++i)
        items[i].init(m, guildui::Under(NumberedName("bgskills%02d", i + 1).c_str(), group ? group : r));
}

// Binds the skill list to a scrolling book that fills slots through the two callbacks. The panel's
// init must have run, since the item clips are passed on here. The skill count is taken now, and
// is 0 without a game.
void DlgGuildHomepage::InitGuildSkillsBook()
{
    const std::vector<Game::GuildSkill>* skills = GuildSkills();
    _st_guild_skill& panel = m_skillPanel;
    SetUpBook(m_skillBook, panel.group, panel.items[0].root, panel.items[1].root, guildui::Under("bgScrollbargroup", panel.root),
              1, kSkillItems, kSkillWindow, kSkillPage, skills ? int(skills->size()) : 0,
              &DlgGuildHomepage::SetGuildSkillsItem, &DlgGuildHomepage::ClearGuildSkillsItemList);
    AddBook(&m_skillBook);
}

// The book's callback for one slot: shows the skill at the index or hides a slot past the end of
// the list. It returns the following index in each case, even for a slot out of range, so the
// book's counting goes on.
int DlgGuildHomepage::SetGuildSkillsItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kSkillItems)
        return index + 1;
    const std::vector<Game::GuildSkill>* skills = GuildSkills();
    const bool shown = skills && index >= 0 && index < int(skills->size());
    SetClipVisible(m_skillPanel.items[slot].root, shown);
    if (shown)
        SetGuildSkillsInfo(slot, index);
    return index + 1;
}

void DlgGuildHomepage::ClearGuildSkillsItemList()
{
    for (_st_guild_skill_item& item : m_skillPanel.items)
        SetClipVisible(item.root, false);
}

// Fills one visible slot from the skill table, the spell row and the guild's level. The level
// comes from SetGuildInfoPageInfo, so slots filled before it are locked according to the older
// value.
void DlgGuildHomepage::SetGuildSkillsInfo(int slot, int index)
{
    const std::vector<Game::GuildSkill>* skills = GuildSkills();
    if (!skills || slot < 0 || slot >= kSkillItems || index < 0 || index >= int(skills->size()))
        return;
    const Game::GuildSkill& skill = (*skills)[size_t(index)];
    _st_guild_skill_item& item = m_skillPanel.items[slot];
    if (const SpellPrototype* spell = GuildSpellRow(skill.spellId)) {
        guildui::Put(m_pMenu, item.name, GuildSpellText(spell->c4_9[1]).c_str());
        guildui::Put(m_pMenu, item.info, GuildSpellText(spell->c4_9[3]).c_str());
    }
    // The unlock level itself is enough: a skill for level 5 is locked at guild level 4 and open
    // at 5.
    const bool locked = m_guildLevel < skill.unlockLevel;
    SetClipVisible(item.on, !locked);
    SetClipVisible(item.off, locked);
    SetClipVisible(item.lock, locked);
    // The filled text is a temporary that lives until this whole call has ended, so its pointer
    // stays valid for Put.
    guildui::Put(m_pMenu, item.unlock, locked ? FillText(MenuText(213), {skill.unlockLevel}, 256).c_str() : "");
}

// Turns a slot on screen into a skill index by adding the book's first item: slot 2 with the first
// item at 3 draws skill 5. Without a game, a spell row or an icon name nothing is drawn.
void DlgGuildHomepage::DrawSkillIcon(int x, int y, int w, int h, int item)
{
    const std::vector<Game::GuildSkill>* skills = GuildSkills();
    const int index = item + m_skillBook.m_firstItemIdx;
    if (!skills || index < 0 || index >= int(skills->size()))
        return;
    const SpellPrototype* spell = GuildSpellRow((*skills)[size_t(index)].spellId);
    if (!spell || spell->c3.empty())
        return;
    const std::string path = kSkillIconDir + spell->c3;
    ShowIcon(path.c_str(), true, "", x, y, w, h, m_skillPanel.mask, false, nullptr);
}

// ---- logos ----

void DlgGuildHomepage::_st_guild_logo_list::init(BaseMenu* m, fplayer::character* l)
{
    menu = m;
    line = l;
    // Emptied so that a second init does not append the same cells again.
    cells.clear();
    if (!l)
        return;
    for (int i = 1; i <= kLogoCells; ++i) {
        _st_logo_item cell;
        cell.menu = m;
        // The cell clip is also the one whose frame marks the choice: frame 0 is plain, frame 1
        // selected.
        cell.cell = cell.frameClip = guildui::Under(NumberedName("bgheraldry%02d", i).c_str(), l);
        if (!cell.cell)
            continue;
        StopClipOnFrame(cell.frameClip, 0);
        cell.btn = guildui::Under("btn", cell.cell);
        cell.icon = guildui::Under("displaycallback", cell.cell);
        cells.push_back(cell);
    }
}

// Rounds up so that a partly filled last line counts. With 5 cells to a line, 11 logos need 3
// lines.
int DlgGuildHomepage::LogoLineCount() const
{
    return (int(m_logos.size()) + kLogoCells - 1) / kLogoCells;
}

// Opens the panel with nothing chosen. The catalogue is requested just when the list is empty, so
// later openings reuse it until ClearGuildLogoData empties it.
void DlgGuildHomepage::ShowGuildLogoList()
{
    m_selectedLogo = -1;
    // Frame 2 holds while no logo is chosen; OnLogoClicked sets the button to frame 0 after a
    // valid pick.
    StopClipOnFrame(get_Btn(1), 2);
    SetClipVisible(m_logoPanel, true);
    if (m_logos.empty()) {
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
            portal->getGuildLogoList(m_logos, m_logoCurrency, m_logoPrice);
        // Built after the request because the price and its currency come with the catalogue.
        const std::string title = FillText(
            MenuText(1137), {GetMoneyTextOrAvatarName(LogoShownKind(m_logoCurrency), m_logoPrice).c_str()}, 255);
        setTxtContent(1, title.c_str());
    }
    for (_st_guild_logo_list& line : m_logoLines) {
        for (_st_guild_logo_list::_st_logo_item& cell : line.cells)
            StopClipOnFrame(cell.frameClip, 0);
        SetClipVisible(line.line, false);
    }
    InitGuildLogoList();
}

// The book scrolls by lines, not by single logos, so the count passed is LogoLineCount. A panel
// with fewer than two lines passes null for the missing ones.
void DlgGuildHomepage::InitGuildLogoList()
{
    fplayer::character* group = FindUnder("bgmembersgroup.bgchangeheraldry.bgheraldrygroup");
    fplayer::character* line0 = m_logoLines.size() > 0 ? m_logoLines[0].line : nullptr;
    fplayer::character* line1 = m_logoLines.size() > 1 ? m_logoLines[1].line : nullptr;
    SetUpBook(m_logoBook, group, line0, line1, FindUnder("bgmembersgroup.bgchangeheraldry.bgScrollbargroup"), 1,
              kLogoLines, kLogoWindow, kLogoPage, LogoLineCount(), &DlgGuildHomepage::SetGuildLogoItem,
              &DlgGuildHomepage::ClearGuildLogoList);
}

// Fills one line of cells and returns the next line number, also for a slot out of range. Cells
// after the last logo are hidden.
int DlgGuildHomepage::SetGuildLogoItem(int slot, int line, int)
{
    if (slot < 0 || slot >= int(m_logoLines.size()))
        return line + 1;
    _st_guild_logo_list& shown = m_logoLines[size_t(slot)];
    const int lines = LogoLineCount();
    SetClipVisible(shown.line, line >= 0 && line < lines);
    for (size_t c = 0; c < shown.cells.size(); ++c) {
        const int index = line * kLogoCells + int(c);
        const bool present = line >= 0 && index < int(m_logos.size());
        SetClipVisible(shown.cells[c].cell, present);
        // The mark is set from the logo's index, not from the cell, so it stays with the chosen
        // logo when the list scrolls.
        StopClipOnFrame(shown.cells[c].frameClip, present && index == m_selectedLogo ? 1 : 0);
    }
    return line + 1;
}

void DlgGuildHomepage::ClearGuildLogoList()
{
    for (_st_guild_logo_list& line : m_logoLines)
        SetClipVisible(line.line, false);
}

// Finds the visible cell under the cursor and makes its logo the choice. A click on an empty cell
// or on a logo without a picture leaves the earlier choice as it was.
void DlgGuildHomepage::OnLogoClicked(int controller, const RoradeVO::Cursor& cursor)
{
    IconMgr* icons = IconMgr::s_instance.get();
    for (size_t l = 0; l < m_logoLines.size(); ++l) {
        _st_guild_logo_list& line = m_logoLines[l];
        if (!line.line || !line.line->m_visible)
            continue;
        for (size_t c = 0; c < line.cells.size(); ++c) {
            _st_guild_logo_list::_st_logo_item& cell = line.cells[c];
            if (!cell.cell || !cell.cell->m_visible || !IsCursorOnChr(cell.btn, controller, cursor))
                continue;
            // The book's first item is a line number, so it is added to the line slot before
            // multiplying. With 5 cells to a line, cell 3 of slot 1 with the first line at 2 is
            // logo 18.
            const int index = int(c) + kLogoCells * (int(l) + m_logoBook.m_firstItemIdx);
            if (index < 0 || index >= int(m_logos.size()))
                return;
            // A logo whose picture has not arrived cannot be picked.
            if (!icons || !icons->GetRenderIcon(m_logos[size_t(index)].name.c_str()))
                return;
            m_selectedLogo = index;
            StopClipOnFrame(get_Btn(1), 0);
            // Goes over the cells of all lines so that the previous mark disappears, wherever it
            // was.
            for (_st_guild_logo_list& other : m_logoLines)
                for (_st_guild_logo_list::_st_logo_item& o : other.cells)
                    StopClipOnFrame(o.frameClip, &o == &cell ? 1 : 0);
            return;
        }
    }
}

// Just asks for confirmation, naming the price; the request itself is sent from
// CallbackModifiyGuildLogo. Without a valid choice or a message box nothing happens.
void DlgGuildHomepage::BuyLogo()
{
    if (m_selectedLogo < 0 || m_selectedLogo >= int(m_logos.size()))
        return;
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box)
        return;
    const std::string text = FillText(
        MenuText(1137), {GetMoneyTextOrAvatarName(LogoShownKind(m_logoCurrency), m_logoPrice).c_str()}, 255);
    box->ShowMsg(text.c_str(),
                 new CallbackFuncMember<DlgGuildHomepage>(&DlgGuildHomepage::CallbackModifiyGuildLogo, this), 30, 2, 1,
                 false, false, true, false, false, "", "", false, false);
}

// Receives the message box's answer as a pointer to the button id. Null or another button leaves
// the panel open and the choice in place.
void DlgGuildHomepage::CallbackModifiyGuildLogo(void* buttonId)
{
    if (!buttonId || *static_cast<int*>(buttonId) != kLogoAnswerConfirm)
        return;
    // Checked again because the list may have been emptied or the choice reset while the box was
    // open.
    if (m_selectedLogo < 0 || m_selectedLogo >= int(m_logos.size()))
        return;
    // The balance is checked at the moment of the answer. When it falls short, no request is sent
    // and the panel stays open.
    if (!IsMoneyEnough(LogoMoneyType(m_logoCurrency), m_logoPrice, true, this, nullptr))
        return;
    if (vkrn::vkrn_client* client = guildui::Client())
        client->ModifyGuildLogo(m_logos[size_t(m_selectedLogo)].name.c_str());
    SetClipVisible(m_logoPanel, false);
}

// Emptying the list is what makes the next ShowGuildLogoList fetch the catalogue again. Currency
// and price go back with it, so an old price is not kept.
void DlgGuildHomepage::ClearGuildLogoData()
{
    m_logos.clear();
    m_logoCurrency = 1;
    m_logoPrice = 0;
}

// ---- drawing ----

void DlgGuildHomepage::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Gives each picture area the id that displayCallback decodes; the two must change together.
    // Members use 2 * row + k, so the second item of row 3 is id 7, which turns back into row 7 /
    // 2 and item 7 % 2.
    for (int row = 0; row < kMemberRows; ++row)
        for (int k = 0; k < 2; ++k)
            AddDisplayCallback(callback, m_memberPanel.rows[row].items[k].portrait, 2 * row + k);
    for (int k = 0; k < kMsgItems; ++k)
        AddDisplayCallback(callback, m_msgPanel.items[k].portrait, 16 + k);
    for (int k = 0; k < kSkillItems; ++k)
        AddDisplayCallback(callback, m_skillPanel.items[k].icon, kSkillIds + k);
    // Leaves kLogoCells ids to each line even if a line has fewer cells, which keeps the line and
    // cell recoverable from the id.
    for (size_t l = 0; l < m_logoLines.size(); ++l)
        for (size_t c = 0; c < m_logoLines[l].cells.size(); ++c)
            AddDisplayCallback(callback, m_logoLines[l].cells[c].icon, kLogoIds + int(l) * kLogoCells + int(c));
    AddDisplayCallback(callback, m_info.logoArea, kInfoLogoId);
    AddDisplayCallback(callback, m_info.trophyArea, kInfoTrophyId);
}

void DlgGuildHomepage::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // An id names a place on screen, not an entry. Each branch adds its book's first item to find
    // the entry now shown there, so scrolling needs no new registration.
    if (id >= 0 && id < 2 * kMemberRows) {
        _st_member_item& item = m_memberPanel.rows[id / 2].items[id % 2];
        StoreRect(item.rect, x, y, w, h);
        const int index = id + m_memberBook.m_firstItemIdx;
        if (index >= 0 && index < int(m_members.size())) {
            const vkrn::User& member = m_members[size_t(index)];
            ShowUserIcon(member.m_userId, x, y, w, h, m_memberPanel.mask, !member.IsOnline(), nullptr);
            ShowUserTrophyIcon(member.m_userId, x, y, w, h, m_memberPanel.mask, false);
        }
    } else if (id >= 16 && id < 16 + kMsgItems) {
        _st_guild_msg_item& item = m_msgPanel.items[id - 16];
        StoreRect(item.rect, x, y, w, h);
        const int index = id - 16 + m_msgBook.m_firstItemIdx;
        // A place without a message falls back to a default user id, so the list is never read out
        // of range.
        const _UserId applicant = index >= 0 && index < int(m_msgs.size()) ? m_msgs[size_t(index)].applicant : _UserId();
        ShowUserIcon(applicant, x, y, w, h, m_msgPanel.mask, false, nullptr);
        ShowUserTrophyIcon(applicant, x, y, w, h, m_msgPanel.mask, false);
    } else if (id >= kSkillIds && id < kSkillIds + kSkillItems) {
        DrawSkillIcon(x, y, w, h, id - kSkillIds);
    } else if (id >= kLogoIds && id < kLogoIds + kLogoLines * kLogoCells) {
        // The first line is turned into logos before it is added: with 5 cells to a line and the
        // first line at 2, the eighth cell, offset 7, shows logo 17.
        const int index = id - kLogoIds + m_logoBook.m_firstItemIdx * kLogoCells;
        if (index >= 0 && index < int(m_logos.size()))
            ShowIcon(m_logos[size_t(index)].name.c_str(), true, "", x, y, w, h, m_logoMask, false, nullptr);
    } else if (id == kInfoLogoId) {
        ShowIcon(m_logoName.c_str(), true, "ui/icons/portrait/guild.png", x, y, w, h, nullptr, false, nullptr);
    } else if (id == kInfoTrophyId) {
        // The trophy is a model, not a clip, and is left out while the logo panel is open over the
        // page. The rectangle takes two corners, hence x + w and y + h.
        if (!(m_logoPanel && m_logoPanel->m_visible))
            RenderTrophyModel(m_info.trophy, eng::core::rect<int>(x, y, x + w, y + h), 0.4f, 0.6f,
                              g_trophy_week_model_camPos, nullptr);
    }
}
