// The message box over a writer-made box clip: the queue (newest shown), locked items, the
// label and result tables, the requests a callback may make, hold buttons, the two-line
// layout, the back key and withdrawing an owner's messages.
#include "Game/app/MatchScreens.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/StdString.h"
#include "authoring/MenuMovie.h"
#include "authoring/SwfFonts.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/MenuPackFixture.h"
#include "support/TestDlg.h"
#include "support/UiStringsFixture.h"

#include "Game/game/entities/Actors/Hero.h"
#include "Game/menu/MenuCGM.h"
#include "support/ActorPackets.h"

#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using authoring::MenuMovie;
namespace sf = authoring::swffonts;

namespace {

// The box "msgbox": buttons btnYes and btnok (100 x 40, each with a "textbtn" label and a
// "disable" clip) at (300, 400) and (500, 400), btnNo, btnWindowClose, btnRight, btnMsgInfo, a
// wrapping message field "textMsg" 200 units wide at y 100, "textMsg01", "btnempty",
// "background", the recharge group and the decorations.
std::string BoxMovie()
{
    // Coordinates are in twips, 20 to a unit, so a button placed at 6000, 8000 stands at 300, 400
    // and the 2000 by 800 shape is 100 by 40. A definition must be added before another one refers
    // to it, so the font comes first, then shapes and fields, then the clips built from them.
    MenuMovie m;
    const uint16_t font = m.takeId();
    sf::Font2 ascii = sf::asciiFont();
    ascii.id = font;
    m.add(sf::defineFont2(ascii));
    // Defines a field 20 units high with 12-unit text and gives back its id for placing. The width
    // is in twips: 4000 makes the 200 units of textMsg.
    auto field = [&m, font](int32_t width, bool wrap) {
        sf::EditText e;
        e.id = m.takeId();
        e.xmin = 0;
        e.xmax = width;
        e.ymin = 0;
        e.ymax = 400;
        e.wordWrap = e.multiline = wrap;
        e.html = true;
        e.fontId = font;
        e.height = 240;
        m.add(sf::defineEditText(e));
        return e.id;
    };
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t label = field(2000, false);
    const uint16_t plain = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    // Each placement reads clip id, instance name, depth, then x and y where they are given. The
    // dialog below places this one button clip six times, so a change here reaches all six.
    const uint16_t btn = m.clip(MenuMovie::buttonFrames({}), {{box, "", 1}, {label, "textbtn", 2}, {plain, "disable", 3}});
    const uint16_t rechargeBtn = m.clip(MenuMovie::buttonFrames({}), {{box, "", 1}, {label, "text", 2}});
    const uint16_t recharge = m.clip({MenuMovie::Frame()}, {{label, "txttitle", 1},
                                                             {rechargeBtn, "btnrecharge01", 2, 0, 1000},
                                                             {rechargeBtn, "btnrecharge02", 3, 2000, 1000},
                                                             {rechargeBtn, "btnrecharge03", 4, 4000, 1000}});
    const uint16_t mai = m.clip({MenuMovie::Frame()}, {{label, "textmai01", 1}, {label, "textmai02", 2, 0, 400}});
    const uint16_t vip = m.clip({MenuMovie::Frame()}, {{field(4000, true), "textvip", 1}});
    const uint16_t dlg = m.clip({MenuMovie::Frame()}, {{plain, "btnempty", 1},
                                                        {plain, "background", 17, 2000, 1000},
                                                        {field(4000, true), "textMsg", 2, 4000, 2000},
                                                        {field(4000, true), "textMsg01", 3, 4000, 2000},
                                                        {btn, "btnYes", 4, 6000, 8000},
                                                        {btn, "btnok", 5, 10000, 8000},
                                                        {btn, "btnNo", 6, 14000, 8000},
                                                        {btn, "btnWindowClose", 7, 16000, 1000},
                                                        {btn, "btnRight", 8, 12000, 8000},
                                                        {btn, "btnMsgInfo", 9, 16000, 4000},
                                                        {recharge, "bgrechargegroup", 11, 2000, 10000},
                                                        {plain, "bglight", 12},
                                                        {plain, "bggold", 13},
                                                        {mai, "bgmai", 14},
                                                        {vip, "bgvip", 15},
                                                        {plain, "displayCallback", 16}});
    // Screens of other managers the box closes or ends input of.
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{dlg, "msgbox", 1},
                                                           {plain, "ingame22", 2},
                                                           {plain, "ingame21", 3},
                                                           {plain, "chattext", 4},
                                                           {plain, "chatpanel", 5}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

class BoxMenu : public BaseMenu {
public:
    BoxMenu()
    {
        m_name = "TST";
        m_swfPath = "ui/TST.swf";
    }
};

// Notes "<name> <result>" for each answer; may write a request over the result.
struct Answers {
    std::vector<std::string> log;
    int request = 0;
    // Logs the result before overwriting it, so the log keeps the button's answer even when the
    // box gets a request back. A request serves one answer and is then reset; 0 means none and
    // leaves the result as it was.
    void Note(const std::string& name, int* result)
    {
        log.push_back(name + " " + std::to_string(*result));
        if (request) {
            *result = request;
            request = 0;
        }
    }
};

// Counts its live objects, so a test can see whether the box deleted the callbacks it took over.
// Execute gets the address of an int result, which is how Answers can send a request back.
// GetCallbackClass gives the owner that CancelMsg goes by; null means the message has no owner.
class Noting : public CallbackFuncBase {
public:
    Noting(Answers* answers, std::string name, void* owner = nullptr) : m_answers(answers), m_name(name), m_owner(owner)
    {
        ++s_alive;
    }
    ~Noting() override { --s_alive; }
    void Execute(void* arg) override { m_answers->Note(m_name, static_cast<int*>(arg)); }
    void* GetCallbackClass() override { return m_owner; }

    static int s_alive;
    Answers* m_answers;
    std::string m_name;
    void* m_owner;
};
int Noting::s_alive = 0;

class DlgMsgBoxTest : public testkit::MenuPackFixture {
protected:
    // The movie has to be mounted before it is loaded, and loaded before the box is set up on its
    // clips. The count of live callbacks is static and outlasts a test, so it is set to zero
    // before messages are queued.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/TST.swf", BoxMovie()}});
        ASSERT_TRUE(menu.DoLoadSWF());
        box = new DlgMsgBox(&menu, "msgbox");
        menu.SetDlg(4, box);
        box->Init();
        menu.DoInit();
        Noting::s_alive = 0;
    }
    // Emptying slot 4 destroys the box along with the messages still queued, so the count must be
    // read after it. Some tests end with messages left in the queue and rely on this.
    void TearDown() override
    {
        menu.SetDlg(4, nullptr);
        EXPECT_EQ(0, Noting::s_alive); // every callback deleted with its message
        menu.Release();
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& name) { return menu.GetMovie()->Find(("TST.msgbox." + name).c_str()); }
    std::string Text(const std::string& name)
    {
        const char* text = RoradeVO::GetText(Clip(name));
        return text ? text : "<none>";
    }
    bool Visible(const std::string& name) { return Clip(name) && Clip(name)->m_visible; }
    // Queues a message that blocks the screen below it. The default mask 10 is 0xA, one yes button
    // that answers 10. The false just before the true is the purge flag, so earlier messages stay.
    // Without a name there is no callback and the answer is not logged.
    void Show(const char* text, const char* name, int buttons = 10, void* owner = nullptr)
    {
        box->ShowMsg(text, name ? new Noting(&answers, name, owner) : nullptr, buttons, 2, 1, false, false, true, false,
                     false, "", "", false, false);
    }
    // Calls the handler directly, past the hit test, so the button's position does not matter. Tap
    // goes through the movie instead and needs real coordinates.
    bool Click(const std::string& name)
    {
        RoradeVO::Cursor c;
        return box->onClicked(nullptr, Clip(name), 0, c);
    }
    void Tap(float x, float y)
    {
        menu.SetCursorState(0, x, y, 0, 1, 0);
        menu.SetCursorState(0, x, y, 0, 0, 2);
        menu.DoUpdate(34);
        BaseMenu::ResetEventedMenu();
    }

    testkit::UiStrings strings;
    BoxMenu menu;
    DlgMsgBox* box = nullptr;
    Answers answers;
};

// A lone yes button is moved to x 430, so it covers 430 to 530 across and 400 to 440 down, and the
// tap at 470, 430 hits it. At its laid-out x of 300 it would end at 400 and the tap would miss.
TEST_F(DlgMsgBoxTest, TheNewestMessageShowsFirstAndAnsweringShowsTheOlder)
{
    EXPECT_FALSE(box->IsShow());
    Show("older", "A");
    Show("newer", "B");
    EXPECT_TRUE(box->IsShow());
    EXPECT_EQ("newer", Text("textMsg"));
    // A tap on the (single, centred) yes button through the movie answers the newest.
    Tap(470, 430);
    EXPECT_EQ(std::vector<std::string>{"B 10"}, answers.log);
    EXPECT_EQ("older", Text("textMsg"));
    EXPECT_TRUE(Click("btnYes"));
    EXPECT_EQ((std::vector<std::string>{"B 10", "A 10"}), answers.log);
    EXPECT_FALSE(box->IsShow());
    EXPECT_TRUE(box->GetQueue().empty());
}

// The lock goes to the newest message, so it must be set before B is queued. Live callbacks then
// run 2, 3, 2: A and B, then C arrives with the purge flag, and B goes together with its callback.
TEST_F(DlgMsgBoxTest, APurgeKeepsLockedMessages)
{
    Show("kept", "A");
    box->SetLastMsgLocked(true);
    Show("dropped", "B");
    box->ShowMsg("new", new Noting(&answers, "C"), 10, 2, 1, false, true, true, false, false, "", "", false, false);
    ASSERT_EQ(2u, box->GetQueue().size());
    EXPECT_EQ("kept", box->GetQueue().front().text);
    EXPECT_EQ("new", box->GetQueue().back().text);
    EXPECT_EQ(2, Noting::s_alive);
    // A null text queues nothing and frees its callback.
    box->ShowMsg(nullptr, new Noting(&answers, "D"), 10, 2, 1, false, true, true, false, false, "", "", false, false);
    // This call has the purge flag set too, yet the unlocked C survives: a null text is turned
    // away before anything is purged.
    EXPECT_EQ(2u, box->GetQueue().size());
    EXPECT_EQ(2, Noting::s_alive);
}

TEST_F(DlgMsgBoxTest, ButtonMasksChooseButtonsLabelsAndResults)
{
    struct Case {
        int buttons;
        bool yes, ok, no;
        const char* yesLabel;
        const char* okLabel;
        int yesResult, okResult;
    };
    // The masks add up from bits: 2 is yes, 4 is ok and 0x80 is no, while 8 and 0x20 change the
    // yes answer and 0x10 and 0x40 the ok answer. For 0x1E, yes gives 2 + 8 = 0xA and ok gives 4 +
    // 0x10 = 0x14. ResultOf also answers for a button the mask lacks, such as 2 for yes in 0x44.
    const Case cases[] = {
        {0x2, true, false, false, "ui3", "", 2, 4},
        {0xA, true, false, false, "ui20", "", 0xA, 4},
        {0x22, true, false, false, "ui36", "", 0x22, 4},
        {0x6, true, true, false, "ui3", "ui5", 2, 4},
        {0x1E, true, true, false, "ui20", "ui40", 0xA, 0x14},
        {0x44, false, true, false, "", "ui39", 2, 0x44},
        {0x82, true, false, true, "ui3", "", 2, 4},
    };
    for (const Case& c : cases) {
        Show("message", nullptr, c.buttons);
        EXPECT_EQ(c.yes, Visible("btnYes")) << c.buttons;
        EXPECT_EQ(c.ok, Visible("btnok")) << c.buttons;
        EXPECT_EQ(c.no, Visible("btnNo")) << c.buttons;
        if (c.yes) {
            EXPECT_EQ(c.yesLabel, Text("btnYes.textbtn")) << c.buttons;
        }
        if (c.ok) {
            EXPECT_EQ(c.okLabel, Text("btnok.textbtn")) << c.buttons;
        }
        // One button sits in the middle; two keep their places.
        const float x = GetClipMember(Clip("btnYes"), "_x");
        // 430 is (960 - 100) / 2, the middle of the stage for a button 100 wide. btnYes is moved
        // there even when it is hidden and just ok shows, as with 0x44, and btnNo does not count
        // as a second button, as with 0x82.
        EXPECT_FLOAT_EQ(c.yes && c.ok ? 300.0f : 430.0f, x) << c.buttons;
        EXPECT_EQ(c.yesResult, DlgMsgBox::ResultOf(0, c.buttons));
        EXPECT_EQ(c.okResult, DlgMsgBox::ResultOf(1, c.buttons));
        box->Clear();
    }
    EXPECT_EQ(0x80, DlgMsgBox::ResultOf(2, 0x82));
    EXPECT_EQ(0x400, DlgMsgBox::ResultOf(5, 0));
}

TEST_F(DlgMsgBoxTest, CallbacksMayDropFurtherMessages)
{
    struct Case {
        int request;
        std::vector<std::string> left;
    };
    // The click answers three, the newest. Request 0 removes just that one and 0x6A empties the
    // queue. 0x69 and 0x6B also take away two, which is next in line and has the same owner as
    // three, and leave one, which has no owner.
    const Case cases[] = {{0, {"one", "two"}}, {0x69, {"one"}}, {0x6A, {}}, {0x6B, {"one"}}};
    int owner = 0;
    for (const Case& c : cases) {
        Show("one", "A");
        Show("two", "B", 10, &owner);
        Show("three", "C", 10, &owner);
        answers.request = c.request;
        Click("btnYes");
        std::vector<std::string> left;
        for (const auto& item : box->GetQueue())
            left.push_back(item.text);
        EXPECT_EQ(c.left, left) << c.request;
        EXPECT_EQ(!left.empty(), box->IsShow()) << c.request;
        if (!left.empty()) {
            EXPECT_EQ(left.back(), Text("textMsg")) << c.request;
        }
        // Null withdraws the messages of every owner, so the next case starts from an empty queue.
        box->CancelMsg(nullptr);
    }
}

TEST_F(DlgMsgBoxTest, CancelWithdrawsAnOwnersMessages)
{
    int mine = 0, other = 0;
    Show("a", "A", 10, &mine);
    Show("b", "B", 10, &other);
    Show("c", "C", 10, &mine);
    // c is the message on show and a lies under b, so this takes one from each end. The box must
    // redraw with b and stay open, for it closes when the queue is empty.
    box->CancelMsg(&mine);
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("b", Text("textMsg"));
    EXPECT_TRUE(box->IsShow());
    box->CancelMsg(&other);
    EXPECT_FALSE(box->IsShow());
    EXPECT_TRUE(answers.log.empty()); // withdrawn, not answered
}

TEST_F(DlgMsgBoxTest, HoldButtonsAnswerOnlyAfterTheirTime)
{
    // The first press runs for 300 ms and is then dragged off, so 300 more give no answer. The
    // second press starts again from zero: 499 ms are too few, and 1 more makes the 500. Had the
    // first 300 been kept, the answer would have come within the 499.
    DlgMsgBox::tag_MsgItem item;
    item.text = "hold";
    item.buttons = 10;
    item.yesHoldMs = 500;
    item.callback = new Noting(&answers, "H");
    box->ShowMsg(item, false);
    RoradeVO::Cursor c;
    EXPECT_TRUE(Click("btnYes")); // a click does nothing
    EXPECT_TRUE(answers.log.empty());

    // Sliding off cancels the hold.
    box->onPressed(nullptr, Clip("btnYes"), 0, c);
    box->Update(300);
    c.x = 900;
    c.y = 600;
    box->onDragged(nullptr, Clip("btnYes"), 0, c);
    box->Update(300);
    EXPECT_TRUE(answers.log.empty());

    // Held long enough, it answers; moving within the button keeps the hold.
    box->onPressed(nullptr, Clip("btnYes"), 0, c);
    c.x = box->GetChrCenterSwfX(Clip("btnYes"));
    c.y = box->GetChrCenterSwfY(Clip("btnYes"));
    ASSERT_GT(c.x, 40.f); // far from the origin, where a position in other units would land
    box->onDragged(nullptr, Clip("btnYes"), 0, c);
    box->Update(499);
    EXPECT_TRUE(answers.log.empty());
    box->Update(1);
    EXPECT_EQ(std::vector<std::string>{"H 10"}, answers.log);
}

// A hold belongs to the message it was pressed on: a message that arrives over it, or one
// shown after the held one is withdrawn, is not answered by a press it never had.
TEST_F(DlgMsgBoxTest, AHoldDoesNotCarryOverToAnotherMessage)
{
    auto hold = [this](const char* name) {
        DlgMsgBox::tag_MsgItem item;
        item.text = name;
        item.buttons = 10;
        item.yesHoldMs = 500;
        item.callback = new Noting(&answers, name);
        box->ShowMsg(item, false);
    };
    for (bool withdrawFirst : {false, true}) {
        answers.log.clear();
        hold("A");
        RoradeVO::Cursor c;
        box->onPressed(nullptr, Clip("btnYes"), 0, c);
        box->Update(100);
        if (withdrawFirst)
            box->CancelMsg(nullptr);
        hold("B");
        // 100 ms were spent on A and 600 follow, more than the 500 either message asks for, so a
        // hold that ran on would answer here. With B on top, A is not answered either.
        box->Update(600);
        EXPECT_TRUE(answers.log.empty()) << withdrawFirst;
        box->CancelMsg(nullptr);
    }
}

TEST_F(DlgMsgBoxTest, ALongMessageIsLeftAligned)
{
    Show("short", nullptr);
    auto* field = static_cast<fplayer::edit_text_character*>(Clip("textMsg"));
    // Alignment 2 is centred and 0 is left. The long text wraps in the field of 200 units, and the
    // box writes the new alignment into the queued item as well as the field.
    EXPECT_EQ(2, field->m_alignment);
    Show("a long message that takes more than one line of the message field to say what it says", nullptr);
    EXPECT_EQ(0, field->m_alignment);
    EXPECT_EQ(0, box->GetQueue().back().textAlign);
    EXPECT_GT(GetClipMember(Clip("textMsg"), "textHeight"), singleLineHeight);
    // The text goes back to its laid-out place.
    EXPECT_FLOAT_EQ(original_textY, GetClipMember(Clip("textMsg"), "_y"));
}

TEST_F(DlgMsgBoxTest, TheBackKeyAnswersByTheButtonMask)
{
    struct Case {
        int buttons;
        int style;
        int okHoldMs;
        const char* answer; // null: nothing answered
    };
    // Where two buttons show, the key prefers no to yes, so 0x82 gives 128, and ok to yes, so 30
    // gives 0x14 = 20. An ok button with a hold time is not answered by the key, and neither is a
    // message of style 9.
    const Case cases[] = {{10, 1, 0, "X 10"}, {10, 9, 0, nullptr}, {30, 1, 0, "X 20"},
                          {30, 1, 100, nullptr}, {0x82, 1, 0, "X 128"}};
    for (const Case& c : cases) {
        answers.log.clear();
        DlgMsgBox::tag_MsgItem item;
        item.text = "back";
        item.buttons = c.buttons;
        item.style = c.style;
        item.okHoldMs = c.okHoldMs;
        item.callback = new Noting(&answers, "X");
        box->ShowMsg(item, false);
        // True comes back even when nothing was answered, so it does not tell that the message is
        // gone.
        EXPECT_TRUE(box->BackToLastDlg());
        EXPECT_EQ(c.answer ? std::vector<std::string>{c.answer} : std::vector<std::string>{}, answers.log)
            << c.buttons << " " << c.style;
        box->CancelMsg(nullptr);
    }
}

TEST_F(DlgMsgBoxTest, CurrentTextByCallbackKey)
{
    Show("first", "A");
    Show("second", "B");
    const auto& queue = box->GetQueue();
    // The key is the callback's address as a number, so it can pick a message that lies below the
    // one shown. A key of 0 means the message on show, and one that matches no callback, such as
    // 12345, changes nothing.
    box->SetCurMsgText("first again", reinterpret_cast<intptr_t>(queue.front().callback));
    EXPECT_EQ("first again", queue.front().text);
    EXPECT_EQ("second", Text("textMsg")); // not redrawn
    box->SetCurMsgText("second again", 0);
    EXPECT_EQ("second again", Text("textMsg"));
    box->SetCurMsgText("nobody", 12345);
    EXPECT_EQ("second again", queue.back().text);
}

TEST_F(DlgMsgBoxTest, StylesShowTheirDecorations)
{
    struct Case {
        int style;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> all = {"bggold", "bgrechargegroup", "bgmai", "bgvip", "bglight"};
    const Case cases[] = {{1, {}}, {6, {"bggold"}}, {7, {"bgrechargegroup"}}, {10, {"bgmai"}}, {11, {"bgvip"}}};
    for (const Case& c : cases) {
        // Every item carries the texts of all styles, so what shows depends on the style alone.
        // bglight is in no row and must stay hidden for each of them.
        DlgMsgBox::tag_MsgItem item;
        item.text = "styled";
        item.style = c.style;
        item.rechargeTitle = "top up";
        item.rechargeValues = "10,,30,x,";
        item.buyText1 = "one";
        item.buyText2 = "two";
        item.vipText = "a long text";
        box->ShowMsg(item, false);
        for (const std::string& clip : all) {
            const bool want = std::find(c.shown.begin(), c.shown.end(), clip) != c.shown.end();
            EXPECT_EQ(want, Visible(clip)) << c.style << " " << clip;
        }
        if (c.style == 7) {
            // The values split into 10, 30 and x, because a run of commas cuts once and the last
            // comma adds nothing. The buttons are filled in order without a gap, and a value need
            // not be a number.
            EXPECT_EQ("top up", Text("bgrechargegroup.txttitle"));
            EXPECT_EQ("10", Text("bgrechargegroup.btnrecharge01.text"));
            EXPECT_EQ("30", Text("bgrechargegroup.btnrecharge02.text"));
            EXPECT_EQ("x", Text("bgrechargegroup.btnrecharge03.text"));
        }
        if (c.style == 10) {
            EXPECT_EQ("one", Text("bgmai.textmai01"));
            EXPECT_EQ("two", Text("bgmai.textmai02"));
        }
        box->CancelMsg(nullptr);
    }
}

TEST_F(DlgMsgBoxTest, RechargeButtonsWithoutAValueAreEmptied)
{
    // The first message fills all three buttons and the second has a value for just one. Without
    // emptying, 20 and 30 would still stand on the other two.
    for (const char* values : {"10,20,30", "5"}) {
        DlgMsgBox::tag_MsgItem item;
        item.text = "top up";
        item.style = 7;
        item.rechargeValues = values;
        box->ShowMsg(item, true);
    }
    EXPECT_EQ("5", Text("bgrechargegroup.btnrecharge01.text"));
    EXPECT_EQ("", Text("bgrechargegroup.btnrecharge02.text"));
    EXPECT_EQ("", Text("bgrechargegroup.btnrecharge03.text"));
    box->CancelMsg(nullptr);
}

TEST_F(DlgMsgBoxTest, TheLongTextScrollsFreely)
{
    DlgMsgBox::tag_MsgItem item;
    item.text = "vip";
    item.style = 11;
    item.vipText = "a long text";
    box->ShowMsg(item, false);
    box->ShowMsg(item, false); // the list is set up again, registered once
    EXPECT_EQ("a long text", Text("bgvip.textvip"));
    fplayer::character* self = menu.GetMovie()->Find("TST.msgbox");
    const float top = GetClipMember(Clip("bgvip.textvip"), "_y");
    // A drag on the box itself moves the text, never past its top.
    RoradeVO::Cursor c;
    // The press at 300 sets the start, and the move to 270 shifts the text up by 30 at the next
    // update; a list registered twice could shift it twice. Moving on to 400 would put the text
    // 100 below its top, but it stops at the top.
    c.y = 300;
    box->onPressed(nullptr, self, 0, c);
    c.y = 270;
    box->onDragged(nullptr, self, 0, c);
    box->Update(20);
    EXPECT_FLOAT_EQ(top - 30.0f, GetClipMember(Clip("bgvip.textvip"), "_y"));
    c.y = 400;
    box->onDragged(nullptr, self, 0, c);
    box->Update(20);
    EXPECT_FLOAT_EQ(top, GetClipMember(Clip("bgvip.textvip"), "_y"));
}

TEST_F(DlgMsgBoxTest, InAMatchTheFishTakesNoControlWhileTheBoxShows)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    Show("lobby", "A");
    EXPECT_TRUE(hero->HasControl()); // no match running
    box->CancelMsg(nullptr);
    // Creating the IGM is what makes the box treat this as a match. From here on, showing takes
    // control from the fish, and the answer that closes the box gives it back.
    IGM* igm = IGM::newInstance();
    Show("match", "B");
    EXPECT_FALSE(hero->HasControl());
    Click("btnYes");
    EXPECT_TRUE(hero->HasControl());
    // Another screen holds the fish: withdrawing messages from the hidden box keeps it held.
    hero->SetControl(false);
    box->CancelMsg(nullptr);
    box->Clear();
    EXPECT_FALSE(hero->HasControl());
    // The pointer is cleared before the delete, so that the box, which is torn down later, finds
    // no match through it.
    IGM::s_instance = nullptr;
    delete igm;
    testkit::DropActorRegistries();
}

TEST_F(DlgMsgBoxTest, OpeningInAMatchClosesTheScreensOfTwoMatchSlots)
{
    IGM* igm = IGM::newInstance();
    // The dialogs are built on this menu, whose movie has their clips, but sit in the slots of the
    // IGM, where the box looks for them.
    auto* slot22 = new TestDlg(&menu, "ingame22");
    auto* slot21 = new TestDlg(&menu, "ingame21");
    igm->SetDlg(22, slot22);
    igm->SetDlg(21, slot21);
    slot22->Show(true);
    slot21->Show(true);
    Show("match", "A");
    EXPECT_TRUE(box->IsShow());
    EXPECT_FALSE(slot22->IsShow());
    EXPECT_FALSE(slot21->IsShow());
    // Closing the box does not bring them back; the next opening closes them again.
    Click("btnYes");
    EXPECT_FALSE(box->IsShow());
    EXPECT_FALSE(slot22->IsShow());
    slot22->Show(true);
    Show("again", "B");
    EXPECT_FALSE(slot22->IsShow());
    box->CancelMsg(nullptr);
    IGM::s_instance = nullptr;
    delete igm;
    // Outside a match nothing else closes.
    auto* other = new TestDlg(&menu, "ingame22");
    menu.SetDlg(7, other);
    other->Show(true);
    Show("lobby", "C");
    EXPECT_TRUE(other->IsShow());
}

TEST_F(DlgMsgBoxTest, AModalBoxEndsChatTypingWithoutSending)
{
    CGM* cgm = CGM::newInstance();
    auto* chat = new DlgChatText(&menu, "chattext");
    auto* panel = new DlgChatControl(&menu, "chatpanel");
    cgm->SetDlg(CGM::DLG_CHAT_TEXT, chat);
    cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
    chat->Init();
    chat->Show(true);
    panel->Show(true);
    chat->SetInputText("typed");
    chat->ActiveEditInput(true);
    // A box that lets the screen under it work leaves the typing alone.
    box->ShowMsg("notice", nullptr, 10, 2, 1, false, false, false, false, false, "", "", false, false);
    // The box above differs from Show in its eighth argument, which is false here. That flag
    // decides whether typing ends, the text is dropped and the panel closes.
    EXPECT_TRUE(chat->IsEditInputActive());
    EXPECT_TRUE(panel->IsShow());
    Show("modal", "A");
    EXPECT_FALSE(chat->IsEditInputActive());
    EXPECT_EQ("", chat->GetInputText()) << "the typed text is dropped, not sent";
    EXPECT_FALSE(panel->IsShow());
    // Not typing: nothing more to end, and the panel is left as it is.
    panel->Show(true);
    chat->SetInputText("kept");
    Show("modal again", "B");
    EXPECT_EQ("kept", chat->GetInputText());
    EXPECT_TRUE(panel->IsShow());
    box->CancelMsg(nullptr);
    CGM::s_instance = nullptr;
    delete cgm;
}

TEST(StdStringSplit, CutsAtRunsOfDelimiters)
{
    struct Case {
        const char* in;
        std::vector<std::string> out;
    };
    // A run of delimiters cuts once, and each character of the delimiter string is one. A
    // delimiter at the start leaves an empty first piece, one at the end adds none, and an empty
    // input gives one empty piece. The stale entry shows that the output is replaced, not added
    // to.
    const Case cases[] = {{"10,20,30", {"10", "20", "30"}}, {"a,,b", {"a", "b"}}, {",a", {"", "a"}},
                          {"a,,", {"a"}},                   {"", {""}},            {"a;b,c", {"a", "b", "c"}}};
    for (const Case& c : cases) {
        std::vector<std::string> out{"stale"};
        stdString::split(c.in, ",;", out);
        EXPECT_EQ(c.out, out) << c.in;
    }
}

} // namespace
