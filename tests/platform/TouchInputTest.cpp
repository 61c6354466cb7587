/*
 * Checks how SDL input reaches the game, as touches and as text edits. A TouchMapper scales mouse
 * and finger events from the window to layout points and appends TouchSample entries to the
 * caller's vector; TouchEventFor then gives the event number for a phase. On the text side,
 * ShouldChangeText rules on a single edit, and a TextInputView applies typed text to real
 * CCustomEditBox controls. Those controls and the view meet through globals, so the fixture must
 * set these before a box becomes active and clear them afterwards.
 */
#include "Game/app/ApplicationImpl.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/NativeTextView.h"
#include "Game/platform/linux/BusyIndicator.h"
#include "Game/platform/linux/TextInput.h"
#include "Game/platform/linux/TouchInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// SDL_Event is a union, so the type decides which member may be filled; button is ignored for
// motion. The default which of 0 stands for a real mouse, as opposed to SDL_TOUCH_MOUSEID.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// Unlike the mouse, which reports window pixels, SDL gives finger positions as fractions of the
// window from 0 to 1.
SDL_Event Finger(Uint32 type, long long id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(TouchInputTest, PhasesMapToViewEvents)
{
    EXPECT_EQ(TouchEventFor(TouchPhase::Began), 0);
    EXPECT_EQ(TouchEventFor(TouchPhase::Moved), 2);
    EXPECT_EQ(TouchEventFor(TouchPhase::Ended), 1);
    EXPECT_EQ(TouchEventFor(TouchPhase::Cancelled), 1) << "a cancelled touch arrives as released";
    // The value -1 means that there is no event to send for this phase.
    EXPECT_EQ(TouchEventFor(TouchPhase::Stationary), -1);
}

TEST(TouchInputTest, MouseDragBecomesOneTouchInLayoutPoints)
{
    TouchMapper m;
    // The scale is 1920 / 960 = 2, so the press at (100, 200) becomes (50, 100) and the move to x
    // 300 becomes 150.
    m.SetSizes(1920, 1280, 960.f, 640.f); // a window twice the layout size
    std::vector<TouchSample> out;
    // The return value says whether the event was taken, not whether it made a touch: a motion
    // without a button is taken and adds nothing.
    EXPECT_TRUE(m.FromSdlEvent(Mouse(SDL_MOUSEMOTION, 10, 10), out));
    EXPECT_TRUE(out.empty()) << "no button, no touch";
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEMOTION, 300, 400), out);
    // The right button must neither start a second touch nor disturb the drag in progress.
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 5000, -20), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(out[0].x, 50.f);
    EXPECT_FLOAT_EQ(out[0].y, 100.f);
    EXPECT_EQ(out[1].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(out[1].x, 150.f);
    EXPECT_EQ(out[2].phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(out[2].x, 960.f) << "outside the window is held to its edge";
    EXPECT_FLOAT_EQ(out[2].y, 0.f);
    for (const auto& t : out)
        EXPECT_EQ(t.id, TouchMapper::kMouseTouchId);
}

// A window of any size shows the whole layout at the largest scale that fits, centred between
// bands; a click lands on the layout point drawn under it, and one on a band is no touch.
TEST(TouchInputTest, ClicksLandOnThePictureOfAResizedWindow)
{
    // The picture is in window pixels, the expected x and y in layout points. For 720x640 the
    // scale is min(720 / 960, 640 / 640) = 0.75, giving a 720x480 picture at y (640 - 480) / 2 =
    // 80. A click at (90, 140) is then (90 / 0.75, 60 / 0.75) = (120, 80).
    const struct {
        int windowW, windowH;
        LayoutRect picture;
        int clickX, clickY;
        bool touch;
        float x, y;
    } cases[] = {
        {960, 640, {0, 0, 960, 640}, 300, 200, true, 300.f, 200.f},
        {1920, 1280, {0, 0, 1920, 1280}, 300, 200, true, 150.f, 100.f},
        {480, 320, {0, 0, 480, 320}, 479, 319, true, 958.f, 638.f},
        // Wider than the layout: bands left and right.
        {1280, 640, {160, 0, 960, 640}, 160, 0, true, 0.f, 0.f},
        {1280, 640, {160, 0, 960, 640}, 640, 320, true, 480.f, 320.f},
        {1280, 640, {160, 0, 960, 640}, 100, 320, false, 0.f, 0.f},
        {1280, 640, {160, 0, 960, 640}, 1125, 320, false, 0.f, 0.f},
        // Taller: bands above and below, the picture scaled down.
        {720, 640, {0, 80, 720, 480}, 360, 320, true, 480.f, 320.f},
        {720, 640, {0, 80, 720, 480}, 90, 140, true, 120.f, 80.f},
        {720, 640, {0, 80, 720, 480}, 360, 79, false, 0.f, 0.f},
        {720, 640, {0, 80, 720, 480}, 360, 560, false, 0.f, 0.f},
        // Larger in both, another aspect: scaled up with bands.
        {1600, 900, {125, 0, 1350, 900}, 800, 450, true, 480.f, 320.f},
        {1600, 900, {125, 0, 1350, 900}, 125 + 135, 90, true, 96.f, 64.f},
        // A degenerate window still maps somewhere sane.
        {0, 0, {0, 0, 1, 1}, 0, 0, true, 0.f, 0.f},
    };
    for (const auto& c : cases) {
        const LayoutRect r = FitLayout(c.windowW, c.windowH, 960, 640);
        EXPECT_EQ(r.x, c.picture.x) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(r.y, c.picture.y) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(r.width, c.picture.width) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(r.height, c.picture.height) << c.windowW << "x" << c.windowH;

        TouchMapper m;
        m.SetSizes(c.windowW, c.windowH, 960.f, 640.f);
        std::vector<TouchSample> out;
        // The press counts as taken even on a band, where it yields no sample.
        EXPECT_TRUE(m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, c.clickX, c.clickY), out));
        // The release is sent in every case: after a press on a band it must not produce an Ended
        // for a touch that never began.
        m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONUP, c.clickX, c.clickY), out);
        const std::string at = std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " +
                               std::to_string(c.clickX) + "," + std::to_string(c.clickY);
        if (!c.touch) {
            EXPECT_TRUE(out.empty()) << at;
            continue;
        }
        ASSERT_EQ(out.size(), 2u) << at;
        EXPECT_NEAR(out[0].x, c.x, 0.01f) << at;
        EXPECT_NEAR(out[0].y, c.y, 0.01f) << at;
        EXPECT_EQ(out[1].phase, TouchPhase::Ended) << at;
    }
}

