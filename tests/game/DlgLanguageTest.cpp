// The language choice and the about screen through a lobby movie of their clips, over string
// packs of two languages: the first choice, the same language again, a change from the home
// aquarium, the stored codes; the about lines by region, their marks and version, and the
// scrolling with a finger holding it.
#include "Game/menu/DlgAbout.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgLanguage.h"
#include "Game/menu/DlgSetting.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/TTFMgr.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringFiles.h"
#include "authoring/StringPackWriter.h"
#include "authoring/TableWriter.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/CsvTables.h"
#include "support/DropSingleton.h"
#include "support/FileContent.h"
#include "support/LobbyScreenFixture.h"
#include "support/OverlayMovie.h"
#include "support/TempDir.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <memory>

#include <map>
#include <string>
#include <vector>

namespace dlg_language_test {

// These numbers serve both as values of CStringManager::m_nLanguage and as indexes into
// fileStringName, which names each language's pack file.
constexpr int kEnglish = 0;
constexpr int kChinese = 8;

std::string LanguageLobbyMovie()
{
    testkit::ClipTreeMovie m("LGM");
    const std::string l = "modulemenulanguage";
    m.Box(l, 240, 60, 720, 580).Box(l + ".bgtop", 250, 70, 710, 120).Box(l + ".btnback", 250, 70, 300, 120);
    m.Text(l + ".txtlanguagetitle", 270, 84);
    // One button more than the language screen shows, so that the first test can see the fifth
    // being hidden.
    for (int n = 1; n <= 5; ++n) {
        const std::string b = l + ".btn0" + std::to_string(n);
        m.Box(b, 300, 40 + n * 100, 660, 120 + n * 100).Box(b + ".bglanguage01", 300, 40 + n * 100, 660, 120 + n * 100, 2);
        m.Text(b + ".txtlanguage", 320, 60 + n * 100);
    }
    const std::string a = "moduleabout";
    m.Box(a, 160, 40, 800, 600).Text(a + ".txtabout", 360, 58).Box(a + ".bgback", 170, 50, 330, 90);
    m.Text(a + ".bgback.txtopenroom", 180, 58);
    m.Box(a + ".bgbox", 200, 110, 760, 480).Box(a + ".txtaboutinfo", 200, 110, 760, 480);
    m.Text(a + ".txtaboutinfo.txtaboutinfo", 210, 110).Box(a + ".btnScroll", 200, 110, 760, 480);
    // Four buttons although three languages are offered; the last test expects the fourth to be
    // hidden.
    for (int n = 1; n <= 4; ++n) {
        const std::string b = a + ".btn0" + std::to_string(n);
        m.Box(b, 40 + n * 170, 500, 200 + n * 170, 580, 2).Text(b + ".txtlanguage", 50 + n * 170, 520);
    }
    m.Box("moduleoption", 100, 100, 860, 540).Text("moduleoption.txtgamesetting");
    return m.Bytes();
}

// Packs 0 to 2 of one language: "<tag><id>" unless given.
std::string LanguagePacks(const std::string& tag, const std::map<int, std::string>& own)
{
    std::vector<std::vector<std::string>> packs(3);
    // 2100 texts a pack stay below the 4096 ids that each pack spans, so the packs cannot overlap.
    for (int pack = 0; pack < 3; ++pack)
        for (int index = 0; index < 2100; ++index) {
            // The pack number sits above the low 12 bits: pack 2, index 1 gives 8192 + 1 = 8193,
            // the first of the about lines.
            const int id = (pack << 12) | index;
            const auto it = own.find(id);
            // The search is for the id and not for a text with content, so an empty text in the
            // map is kept as empty and does not fall back to the tag.
            packs[size_t(pack)].push_back(it != own.end() ? it->second : tag + std::to_string(id));
        }
    return authoring::BuildStringPacks(packs);
}

RoradeVO::Cursor At(float x = 0)
{
    RoradeVO::Cursor c;
    c.x = x;
    return c;
}

// An emoticon no table holds.
DlgChatControl::_st_expression_info StrayEmoticon()
{
    // Serves as a marker in the chat panel's list: it survives as long as the list is left alone
    // and is gone once the emoticons are read again. Each call makes a new row, so the tests
    // compare by name.
    DlgChatControl::_st_expression_info info;
    info.row = std::make_shared<ChatExpression>();
    info.name = "[stray]";
    return info;
}

class DlgLanguageTest : public testkit::LobbyScreenFixture {
protected:
    // The process-wide values are saved before anything changes them. The string files and their
    // loader come before RefreshPacks, which reads them, and the texts are ready before the lobby
    // movie opens. The lobby's dialogs are left to StartLobby, so that a test can first set what
    // they read when they start.
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        WriteStrings({});
        savedLanguage = CStringManager::m_nLanguage;
        savedTableLanguage = DatabaseMgr::m_curLang.load();
        savedTextOffset = TTF_HORIZON_OFFSET;
        CStringManager::m_nLanguage = kEnglish;
        strings = std::make_unique<CStringManager>();
        strings->RefreshPacks();
        OpenLobby(LanguageLobbyMovie());
        portal = ReefgemPlusWebService::newInstance();
        savedRegion = _app_release_region;
        // By default a test starts as if a language had been chosen before. The first-start test
        // clears the flag again.
        g_gotProperLang = true;
        g_bInAquariumRoom = false;
    }
    void TearDown() override
    {
        _app_release_region = savedRegion;
        CloseLobby();
        g_gotProperLang = false;
        g_bInAquariumRoom = false;
        strings.reset();
        // The language is process-wide: the tables' language and the text offset go back too.
        CStringManager::m_nLanguage = savedLanguage;
        DatabaseMgr::m_curLang = savedTableLanguage;
        TTF_HORIZON_OFFSET = savedTextOffset;
        strfiles::SetLoader(nullptr);
        LobbyScreenFixture::TearDown();
    }
    // Writes both languages' files, but the given texts go to the English one only; Chinese keeps
    // "CN" and the id throughout. Calling it again overwrites the files, and the new texts show
    // only after RefreshPacks.
    void WriteStrings(const std::map<int, std::string>& english)
    {
        testkit::WriteFileBytes(stringDir.file(CStringManager::fileStringName[kEnglish]), LanguagePacks("EN", english));
        testkit::WriteFileBytes(stringDir.file(CStringManager::fileStringName[kChinese]), LanguagePacks("CN", {}));
        strfiles::SetLoader(testkit::DirectoryLoader(stringDir.path()));
    }
    // Call it after the globals and tables are set. A failed ASSERT returns from this method only,
    // not from the test that called it.
    void StartLobby()
    {
        lgm = LGM::newInstance();
        lgm->Init(0);
        language = dynamic_cast<DlgLanguage*>(lgm->GetDlg(LGM::DLG_LANGUAGE));
        about = dynamic_cast<DlgAbout*>(lgm->GetDlg(20));
        ASSERT_TRUE(language && about);
    }
    bool Click(DlgBase* dlg, const std::string& path) { return dlg->onClicked(nullptr, Clip(path), 0, At()); }
    // Brings up the CGM overlay beside the lobby. The cast gives null if the dialog is of another
    // type, so a test should check the result before using it.
    DlgChatControl* ChatPanel()
    {
        cgm = CGM::newInstance();
        cgm->Init(0);
        return dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL));
    }

    // Holds the files that the string loader reads, so it has to last until TearDown takes the
    // loader away.
    testkit::TempDir stringDir;
    std::unique_ptr<CStringManager> strings;
    int savedLanguage = 0;
    MULTILANG savedTableLanguage = MULTILANG(0);
    int savedTextOffset = 0;
    std::string savedRegion;
    ReefgemPlusWebService* portal = nullptr;
    DlgLanguage* language = nullptr;
    DlgAbout* about = nullptr;
};

