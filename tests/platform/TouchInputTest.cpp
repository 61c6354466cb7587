#include "Game/app/ApplicationImpl.h"
#include "Game/platform/linux/BusyIndicator.h"
#include "Game/platform/linux/TextInput.h"
#include "Game/platform/linux/TouchInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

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
    EXPECT_EQ(TouchEventFor(TouchPhase::Stationary), -1);
}

TEST(TouchInputTest, MouseDragBecomesOneTouchInLayoutPoints)
{
    TouchMapper m;
    m.SetSizes(1920, 1280, 960.f, 640.f); // a window twice the layout size
    std::vector<TouchSample> out;
    EXPECT_TRUE(m.FromSdlEvent(Mouse(SDL_MOUSEMOTION, 10, 10), out));
    EXPECT_TRUE(out.empty()) << "no button, no touch";
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEMOTION, 300, 400), out);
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

TEST(TouchInputTest, FingersAreTouchesOfTheirOwnAndSynthesisedMouseIsIgnored)
{
    TouchMapper m;
    m.SetSizes(960, 640, 960.f, 640.f);
    std::vector<TouchSample> out;
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), out);
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), out);
    EXPECT_FALSE(m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), out));
    m.FromSdlEvent(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f), out);
    m.FromSdlEvent(Finger(SDL_FINGERUP, 99, 0.6f, 0.25f), out); // never went down
    m.FromSdlEvent(Finger(SDL_FINGERUP, 7, 0.6f, 0.25f), out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[0].x, 480.f);
    EXPECT_FLOAT_EQ(out[0].y, 160.f);
    EXPECT_NE(out[0].id, out[1].id);
    EXPECT_NE(out[0].id, TouchMapper::kMouseTouchId);
    EXPECT_EQ(out[2].phase, TouchPhase::Moved);
    EXPECT_EQ(out[3].phase, TouchPhase::Ended);
    EXPECT_EQ(out[3].id, out[0].id);

    out.clear();
    m.CancelAll(out);
    ASSERT_EQ(out.size(), 1u) << "finger 8 is still down";
    EXPECT_EQ(TouchEventFor(out[0].phase), 1);
}

TEST(TouchInputTest, BlockedViewTakesNoNewTouchesButEndsStartedOnes)
{
    TouchMapper m;
    std::vector<TouchSample> out;
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), out);
    m.SetBlocked(true);
    m.FromSdlEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), out);
    m.FromSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 2, 2), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].phase, TouchPhase::Ended);
}

TEST(TouchInputTest, TouchesBeforeTheApplicationExistsAreDropped)
{
    std::vector<TouchSample> touches{{1, TouchPhase::Began, 1, 1}};
    EXPECT_EQ(DeliverTouches(nullptr, touches), 0);
    ApplicationImpl app; // no game object yet
    EXPECT_EQ(DeliverTouches(&app, touches), 0);
}

TEST(BusyIndicatorTest, BlocksTouchesWhileShown)
{
    std::vector<bool> blocks;
    BusyIndicator indicator;
    indicator.onBlockTouches = [&](bool b) { blocks.push_back(b); };
    indicator.Display(false, false);
    indicator.Display(true, true);
    EXPECT_TRUE(indicator.Shown());
    indicator.Display(false, false);
    EXPECT_FALSE(indicator.Shown());
    EXPECT_EQ(blocks, (std::vector<bool>{true, false}));
}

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
    EXPECT_EQ(ShouldChangeText(&control, c.current, c.start, c.length, c.replacement), c.expected);
}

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
                      TextCase{4, false, "\xe4\xb8\xad", "\xe6\x96\x87", 3, 0, TextChange::Allow}, // 2 + 2
                      TextCase{4, false, "\xe4\xb8\xad", "\xe6\x96\x87x", 3, 0, TextChange::Refuse},
                      TextCase{10, false, "abc", "x", 99, 99, TextChange::Allow})); // range held to the text

TEST(TextInputViewTest, ReturnEndsSingleLineEditing)
{
    TextControl control;
    control.maxLength = 5;
    TextInputView view;
    std::vector<bool> active;
    view.setTextInputActive = [&](bool on) { active.push_back(on); };
    g_recoverFromInterrupt = false;
    view.BeginEditing(&control, "ab");
    view.OnTextInput("cdefg");
    EXPECT_EQ(view.Text(), "ab") << "the paste would pass the limit";
    view.OnTextInput("\xe4\xb8\xad"); // counts 2
    view.OnTextInput("d");
    EXPECT_EQ(view.Text(), "ab\xe4\xb8\xad" "d");
    view.OnBackspace();
    view.OnBackspace();
    EXPECT_EQ(view.Text(), "ab");
    view.OnTextInput("\n");
    EXPECT_EQ(view.Text(), "ab") << "Return inserts nothing in a single-line control";
    EXPECT_TRUE(control.editingFinished);
    EXPECT_TRUE(view.PressedReturn());
    EXPECT_FALSE(view.IsEditing());
    EXPECT_TRUE(g_recoverFromInterrupt.exchange(false));
    EXPECT_EQ(active, (std::vector<bool>{true, false}));
}

TEST(TextInputViewTest, FocusLossFinishesEditingOnce)
{
    TextControl control;
    control.multiLine = true;
    TextInputView view;
    view.BeginEditing(&control, "");
    view.OnTextInput("a");
    view.OnTextInput("\n");
    EXPECT_EQ(view.Text(), "a\n");
    EXPECT_TRUE(view.IsEditing());
    view.ShouldEndEditing();
    EXPECT_TRUE(control.editingFinished);
    EXPECT_FALSE(view.IsEditing());
    g_recoverFromInterrupt = false;
}

} // namespace