// A drag that leaves the picture for a band is held at the picture's edge; a finger lands
// through the same transform as the mouse.
TEST(TouchInputTest, DragsIntoABandStopAtThePictureEdge)
{
    TouchMapper m;
    m.SetSizes(720, 640, 960.f, 640.f); // picture 720x480 at y 80
    std::vector<TouchSample> out;
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 360, 320), out);
    // The picture covers y 80 to 560. The move to 10 lies above it and is held at 0, and the
    // release at 630 lies below it and is held at 640.
    m.FromSdlEvent(Mouse(SDL_MOUSEMOTION, 360, 10), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 360, 630), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[1].y, 0.f);
    EXPECT_FLOAT_EQ(out[2].y, 640.f);
    out.clear();
    // Fractions refer to the window, bands included: x is 0.25 * 720 / 0.75 = 240, and y is (0.5 *
    // 640 - 80) / 0.75 = 320. The second finger is at 0.05 * 640 = 32, above the picture's top at
    // 80.
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 4, 0.25f, 0.5f), out);
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.05f), out); // on the band above
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].x, 240.f);
    EXPECT_FLOAT_EQ(out[0].y, 320.f);
}

// A view that cannot scale keeps the picture at its size in the window's lower left corner:
// clicks land there, and one above or beside it is no touch.
TEST(TouchInputTest, AnUnscaledPictureTakesClicksAtTheLowerLeft)
{
    TouchMapper m;
    // The last argument turns scaling off. The 960x640 picture then covers x 0 to 960 and y 160 to
    // 800, so the click at y 360 lands on 360 - 160 = 200, while y 100 is above the picture and x
    // 1000 beside it.
    m.SetSizes(1280, 800, 960.f, 640.f, false);
    std::vector<TouchSample> out;
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 300, 360), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 300, 360), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 300, 100), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1000, 500), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].x, 300.f);
    EXPECT_FLOAT_EQ(out[0].y, 200.f);
}