const std::string kLang = "modulemenulanguage.";

TEST_F(DlgLanguageTest, TheFirstStartMustChooseAndTheChoiceSwitchesTheTexts)
{
    // Has to come before StartLobby, because the language screen shows itself during the start if
    // no choice was made.
    g_gotProperLang = false;
    StartLobby();
    EXPECT_TRUE(language->IsShow());
    EXPECT_FALSE(Clip(kLang + "btnback")->m_visible) << "no way back before a choice";
    EXPECT_FALSE(Clip(kLang + "bgtop")->m_visible);
    EXPECT_EQ(Text(kLang + "txtlanguagetitle"), "EN72");
    // Button n shows text 72 + n, so the fourth has 76, next to the title's 72.
    EXPECT_EQ(Text(kLang + "btn04.txtlanguage"), "EN76");
    EXPECT_FALSE(Clip(kLang + "btn05")->m_visible);
    // The table goes in without any strings, so the portal lookup at the end answers with an empty
    // string once Chinese is current.
    portal->getStringTableManager()->AddStringTable(StringTableManager::GetLangName(MULTILANG(kChinese)));

    // Press and release only switch the button's picture between frames 1 and 0. The language
    // changes with the click that follows.
    EXPECT_TRUE(language->onPressed(nullptr, Clip(kLang + "btn01"), 0, At()));
    EXPECT_EQ(Clip(kLang + "btn01.bglanguage01")->get_current_frame(), 1);
    language->onReleased(nullptr, Clip(kLang + "btn01"), 0, At());
    EXPECT_EQ(Clip(kLang + "btn01.bglanguage01")->get_current_frame(), 0);
    Click(language, kLang + "btn01");

    EXPECT_TRUE(g_gotProperLang);
    EXPECT_FALSE(language->IsShow());
    EXPECT_EQ(CStringManager::m_nLanguage, kChinese);
    EXPECT_EQ(Setting("language"), "zh-Hans");
    EXPECT_EQ(Text(kLang + "txtlanguagetitle"), "CN72") << "the shown screens took the new language's texts";
    EXPECT_EQ(std::string(CStringManager::GetString(686)), "CN686");
    EXPECT_EQ(portal->getStringTableManager()->GetString("anything", false), "")
        << "the portal's Chinese table is current (and empty)";
}

