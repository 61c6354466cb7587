/*
 * Loads small in-memory movies with one button at depth 1, sends it event codes directly, and
 * checks what it does with them. The helper functions assemble the tags, ButtonRig loads them and
 * finds the button again on each use, and a condition action shows that it ran by tracing a word.
 * The tests compare those traces in order, then the button's state, its hit tests and bounds, its
 * record slots and its sound data. State and traces build up inside a rig, so each independent
 * case needs a new one.
 */
#include "ScriptRig.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/button.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {
namespace test_ButtonTest {

using namespace fplayer;
using scripttest::ScriptRig;
namespace tags = authoring::swftags;
typedef authoring::ActionAssembler A;

namespace {

typedef std::vector<std::string> Lines;

// The text is pushed and traced, then the action list is ended; the traced line is the sign that
// this list ran, so each list in a movie needs its own text.
tags::Bytes traceAction(const std::string& text)
{
    return A().trace(A::str(text)).end().bytes();
}

// The conditions are a bit field: the low nine bits select pointer transitions and the bits from 9
// up hold a key code, as in 16 << 9.
tags::ButtonCondAction condAction(uint16_t conditions, const std::string& text)
{
    tags::ButtonCondAction a;
    a.conditions = conditions;
    a.actions = traceAction(text);
    return a;
}

// Shape 1 spans 0..100 x 0..100 pixels; the button (id 2) is placed at depth 1.
tags::Bytes buttonMovie(const tags::Bytes& buttonTags)
{
    // The order matters: the shape comes before the button whose records use it, and the button
    // before the tag that places it as character 2. The 2000 units of the shape make 100 pixels,
    // 20 to a pixel.
    return tags::cat({tags::defineShape(1, 0, 2000, 0, 2000), buttonTags,
                      tags::placeObject(2, 1, authoring::SwfWriter::Matrix{}), tags::showFrame()});
}

// x shifts the record in the same units as the shape, so 4000 moves it 200 pixels to the right.
tags::ButtonRecord record(uint16_t character, bool up, bool hit, int32_t x = 0)
{
    tags::ButtonRecord r;
    r.character = character;
    r.up = up;
    r.hit = hit;
    r.matrix.translateX = x;
    return r;
}

struct ButtonRig : ScriptRig {
    explicit ButtonRig(const tags::Bytes& buttonTags) : ScriptRig(buttonMovie(buttonTags))
    {
        // Drops the lines logged during loading, so that the tests see only what their own events
        // cause.
        log.lines().clear();
    }
    button_character_instance* button()
    {
        character* ch = movie()->get_display_list().get_character_at_depth(1);
        // Clips are the characters that answer is(2), so one of those is never cast to a button.
        // An empty depth gives null too.
        return ch && !ch->is(2) ? static_cast<button_character_instance*>(ch) : nullptr;
    }
    // The button must exist, since its pointer is used unchecked; tests in doubt assert button()
    // first. The result is what on_event returns, true in these tests when an action ran.
    bool send(uint8_t code, uint8_t key = 0)
    {
        event_id ev(code);
        ev.m_key_code = key;
        return button()->on_event(ev);
    }
};

// The entry with two bits, 0x01 | 0x20, runs for either of two events: code 4 in one case below
// and code 6 in another both trace "over".
const std::vector<tags::ButtonCondAction> s_actions = {
    condAction(0x04, "press"),          condAction(0x08, "release"),     condAction(0x40, "outside"),
    condAction(0x10, "dragout"),        condAction(0x01 | 0x20, "over"), condAction(16 << 9, "pgup"),
    condAction(17 << 9, "pgdn"),        condAction(7 << 9, "never"),
};

} // namespace

TEST(Buttons, PointerEventsRunTheirConditionActionsAndSetTheState)
{
    struct Case {
        std::vector<uint8_t> codes;
        Lines traces;
        int state;
    };
    // The state moves even when no action runs: in {4, 5} only code 4 traces, yet code 5 brings
    // the button back to UP. In {1, 7, 6} the pointer is pressed, dragged out and dragged in
    // again, which ends in DOWN.
    const Case cases[] = {
        {{1, 2}, {"press", "release"}, button_character_instance::OVER},
        {{1, 7}, {"press", "dragout"}, button_character_instance::OVER},
        {{1, 7, 3}, {"press", "dragout", "outside"}, button_character_instance::UP},
        {{4, 5}, {"over"}, button_character_instance::UP},
        {{1, 7, 6}, {"press", "dragout", "over"}, button_character_instance::DOWN},
    };
    for (const Case& c : cases) {
        ButtonRig rig(tags::defineButton2(2, false, {record(1, true, true)}, s_actions));
        ASSERT_NE(nullptr, rig.button());
        for (uint8_t code : c.codes)
            rig.send(code);
        EXPECT_EQ(c.traces, rig.traces());
        EXPECT_EQ(c.state, rig.button()->get_button_state());
    }
}

TEST(Buttons, KeyCodesMapThroughTheButtonKeyTable)
{
    ButtonRig rig(tags::defineButton2(2, false, {record(1, true, true)}, s_actions));
    // True because s_actions has entries with a key code in their upper bits.
    EXPECT_TRUE(rig.button()->has_keypress_event());
    EXPECT_TRUE(rig.send(8, 33));  // Key.PGUP: button code 16
    EXPECT_TRUE(rig.send(8, 34));  // Key.PGDN: button code 17
    EXPECT_FALSE(rig.send(8, 35)); // nothing for "end"; code 7 never matches
    EXPECT_EQ((Lines{"pgup", "pgdn"}), rig.traces());
    EXPECT_FALSE(rig.send(9)); // not a button event
}

TEST(Buttons, DefineButtonRunsItsOnlyActionOnRelease)
{
    // The older tag has one action list and no conditions, so the press returns false and only the
    // release runs it.
    ButtonRig rig(tags::defineButton(2, {record(1, true, true)}, traceAction("clicked")));
    EXPECT_FALSE(rig.send(1));
    EXPECT_TRUE(rig.send(2));
    EXPECT_EQ(Lines{"clicked"}, rig.traces());
    EXPECT_FALSE(rig.button()->has_keypress_event());
}

TEST(Buttons, ActionOffsetZeroMeansNoActions)
{
    ButtonRig rig(tags::defineButton2(2, true, {record(1, true, true)}, {}));
    EXPECT_FALSE(rig.send(1));
    EXPECT_FALSE(rig.send(2));
    EXPECT_EQ(Lines{}, rig.traces());
}

TEST(Buttons, OnlyHitAreaRecordsAreHitTested)
{
    // The up record lies at 0..100 px, the hit-only record at 200..300 px.
    ButtonRig rig(tags::defineButton2(2, false, {record(1, true, false), record(1, false, true, 4000)}, {}));
    button_character_instance* b = rig.button();
    // In pixels the points are (50, 50), inside the up record only, and (250, 50), inside the hit
    // record that spans 200..300.
    EXPECT_EQ(nullptr, b->get_topmost_mouse_entity(1000, 1000));
    EXPECT_EQ(b, b->get_topmost_mouse_entity(5000, 1000));
    // The bound is that of the drawn (up) record only.
    rect r;
    b->get_bound(&r);
    EXPECT_FLOAT_EQ(0, r.m_x_min);
    EXPECT_FLOAT_EQ(2000, r.m_x_max);
    // The root's hit test reaches the button through its clip.
    EXPECT_EQ(b, rig.movie()->get_topmost_mouse_entity(5000, 1000));
}

TEST(Buttons, ButtonWithoutRecordsLeavesTheBoundAlone)
{
    ButtonRig rig(tags::defineButton2(2, false, {}, {}));
    // The four different values show that get_bound writes nothing when there is no record, so a
    // caller has to set the rect beforehand.
    rect r(1, 2, 3, 4);
    rig.button()->get_bound(&r);
    EXPECT_FLOAT_EQ(1, r.m_x_min);
    EXPECT_FLOAT_EQ(4, r.m_y_max);
}

TEST(Buttons, ARecordOfAnUnknownIdIsSkipped)
{
    ButtonRig rig(tags::defineButton2(2, false, {record(99, true, true), record(1, true, true)}, s_actions));
    button_character_instance* b = rig.button();
    ASSERT_NE(nullptr, b);
    // The skipped record keeps its slot with a null character, so index 1 still means the second
    // record. Advancing and displaying must step over the null.
    EXPECT_EQ(nullptr, b->get_record_character(0));
    EXPECT_NE(nullptr, b->get_record_character(1));
    EXPECT_EQ(b, b->get_topmost_mouse_entity(1000, 1000));
    rig.r->advance(1.0f);
    b->display();
}

// Button 2 holds itself, and button 3 (defined later) holds 2: neither may build forever.
TEST(Buttons, ARecordHoldingTheButtonItselfIsSkipped)
{
    ButtonRig rig(tags::cat({tags::defineButton2(2, false, {record(2, true, true), record(1, true, true)}, {}),
                             tags::defineButton2(3, false, {record(2, true, true)}, {})}));
    button_character_instance* b = rig.button();
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(nullptr, b->get_record_character(0));
    EXPECT_NE(nullptr, b->get_record_character(1));
    rig.r->advance(1.0f);
    b->display();
}

TEST(Buttons, ButtonSoundsForMissingOrNonButtonIdsAreIgnoredAndASecondReplacesTheFirst)
{
    // Id 7 is not defined and id 1 is the shape, so neither tag has a button to attach to. The two
    // tags for id 2 follow its definition.
    ButtonRig rig(tags::cat({tags::defineButtonSound(7, {1, 0, 0, 0}, 1), tags::defineButtonSound(1, {1, 0, 0, 0}, 1),
                             tags::defineButton2(2, false, {record(1, true, true)}, s_actions),
                             tags::defineButtonSound(2, {3, 0, 4, 0}, 2), tags::defineButtonSound(2, {0, 5, 0, 6}, 3)}));
    button_character_definition* def = static_cast<button_character_definition*>(rig.button()->get_character_def());
    ASSERT_NE(nullptr, def->m_sound);
    // Slot 0 had sound 3 from the first tag and now reads 0: the second tag replaces the whole set
    // and does not merge with it.
    EXPECT_EQ(0, def->m_sound->m_button_sounds[0].m_sound_id);
    EXPECT_EQ(5, def->m_sound->m_button_sounds[1].m_sound_id);
    EXPECT_EQ(3, def->m_sound->m_button_sounds[1].m_sound_style.m_loop_count);
    // Buttons play no sound: events still run their actions.
    EXPECT_TRUE(rig.send(1));
}

}  // namespace test_ButtonTest
}  // namespace