TEST(TouchInputTest, FingersAreTouchesOfTheirOwnAndSynthesisedMouseIsIgnored)
{
    TouchMapper m;
    m.SetSizes(960, 640, 960.f, 640.f);
    std::vector<TouchSample> out;
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), out);
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), out);
    // SDL can also report a finger as a mouse event with this id. Taking it would add a second
    // touch for the same finger, so it is refused and the call returns false.
    EXPECT_FALSE(m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), out));
    m.FromSdlEvent(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f), out);
    // An unknown finger leaves no sample; an Ended without a Began would confuse whoever tracks
    // touches by id.
    m.FromSdlEvent(Finger(SDL_FINGERUP, 99, 0.6f, 0.25f), out); // never went down
    m.FromSdlEvent(Finger(SDL_FINGERUP, 7, 0.6f, 0.25f), out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[0].x, 480.f);
    EXPECT_FLOAT_EQ(out[0].y, 160.f);
    EXPECT_NE(out[0].id, out[1].id);
    EXPECT_NE(out[0].id, TouchMapper::kMouseTouchId);
    EXPECT_EQ(out[2].phase, TouchPhase::Moved);
    EXPECT_EQ(out[3].phase, TouchPhase::Ended);
    // A finger keeps its touch id from press to release, so the game can match the samples.
    EXPECT_EQ(out[3].id, out[0].id);

    out.clear();
    // Finger 7 has already ended, so only finger 8 is cancelled, and its phase reaches the view as
    // a release.
    m.CancelAll(out);
    ASSERT_EQ(out.size(), 1u) << "finger 8 is still down";
    EXPECT_EQ(TouchEventFor(out[0].phase), 1);
}

TEST(TouchInputTest, BlockedViewTakesNoNewTouchesButEndsStartedOnes)
{
    TouchMapper m;
    std::vector<TouchSample> out;
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), out);
    // Blocking refuses only new touches. The mouse press made before it still gets its release,
    // otherwise the game would go on seeing a button held down.
    m.SetBlocked(true);
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 2, 2), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].phase, TouchPhase::Ended);
}

TEST(TouchInputTest, TouchesBeforeTheApplicationExistsAreDropped)
{
    std::vector<TouchSample> touches{{1, TouchPhase::Began, 1, 1}};
    // Both a null application and one without a game object give 0 delivered touches, so input
    // that arrives during startup is harmless.
    EXPECT_EQ(DeliverTouches(nullptr, touches), 0);
    ApplicationImpl app; // no game object yet
    EXPECT_EQ(DeliverTouches(&app, touches), 0);
}

TEST(BusyIndicatorTest, BlocksTouchesWhileShown)
{
    std::vector<bool> blocks;
    BusyIndicator indicator;
    indicator.onBlockTouches = [&](bool b) { blocks.push_back(b); };
    // Hiding an indicator that is not shown reports nothing. The callback runs only on a change,
    // which is why blocks ends with one true and one false.
    indicator.Display(false, false);
    indicator.Display(true, true);
    EXPECT_TRUE(indicator.Shown());
    indicator.Display(false, false);
    EXPECT_FALSE(indicator.Shown());
    EXPECT_EQ(blocks, (std::vector<bool>{true, false}));
}