// After a change the text tables answer from their files again; the emoticons and prefixes keep
// the rows they loaded. (Development tables carry no language in their names, so a file rewritten
// between the two lookups stands for the other language's file.)
TEST_F(DlgLanguageTest, AChangeReloadsTheTextTablesAndKeepsTheOthers)
{
    testkit::TempDir dir;
    testkit::ScopedCsvTables tables(dir.path());
    // Writes both tables with a single row of id 1. Each call changes the text and the price
    // together, so the later lookups tell which of the two tables was read again.
    auto write = [&](const char* text, uint32_t price) {
        String_Script script;
        script.id = 1;
        script.text = text;
        ChatExpression smile;
        smile.id = 1;
        smile.price1 = price;
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/String_Script.csv"),
                                              authoring::WriteCsv(std::vector<String_Script>{script})));
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/chat_expression.csv"),
                                              authoring::WriteCsv(std::vector<ChatExpression>{smile})));
    };
    // A missing row gives 0, which is neither of the prices written, so it cannot pass for a
    // loaded one.
    auto price = [] {
        const ChatExpression* row = DatabaseMgr::GetTable<ChatExpression>(true, false, false)->GetEntry(1);
        return row ? row->price1 : 0u;
    };
    write("dawn", 5);
    StartLobby();
    std::string text;
    ASSERT_TRUE(CDbStringMgr<String_Script>::GetUtf8String(1, text, MULTILANG_EN, false));
    EXPECT_EQ(text, "dawn");
    EXPECT_EQ(price(), 5u);

    // Both files are new now, but nothing reads them until the language changes.
    write("liming", 7);
    ASSERT_TRUE(DlgLanguage::ChangeGameLanguage(language, 0));
    // Asks for the same row with the same arguments as before, so only the reload can explain the
    // new text.
    ASSERT_TRUE(CDbStringMgr<String_Script>::GetUtf8String(1, text, MULTILANG_EN, false));
    EXPECT_EQ(text, "liming");
    EXPECT_EQ(price(), 5u) << "the emoticons stay as loaded";
}

