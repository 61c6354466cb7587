/*
 * Drives text boxes and the one native text view they share from two threads. The test thread acts
 * as the game: a box's calls reach the host in g_sharedInstanceUIView, which runs the matching
 * static CCustomControl function on its own thread through UiDispatcher and waits for it to
 * finish. Text shown or typed belongs to the box in s_activeControl, whichever box the call was
 * made on. The host must be in place before the first box is built, since building it is what
 * creates the view, and the boxes must be gone before the host is. In the fixture's tests the view
 * is read and changed on the UI thread alone.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/TextViewHost.h"
#include "Game/app/UiDispatcher.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/NativeTextView.h"
#include "support/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A GL view whose text operations run on a UI thread of its own, as the platform's do:
// each message is handed over through the dispatcher and logged with the thread it ran on.
class FakeTextHost : public TextViewHost {
public:
    // Returns only once the thread is bound to the dispatcher, so the first box cannot hand over
    // work that has no thread to run on. The wait also keeps the local `bound` alive until the
    // thread has made its last use of it.
    FakeTextHost()
    {
        std::atomic<bool> bound{false};
        // Started in the body and not in the initialiser list, because m_stop is declared after
        // m_thread and must exist before the thread reads it.
        m_thread = std::thread([this, &bound] {
            UiDispatcher& ui = UiDispatcher::Instance();
            ui.BindToCurrentThread();
            m_uiThread = std::this_thread::get_id();
            bound = true;
            ui.ServeUntil([this] { return m_stop.load(); }, 60000);
            ui.Unbind();
        });
        while (!bound)
            std::this_thread::yield();
    }
    ~FakeTextHost() override
    {
        // The flag comes before the wake-up, so that the thread finds it set when it looks again.
        // The join then keeps the members alive until the thread has stopped using them.
        m_stop = true;
        UiDispatcher::Instance().Wake();
        m_thread.join();
    }

    void createAndUpdateTextViewInMainThread() override { Run("create", CCustomControl::RegisterControl); }
    void activeTextViewInMainThread() override { Run("active", CCustomControl::BecomeFirstResponder); }
    void resignTextViewInMainThread() override { Run("resign", CCustomControl::ResignFirstResponder); }
    void copyAndEraseTextFieldInMainThread() override { Run("copy", CCustomControl::CopyAndEraseTextField); }
    void setTextFieldIfEmptyInMainThread() override { Run("ifEmpty", CCustomControl::SetTextFieldIfEmpty); }
    void setEditTextViewPositionInMainThread() override
    {
        Run("position", CCustomControl::SetEditTextViewPosition);
    }

    // Runs fn on the UI thread (the player typing, the view's delegate).
    void OnUi(const std::function<void()>& fn) { ASSERT_TRUE(UiDispatcher::Instance().RunAndWait(fn)); }

    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    bool AllOnUiThread() const { return m_offThread == 0; }

private:
    // The caller is blocked until the work is done, so a test can check the box and the log
    // straight after a call. ASSERT_TRUE leaves just this function when it fails, and the test
    // itself goes on.
    void Run(const char* name, void (*kernel)())
    {
        ASSERT_TRUE(UiDispatcher::Instance().RunAndWait([this, name, kernel] {
            if (std::this_thread::get_id() != m_uiThread)
                ++m_offThread;
            // The function runs before the lock is taken, so no control code runs under the mutex,
            // and a name in the log means that the operation has finished.
            kernel();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.push_back(name);
        }));
    }

    std::thread m_thread;
    std::thread::id m_uiThread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_offThread{0};
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

// The view's state as the UI thread sees it.
struct ViewState {
    std::string text;
    bool hidden = true;
    bool doneHidden = true;
    bool firstResponder = false;
    bool secure = false;
    // The defaults describe a view that does not exist. The tests expect 0 or 2 here, so -1 cannot
    // pass for a keyboard type that was really set.
    int keyboardType = -1;
    int width = 0, height = 0, centreX = 0, centreY = 0;
    int doneX = 0, doneY = 0;
    CCustomControl* tag = nullptr;
};

class CustomControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These values are static and outlive a test. A creation flag left set would keep the next
        // test's first box from asking for a view.
        Reset();
        host = std::make_unique<FakeTextHost>();
        g_sharedInstanceUIView = host.get();
    }
    void TearDown() override
    {
        // The order matters: first no control can reach the host, then the view is released on the
        // UI thread while that still runs, and last the thread is joined.
        g_sharedInstanceUIView = nullptr;
        host->OnUi([] { ReleaseNativeTextView(); });
        host.reset();
        Reset();
    }
    static void Reset()
    {
        CCustomControl::s_activeControl = nullptr;
        CCustomControl::s_bCreateControl = false;
        CCustomControl::s_bIsEditMode = false;
        g_pressedReturn = false;
    }
    // Copies the state on the UI thread, so the test compares a snapshot and does not touch the
    // view itself. Capturing `s` by reference works because OnUi waits. Without a view the
    // defaults come back.
    ViewState View()
    {
        ViewState s;
        host->OnUi([&s] {
            if (!g_textView)
                return;
            s.text = g_textView->text;
            s.hidden = g_textView->hidden;
            s.firstResponder = g_textView->IsFirstResponder();
            s.secure = g_textView->secure;
            s.keyboardType = g_textView->keyboardType;
            s.width = g_textView->width;
            s.height = g_textView->height;
            s.centreX = g_textView->centreX;
            s.centreY = g_textView->centreY;
            s.tag = g_textView->tag;
            s.doneHidden = g_buttonDone->hidden;
            s.doneX = g_buttonDone->centreX;
            s.doneY = g_buttonDone->centreY;
        });
        return s;
    }
    // The player types: the view's text becomes text.
    void Type(const std::string& text)
    {
        host->OnUi([text] { g_textView->text = text; });
    }

    testkit::ScopedScreenSize screen{960, 640};
    std::unique_ptr<FakeTextHost> host;
};

TEST_F(CustomControlTest, ActivationShowsTheValueAndDeactivationHandsTheTypedTextBack)
{
    CCustomEditBox box(100, 200, 300, 40, true, true, true);
    box.SetValue("abc");
    box.SetActive(true);
    EXPECT_TRUE(box.IsActive());
    EXPECT_EQ(CCustomControl::s_activeControl.load(), &box);
    EXPECT_TRUE(CCustomControl::s_bIsEditMode);
    ViewState shown = View();
    EXPECT_EQ(shown.text, "abc");
    EXPECT_FALSE(shown.hidden);
    EXPECT_FALSE(shown.doneHidden);
    EXPECT_TRUE(shown.firstResponder);
    EXPECT_TRUE(shown.secure);
    EXPECT_EQ(shown.keyboardType, 2);
    EXPECT_EQ(shown.tag, &box);

    // The box does not see this text until it is deactivated. The last three bytes are one
    // character in UTF-8 and must come back unchanged.
    Type("hello \xE4\xB8\xAD");
    box.SetActive(false);
    EXPECT_STREQ(box.GetValue(), "hello \xE4\xB8\xAD");
    EXPECT_FALSE(box.IsActive());
    EXPECT_EQ(CCustomControl::s_activeControl.load(), nullptr);
    EXPECT_FALSE(CCustomControl::s_bIsEditMode);
    EXPECT_TRUE(g_pressedReturn);
    ViewState hidden = View();
    EXPECT_TRUE(hidden.hidden);
    EXPECT_TRUE(hidden.doneHidden);
    EXPECT_FALSE(hidden.firstResponder);

    // Building the box gives "create" and the two SetActive calls give the rest. Setting the value
    // of an inactive box hands nothing over.
    EXPECT_EQ(host->Log(), (std::vector<std::string>{"create", "active", "resign"}));
    EXPECT_TRUE(host->AllOnUiThread());
}

TEST_F(CustomControlTest, OnlyTheFirstControlCreatesTheView)
{
    CCustomEditBox a(0, 0, 10, 10, false, false, false);
    CCustomEditBox b(0, 0, 10, 10, false, false, false);
    { CCustomEditBox c(0, 0, 10, 10, false, false, false); }
    std::vector<std::string> log = host->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "create"), 1);
}

// A client started after another in the same process gets a view of its own for its first text
// control: the last client's view went with it.
TEST_F(CustomControlTest, AfterTheViewIsReleasedTheNextControlCreatesItAgain)
{
    { CCustomEditBox first(0, 0, 10, 10, false, false, false); }
    // The host stays the same, so its log holds both creations. Without the release the count
    // would stay at 1, as in the test before.
    host->OnUi([] { ReleaseNativeTextView(); });
    CCustomEditBox next(0, 0, 10, 10, false, false, false);
    std::vector<std::string> log = host->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "create"), 2);
    bool made = false;
    host->OnUi([&made] { made = g_textView != nullptr; });
    EXPECT_TRUE(made);
}

TEST_F(CustomControlTest, ViewIsPlacedOverTheBoxInViewUnits)
{
    // The scale is global, so it is put back even when the test ends early. It is declared before
    // the box and therefore outlasts it, and the box lives at scale 2 throughout.
    struct ScopedScale {
        ScopedScale() { Screen_Scale = 2.0f; }
        ~ScopedScale() { Screen_Scale = 1.0f; }
    } scale;
    CCustomEditBox box(100, 200, 300, 41, false, false, true);
    box.SetActive(true);
    ViewState s = View();
    EXPECT_EQ(s.width, 150);
    // The view is 12 higher than the box, and its centre is moved up by half of that. The extra
    // height therefore lies above the box, and the lower edges stay together: 240.5 against 241
    // before scaling.
    EXPECT_EQ(s.height, 27);             // (41 + 12) / 2 rounded
    EXPECT_EQ(s.centreX, 125);           // (100 + 150) / 2
    EXPECT_EQ(s.centreY, 107);           // (200 + 20 - 6) / 2
    EXPECT_EQ(s.doneX, 446);             // (960 - 0.6 * 115) / 2 rounded
    EXPECT_EQ(s.doneY, 110);
    EXPECT_EQ(s.keyboardType, 0);

    // Moving an active box moves the view at once: (0 + 150) / 2 gives 75 and (0 + 20 - 6) / 2
    // gives 7.
    box.SetPos(0, 0);
    s = View();
    EXPECT_EQ(s.centreX, 75);
    EXPECT_EQ(s.centreY, 7);
}

TEST_F(CustomControlTest, SecondActivationTakesOverAndEitherDeactivationResigns)
{
    CCustomEditBox first(0, 0, 100, 20, false, false, false);
    CCustomEditBox second(0, 50, 100, 20, false, false, false);
    first.SetValue("one");
    second.SetValue("two");
    first.SetActive(true);
    second.SetActive(true);
    EXPECT_EQ(CCustomControl::s_activeControl.load(), &second);
    EXPECT_TRUE(first.IsActive()) << "the first is not resigned";
    EXPECT_EQ(View().text, "two");
    Type("typed");

    // The resign works on s_activeControl and not on the box it is called on. The typed text goes
    // to the second box, the first keeps "one", and the second still counts itself active although
    // the view is hidden.
    first.SetActive(false);
    EXPECT_EQ(CCustomControl::s_activeControl.load(), nullptr);
    EXPECT_TRUE(View().hidden);
    EXPECT_STREQ(second.GetValue(), "typed") << "the active one received the text";
    EXPECT_STREQ(first.GetValue(), "one");
    EXPECT_TRUE(second.IsActive());
}

TEST_F(CustomControlTest, LongTextReachesTheBoxWholeUpToItsSizeAtACharacterBoundary)
{
    CCustomEditBox box(0, 0, 100, 20, false, false, false);
    box.SetActive(true);
    const std::string text300(300, 'x');
    Type(text300);
    box.SetActive(false);
    EXPECT_EQ(std::string(box.GetValue()), text300);

    box.SetActive(true);
    // The three-byte character starts at the last byte that still fits, so it would be cut in two.
    // It is dropped whole, and so is the "tail" behind it: the cut ends the text and does not skip
    // ahead to shorter characters.
    Type(std::string(CCustomEditBox::kMaxValue - 1, 'y') + "\xE4\xB8\xAD" + "tail");
    box.SetActive(false);
    EXPECT_EQ(std::string(box.GetValue()), std::string(CCustomEditBox::kMaxValue - 1, 'y'));
}

TEST_F(CustomControlTest, WidthLimitCountsCjkCharactersTwice)
{
    // A CJK character takes two places: with a limit of 4 two of the three fit, and with 3 the
    // text "ab" stays one short because the next needs two. A limit of 0 means none. The last text
    // is split before its "c" because a hex escape takes in all hex digits that follow, c
    // included.
    struct Case {
        int maxLen;
        const char* text;
        const char* kept;
    } cases[] = {
        {4, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "\xE4\xB8\xAD\xE6\x96\x87"},
        {3, "ab\xE4\xB8\xAD", "ab"},
        {0, "abcdef", "abcdef"},
        {4, "ab\xE4\xB8\xAD" "c", "ab\xE4\xB8\xAD"},
    };
    for (const Case& c : cases) {
        CCustomEditBox box(0, 0, 10, 10, false, false, false);
        box.SetMaxLen(c.maxLen);
        box.SetValue(c.text);
        EXPECT_STREQ(box.GetValue(), c.kept) << c.maxLen << " " << c.text;
    }
}

TEST_F(CustomControlTest, EditingEndedOnTheUiThreadIsTakenInOnTheGameThread)
{
    CCustomEditBox box(0, 0, 100, 20, false, false, false);
    box.SetActive(true);
    EXPECT_FALSE(box.IsEditEnded());
    // The view's delegate on Return: the text first, then the flag.
    host->OnUi([] {
        g_textView->text = "from the keyboard";
        CCustomControl* c = g_textView->tag;
        CCustomControl::ResignFirstResponder();
        // The flag goes last because the game thread may look at it at once, and the text must
        // already be waiting when it does.
        c->SetEditEnded();
    });
    EXPECT_TRUE(box.IsEditEnded());
    EXPECT_STREQ(box.GetValue(), "from the keyboard");
    EXPECT_TRUE(box.IsActive()) << "the screen deactivates it";

    // A value the game sets afterwards wins over a text not yet taken in.
    box.SetActive(true);
    host->OnUi([] {
        g_textView->text = "stale";
        CCustomControl::ResignFirstResponder();
    });
    // "stale" has left the view but the box has not taken it in yet. Setting a value must discard
    // it, or the next GetValue would bring it back over "newer".
    box.SetValue("newer");
    EXPECT_STREQ(box.GetValue(), "newer");
}

TEST_F(CustomControlTest, CopyAndEraseAndSetIfEmptyActOnAnActiveBox)
{
    CCustomEditBox box(0, 0, 100, 20, false, false, false);
    CCustomControl::SetTextFieldIfEmptyInMainThread("hint");
    // The one entry is the "create" from building the box.
    EXPECT_EQ(host->Log().size(), 1u) << "no active control: nothing is handed over";

    box.SetActive(true);
    CCustomControl::SetTextFieldIfEmptyInMainThread("hint");
    EXPECT_EQ(View().text, "hint");
    // The hint does not replace text that is there, even if that text is an earlier hint.
    CCustomControl::SetTextFieldIfEmptyInMainThread("other");
    EXPECT_EQ(View().text, "hint");

    Type("line one");
    // Hands the line to the box and empties the view without ending the edit, so the player can go
    // on with the next line.
    CCustomControl::CopyAndEraseTextFieldInMainThread();
    EXPECT_STREQ(box.GetValue(), "line one");
    ViewState s = View();
    EXPECT_EQ(s.text, "");
    EXPECT_FALSE(s.hidden) << "the view stays shown";
}

TEST_F(CustomControlTest, DestroyingTheActiveControlLeavesNoPointerToIt)
{
    // A second live box is needed to call SetActive after the active one is gone.
    CCustomEditBox other(0, 0, 10, 10, false, false, false);
    auto box = std::make_unique<CCustomEditBox>(0, 0, 100, 20, false, false, false);
    box->SetActive(true);
    // The destructor has to end the edit itself. The view's tag and s_activeControl both point at
    // the box, and a later resign or copy would write into freed memory through them.
    box.reset();
    EXPECT_EQ(CCustomControl::s_activeControl.load(), nullptr);
    ViewState s = View();
    EXPECT_EQ(s.tag, nullptr);
    EXPECT_TRUE(s.hidden);
    EXPECT_FALSE(s.firstResponder);
    EXPECT_FALSE(CCustomControl::s_bIsEditMode);
    // Nothing reaches the dead control any more.
    other.SetActive(false);
    // Called directly on the UI thread, as the view's delegate would do, with no active control to
    // receive the text.
    host->OnUi([] {
        CCustomControl::ResignFirstResponder();
        CCustomControl::CopyAndEraseTextField();
    });
}

// This test stands outside the fixture because it needs the host pointer to be null. No UI thread
// runs, so g_textView can be read directly here.
TEST(CustomControlNoHostTest, WithoutAGLViewNothingIsHandedOver)
{
    ASSERT_EQ(g_sharedInstanceUIView.load(), nullptr);
    CCustomControl::s_bCreateControl = false;
    {
        CCustomEditBox box(0, 0, 10, 10, false, false, false);
        box.SetValue("kept");
        box.SetActive(true);
        CCustomControl::CopyAndEraseTextFieldInMainThread();
        box.SetActive(false);
        // With no view there is no text to hand back, and the value must not be replaced by an
        // empty one.
        EXPECT_STREQ(box.GetValue(), "kept");
    }
    EXPECT_EQ(g_textView, nullptr);
    EXPECT_EQ(CCustomControl::s_activeControl.load(), nullptr);
    // The flag is shared by the whole process, so it is cleared on the way out as well, for a
    // later first box to create the view.
    CCustomControl::s_bCreateControl = false;
}

} // namespace