// One edit and its verdict: start and length give the range of current that replacement takes
// over. They count bytes, so the end of a single three-byte character is 3, while max counts such
// a character as 2. A max of 0 means no limit.
struct TextCase {
    int max;
    bool multiLine;
    const char* current;
    const char* replacement;
    size_t start, length;
    TextChange expected;
};

class TextRuleTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRuleTest, DecidesTheChange)
{
    const TextCase& c = GetParam();
    TextControl control;
    control.maxLength = c.max;
    control.multiLine = c.multiLine;
    // The range comes before the replacement here, the other way round from the struct.
    EXPECT_EQ(ShouldChangeText(&control, c.current, c.start, c.length, c.replacement), c.expected);
}

// The limit applies to the text after the edit. Replacing two of ten characters by two gives 10 -
// 2 + 2 = 10 and passes; adding a three-byte character and an x to another gives 2 + 2 + 1 = 5 and
// fails a limit of 4. Return is judged first in a single-line control and ends editing instead of
// being inserted.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextRuleTest,
    ::testing::Values(TextCase{10, false, "abc", "\n", 3, 0, TextChange::EndByReturn},
                      TextCase{10, true, "abc", "\n", 3, 0, TextChange::Allow},
                      TextCase{0, false, "abcdefghijklmnop", "x", 16, 0, TextChange::Allow},      // no limit
                      TextCase{10, false, "abcdefghi", "x", 9, 0, TextChange::Allow},              // reaches 10
                      TextCase{10, false, "abcdefghij", "x", 10, 0, TextChange::Refuse},           // would be 11
                      TextCase{10, false, "abcdefghijk", "", 10, 1, TextChange::Allow},            // deletion
                      TextCase{10, false, "abcde", "fghijklmnop", 5, 0, TextChange::Refuse},       // a paste
                      TextCase{10, false, "abcdefghij", "xy", 8, 2, TextChange::Allow},            // replaces 2
                      TextCase{10, false, "abcde", "fghij", 5, 0, TextChange::Allow},             // a paste that fits
                      TextCase{10, false, "abcdefghijkl", "x", 12, 0, TextChange::Refuse},        // already over
                      TextCase{4, false, "\xe4\xb8\xad", "\xe6\x96\x87", 3, 0, TextChange::Allow}, // 2 + 2
                      TextCase{4, false, "\xe4\xb8\xad", "\xe6\x96\x87x", 3, 0, TextChange::Refuse},
                      TextCase{10, false, "abc", "x", 99, 99, TextChange::Allow})); // range held to the text

// The GL view's text input with the real text controls; no UI thread is bound, so every
// hand-over runs at once on this thread.
class TextInputViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are static and outlive a test, so each one starts from a known state even if an
        // earlier test stopped halfway.
        CCustomControl::s_bCreateControl = false;
        CCustomControl::s_activeControl = nullptr;
        view.setTextInputActive = [this](bool on) { keyboard.push_back(on); };
        view.keyboardHeightChanged = [this](int height) { keyboardHeights.push_back(height); };
        // The view is published only once its callbacks are set, so an activated box finds it
        // complete.
        g_sharedInstanceUIView = &view;
        g_recoverFromInterrupt = false;
    }
    void TearDown() override
    {
        // The global pointer is withdrawn first; view itself is a member and is destroyed only
        // after TearDown.
        g_sharedInstanceUIView = nullptr;
        ReleaseNativeTextView();
        CCustomControl::s_bCreateControl = false;
        CCustomControl::s_activeControl = nullptr;
        g_recoverFromInterrupt = false;
    }

    TextInputView view;
    // Records each request to show or hide the keyboard, in order, so a test can spot a missing or
    // a doubled one.
    std::vector<bool> keyboard;
    std::vector<int> keyboardHeights;
};