TEST_F(DlgLanguageTest, EachButtonStoresItsLanguagesCode)
{
    StartLobby();
    // The index is the button's number less one, and not the language number: index 0 stores
    // "zh-Hans" and sets language 8, while index 1 stores "en" and sets 0.
    const struct {
        int index;
        const char* code;
        int language;
    } cases[] = {{0, "zh-Hans", 8}, {1, "en", 0}, {2, "zh-Hant", 9}, {3, "vi", 10}, {4, "fr", 1}};
    // Starting from English, each step picks another language than the current one, so every pass
    // is a real change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        DlgLanguage::ChangeGameLanguage(language, c.index);
        EXPECT_EQ(Setting("language"), c.code);
        EXPECT_EQ(CStringManager::m_nLanguage, c.language);
    }
    // Outside the table, or without a screen, nothing changes.
    EXPECT_FALSE(DlgLanguage::ChangeGameLanguage(language, 12));
    // Rejected calls return before storing anything, which is why the setting still holds "fr"
    // from the loop's last pass.
    EXPECT_FALSE(DlgLanguage::ChangeGameLanguage(language, -1));
    EXPECT_FALSE(DlgLanguage::ChangeGameLanguage(nullptr, 0));
    EXPECT_EQ(Setting("language"), "fr");
    // This count does not limit the index: 3 and 4 were accepted above although only three
    // languages are counted.
    EXPECT_EQ(DlgLanguage::GetMaxSupportLanguage(), 3);
}

TEST_F(DlgLanguageTest, TheSameLanguageAgainNeitherRestartsNorReloadsTheEmoticons)
{
    StartLobby();
    DlgChatControl* chat = ChatPanel();
    ASSERT_NE(nullptr, chat);
    // An entry the panel's table does not hold stays until the emoticons are read again.
    chat->m_expressionInfos.push_back(StrayEmoticon());
    DlgBase* settings = lgm->GetDlg(23);
    // The opener is set before the screen is shown. With a language already chosen, the way back
    // is then visible.
    language->SetLastDlg(settings);
    language->Show(true);
    EXPECT_TRUE(Clip(kLang + "btnback")->m_visible);
    // The second button is index 1, English, which is already current. The click and the direct
    // call below take the same path, and only the direct call lets the test see the result: false
    // although the code was stored.
    Click(language, kLang + "btn02");
    EXPECT_FALSE(DlgLanguage::ChangeGameLanguage(language, 1));
    EXPECT_EQ(Setting("language"), "en") << "stored again";
    EXPECT_TRUE(language->IsShow());
    // Calling back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(chat->m_expressionInfos.empty());
    EXPECT_EQ(chat->m_expressionInfos.back().name, StrayEmoticon().name) << "not read again";
}

TEST_F(DlgLanguageTest, AChangeReturnsToTheOpenerOrFromTheAquariumToTheStart)
{
    StartLobby();
    DlgChatControl* chat = ChatPanel();
    DlgBase* settings = lgm->GetDlg(23);
    for (bool inAquarium : {false, true}) {
        SCOPED_TRACE(inAquarium);
        // The first pass leaves Chinese behind. Without this step the second pass would choose the
        // language it already has, and nothing would restart.
        DlgLanguage::ChangeGameLanguage(language, 1); // back to English first
        // Set after the step back to English, so that only the change under test runs as if from
        // the aquarium.
        g_bInAquariumRoom = inAquarium;
        g_bShowLogin = true;
        language->SetLastDlg(settings);
        // The settings screen is hidden first, so finding it shown afterwards proves that the
        // change brought it back.
        settings->ShowNotEffect(false);
        language->Show(true);
        // Added only now, since the change back to English above may itself read the emoticons
        // again and drop the marker.
        chat->m_expressionInfos.push_back(StrayEmoticon());
        EXPECT_TRUE(DlgLanguage::ChangeGameLanguage(language, 0));
        EXPECT_FALSE(language->IsShow());
        for (const DlgChatControl::_st_expression_info& info : chat->m_expressionInfos)
            EXPECT_NE(info.name, StrayEmoticon().name) << "read again";
        // From the aquarium the lobby starts again: every screen closes and the login is skipped.
        EXPECT_EQ(settings->IsShow(), !inAquarium);
        EXPECT_EQ(g_bShowLogin, !inAquarium);
    }
}

