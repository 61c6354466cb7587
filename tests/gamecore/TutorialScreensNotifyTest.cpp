// What the tutorial's steps ask of the screens through the tutorial's interface, with no menu
// manager and no tutorial manager: a recording implementation stands in for the screens.
#include "Game/data/TuitionRows.h"
#include "Game/game/TuitionParser.h"
#include "Game/ui/ITutorialScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingTutorial final : public ITutorialScreens {
public:
    bool IsCurrentTutorial(int type) override
    {
        calls.push_back("IsCurrentTutorial " + std::to_string(type));
        return type == running;
    }
    void NextTutorialStep() override { calls.push_back("NextTutorialStep"); }
    void FinishTutorial() override { calls.push_back("FinishTutorial"); }
    void HideTutorialOverlay() override { calls.push_back("HideTutorialOverlay"); }
    fplayer::character* FindInMenu(const std::string& prefix, const char* name, BaseMenu** menu) override
    {
        calls.push_back("FindInMenu " + prefix + " " + name);
        if (menu)
            *menu = kMenu;
        return kCharacter;
    }
    void RespondOn(int type, BaseMenu* menu, fplayer::character* ch, const ui::TutorialArea& given) override
    {
        calls.push_back("RespondOn " + std::to_string(type));
        respondedMenu = menu;
        respondedCharacter = ch;
        area = given;
    }

    // Made-up addresses, compared for identity and never dereferenced here. They differ from the
    // null defaults of the two responded fields, which proves that what FindInMenu returned was
    // passed on to RespondOn.
    static inline BaseMenu* const kMenu = reinterpret_cast<BaseMenu*>(0x1000);
    static inline fplayer::character* const kCharacter = reinterpret_cast<fplayer::character*>(0x2000);
    std::vector<std::string> calls;
    // No type asked about in these tests is -1, so until a test sets this field the answer is no.
    int running = -1;
    BaseMenu* respondedMenu = nullptr;
    fplayer::character* respondedCharacter = nullptr;
    ui::TutorialArea area;
};

Tuition Step(int id, int next, int type)
{
    Tuition row;
    row.m_id = uint32_t(id);
    row.m_nextId = next;
    row.m_tuitionType = type;
    return row;
}

class TutorialScreensNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::newInstance();
        parser = TuitionParser::instance();
        ui::ScreenSet set;
        set.tutorial = &screens;
        ui::RegisterScreens(set);
    }
    void TearDown() override
    {
        // The screens are reset first, because the registered pointer leads to a member of this
        // fixture, which is about to be destroyed.
        ui::ResetScreens();
        testkit::DropSingleton<TuitionParser>();
        testkit::DropSingleton<DatabaseMgr>();
    }
    // The rows in the tutorial table, the script of that type loaded from its first step.
    void LoadScript(const std::vector<Tuition>& rows, int type)
    {
        // The database lives for the whole test, so a second LoadScript in the same test adds rows
        // with the same ids again.
        CTableCache<Tuition>* table = DatabaseMgr::GetTable<Tuition>(false, false, false);
        for (Tuition row : rows)
            table->AddEntry(&row);
        // The rows have to be in the table before the list is built from it, and the type must be
        // set before the first step of that type can be looked up.
        parser->InitTuitionList();
        parser->SetTuitionType(type);
        parser->FindFirstTuitionAndSumStep();
    }

    RecordingTutorial screens;
    TuitionParser* parser = nullptr;
};

// Steps without conditions complete on the frame they trigger; the running tutorial moves on only
// when it is the script's own (table ids 3 to 12 are the tutorials 30 to 39).
TEST_F(TutorialScreensNotifyTest, EachFinishedStepHidesTheOverlayAndMovesOnlyTheScriptsOwnTutorial)
{
    // Script type 5 is tutorial 32. While 32 runs, both steps move it on, and the second, whose
    // next id is 0, also finishes it. The second case runs tutorial 5, the bare table id, to show
    // that the mapped number is compared: the question is still asked, but nothing moves or
    // finishes.
    struct Case {
        int running;
        std::vector<std::string> calls;
    } cases[] = {
        {32,
         {"HideTutorialOverlay", "IsCurrentTutorial 32", "NextTutorialStep", "HideTutorialOverlay",
          "IsCurrentTutorial 32", "NextTutorialStep", "FinishTutorial"}},
        {5, {"HideTutorialOverlay", "IsCurrentTutorial 32", "HideTutorialOverlay", "IsCurrentTutorial 32"}},
    };
    for (const Case& c : cases) {
        LoadScript({Step(1, 2, 5), Step(2, 0, 5)}, 5);
        // Cleared after loading, so that only calls made by the two updates count.
        screens.calls.clear();
        screens.running = c.running;
        parser->Update(16);
        parser->Update(16);
        EXPECT_EQ(c.calls, screens.calls) << "running " << c.running;
        // The script itself runs to its end in both cases, even when the running tutorial was not
        // its own.
        EXPECT_EQ(0, parser->m_curStepId) << "running " << c.running;
    }
}

TEST_F(TutorialScreensNotifyTest, AResponseActionHandsItsAreaOverTheNamedCharacterToTheScreens)
{
    Tuition row = Step(1, 0, 5);
    row.m_actionNum = 1;
    row.m_actionType[0] = 21;
    // The fields are scale X and Y, the character's full name, the shape, then offset X and Y.
    row.m_actionParam[0] = "2,3,LGM.mc_home.btn_shop,1,4,5";
    parser->SetTuitionType(5);
    // The row goes straight to the parser without a table; only the script type is needed, to turn
    // 5 into the 32 of RespondOn.
    parser->ParserAction(&row);
    // The menu prefix is the part of the name before its first dot, and the name is still passed
    // whole.
    const std::vector<std::string> calls = {"FindInMenu LGM LGM.mc_home.btn_shop", "RespondOn 32"};
    EXPECT_EQ(calls, screens.calls);
    EXPECT_EQ(RecordingTutorial::kMenu, screens.respondedMenu);
    EXPECT_EQ(RecordingTutorial::kCharacter, screens.respondedCharacter);
    EXPECT_EQ(2.0f, screens.area.scale.X);
    EXPECT_EQ(3.0f, screens.area.scale.Y);
    EXPECT_FALSE(screens.area.circle) << "a fourth field of 1 asks for a rectangle";
    EXPECT_TRUE(screens.area.useOffset);
    EXPECT_EQ(4.0f, screens.area.offset.X);
    EXPECT_EQ(5.0f, screens.area.offset.Y);
    EXPECT_FALSE(screens.area.useFixedPos);

    // A name without its menu's prefix reaches no menu and no response.
    screens.calls.clear();
    row.m_actionParam[0] = "2,3,btn_shop";
    // The same parser is used again, so the flag is put back; otherwise an empty log could come
    // from actions already counted as done.
    parser->m_actionsDone = false;
    parser->ParserAction(&row);
    EXPECT_TRUE(screens.calls.empty());
}

} // namespace