TEST_F(TextInputViewTest, ReturnEndsSingleLineEditing)
{
    CCustomEditBox box(0, 0, 100, 20, false, false, false);
    box.SetMaxLen(5);
    box.SetValue("ab");
    EXPECT_FALSE(view.IsEditing());
    // Activating the box is what starts editing: it reaches the view through the global set in
    // SetUp and passes its value to g_textView.
    box.SetActive(true);
    ASSERT_TRUE(view.IsEditing());
    ASSERT_EQ(view.CurTextView(), g_textView);
    // Two characters plus five would make 7 against a limit of 5. The whole paste is refused, not
    // trimmed to the three that would fit.
    view.OnTextInput("cdefg");
    EXPECT_EQ(g_textView->text, "ab") << "the paste would pass the limit";
    view.OnTextInput("\xe4\xb8\xad"); // counts 2
    // The text now counts 2 + 2 + 1 = 5, exactly the limit, which is still allowed.
    view.OnTextInput("d");
    EXPECT_EQ(g_textView->text, "ab\xe4\xb8\xad" "d");
    view.OnBackspace();
    // The first backspace took the d; this one removes all three bytes of the character at once,
    // never leaving half of it.
    view.OnBackspace();
    EXPECT_EQ(g_textView->text, "ab");
    view.OnTextInput("c");
    view.OnTextInput("\n");
    EXPECT_TRUE(box.IsEditEnded());
    EXPECT_STREQ(box.GetValue(), "abc") << "Return inserts nothing in a single-line control";
    EXPECT_TRUE(g_pressedReturn);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_TRUE(g_textView->hidden);
    EXPECT_TRUE(box.IsActive()) << "the screen deactivates it";
    // Exchange reads the flag and clears it in one step.
    EXPECT_TRUE(g_recoverFromInterrupt.exchange(false)) << "the touch pad was reset";
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    // The game hears of the keyboard as it comes and goes; a desktop keyboard covers nothing.
    EXPECT_EQ(keyboardHeights, (std::vector<int>{0, 0}));
    // Input that arrives after editing has ended must not reach the box.
    view.OnTextInput("late");
    EXPECT_STREQ(box.GetValue(), "abc");
    // The box is a local object, so it is deactivated while it still exists.
    box.SetActive(false);
}

TEST_F(TextInputViewTest, FocusLossAndTheDoneButtonFinishEditing)
{
    CCustomEditBox box(0, 0, 100, 20, false, false, true);
    box.SetMultiLine(true);
    box.SetActive(true);
    EXPECT_FALSE(g_buttonDone->hidden);
    view.OnTextInput("a");
    view.OnTextInput("\n");
    EXPECT_EQ(g_textView->text, "a\n") << "a multi-line control takes the newline";
    // Losing focus ends editing just as the Done button does, and the text is handed to the box.
    view.LoseFocus();
    EXPECT_TRUE(box.IsEditEnded());
    EXPECT_STREQ(box.GetValue(), "a\n");
    EXPECT_FALSE(view.IsEditing());
    view.LoseFocus(); // nothing left to end

    // Activating the box again clears its ended mark and starts from the stored value, so the b
    // typed next follows "a\n".
    box.SetActive(true);
    EXPECT_FALSE(box.IsEditEnded());
    view.OnTextInput("b");
    g_buttonDone->Press();
    EXPECT_TRUE(box.IsEditEnded());
    EXPECT_STREQ(box.GetValue(), "a\nb");
    EXPECT_TRUE(g_buttonDone->hidden);
    box.SetActive(false);
    // One on and one off for each of the two sessions: neither the second LoseFocus nor
    // deactivating a box that has already ended asks for the keyboard again.
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false, true, false}));
}

TEST_F(TextInputViewTest, TheGameResigningIsNotAFocusLoss)
{
    CCustomEditBox box(0, 0, 100, 20, false, false, false);
    box.SetActive(true);
    view.OnTextInput("xyz");
    // Deactivation by the game stops the view's editing and keeps the typed text, but leaves the
    // box unmarked, so code that polls IsEditEnded does not take it for a finished entry.
    box.SetActive(false);
    EXPECT_FALSE(box.IsEditEnded()) << "only the player ends editing";
    EXPECT_STREQ(box.GetValue(), "xyz");
    EXPECT_FALSE(view.IsEditing());
}

} // namespace