TEST_F(DlgLanguageTest, TheAboutLinesFollowTheRegionAndTheirMarks)
{
    std::map<int, std::string> lines;
    for (int id = 8193; id <= 8215; ++id)
        lines[id] = "L" + std::to_string(id);
    // A line reading "skip" leaves nothing behind, not even a line break, while an empty one still
    // gives its break. So after "L8193\n" id 8194 adds nothing and id 8195 adds the second "\n".
    lines[8194] = "skip";
    lines[8195] = "";
    // The two control bytes around the word become a font colour tag and its end, as spelled out
    // in marked below.
    lines[8196] = "\x16Marked\x0E";
    // Only %s and %% are replaced, by the version and a single percent sign; %d stays as it is.
    // The result is "v", the version and " %d%".
    lines[8198] = "v%s %d%%";
    lines[8210] = "skip";
    WriteStrings(lines);
    // SetUp has already loaded the packs, so the rewritten file has to be read again.
    strings->RefreshPacks();
    const std::string version = Game::GetVersion();
    const std::string head(11, '\n');
    // The literal is split after \x12 because a hex escape takes in every hex digit that follows,
    // and the f of "font" is one.
    std::string marked = "\x12" "font color='#ff993300'\x13Marked\x12/font\x13";
    // Both regions share the lines up to 8199. Then "cn" goes on with 8200 to 8207, and "tw" with
    // 8208 to 8215, less the skipped 8210.
    const struct {
        const char* region;
        std::string text;
    } cases[] = {
        {"cn", head + "L8193\n\n" + marked + "\nL8197\nv" + version + " %d%\nL8199\nL8200\nL8201\nL8202\nL8203\n"
                                               "L8204\nL8205\nL8206\nL8207\n"},
        {"tw", head + "L8193\n\n" + marked + "\nL8197\nv" + version + " %d%\nL8199\nL8208\nL8209\nL8211\nL8212\n"
                                               "L8213\nL8214\nL8215\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        EXPECT_EQ(DlgAbout::BuildAboutText(c.region), c.text);
    }
}

TEST_F(DlgLanguageTest, TheAboutTextScrollsUpUnlessAFingerHoldsItAndStartsAgainAtItsEnd)
{
    StartLobby();
    about->Show(true);
    const float start = about->GetStartY();
    fplayer::character* text = Clip("moduleabout.txtaboutinfo");
    EXPECT_FLOAT_EQ(GetClipMember(text, "_y"), start);
    EXPECT_NE(about->GetAboutText().find("EN8193"), std::string::npos);
    // The member is static and so outlives any one dialog. It is cleared here so that no remainder
    // from earlier scrolling shifts the distances measured below.
    DlgAbout::s_errorY = 0;
    about->Update(1000);
    EXPECT_FLOAT_EQ(GetClipMember(text, "_y"), start - 15);
    // A third of a pixel at a time is kept until it makes a whole one.
    for (int i = 0; i < 3; ++i)
        about->Update(22);
    EXPECT_FLOAT_EQ(GetClipMember(text, "_y"), start - 16);

    fplayer::character* area = Clip("moduleabout.btnScroll");
    about->onPressed(nullptr, area, 0, At());
    EXPECT_FALSE(about->IsAutoScroll());
    // The same second that moved the text by 15 above must not move it while the finger is down.
    about->Update(1000);
    EXPECT_FLOAT_EQ(GetClipMember(text, "_y"), start - 16);
    // Letting go outside the area counts as a release too; otherwise a finger that slid off would
    // stop the text for good.
    about->onButtonReleasedOutside(nullptr, area, 0, At());
    EXPECT_TRUE(about->IsAutoScroll());

    // Places the text 0.2 short of having scrolled by its full height, so the next small step
    // takes it past the end.
    SetClipMember(text, "_y", start - about->GetTextHeight() + 0.2f);
    about->Update(20);
    EXPECT_FLOAT_EQ(GetClipMember(text, "_y"), start) << "past its end the text starts again";
    about->Show(false);
    about->Show(true);
    EXPECT_FLOAT_EQ(GetClipMember(text, "_y"), start);
}

TEST_F(DlgLanguageTest, AboutsLanguageButtonsChangeTheLanguage)
{
    StartLobby();
    about->Show(true);
    EXPECT_EQ(Text("moduleabout.btn03.txtlanguage"), "EN75");
    EXPECT_FALSE(Clip("moduleabout.btn04")->m_visible) << "three language buttons";
    about->onPressed(nullptr, Clip("moduleabout.btn01"), 0, At());
    EXPECT_EQ(Clip("moduleabout.btn01")->get_current_frame(), 1);
    // The first button stands for the same index 0 as on the language screen, so it stores the
    // same code. The about screen closes after the change.
    Click(about, "moduleabout.btn01");
    EXPECT_EQ(Setting("language"), "zh-Hans");
    EXPECT_FALSE(about->IsShow());
}

} // namespace dlg_language_test
