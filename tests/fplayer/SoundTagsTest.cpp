/*
 * Checks how sound tags turn into calls on a sound handler, by building small movies in memory and
 * comparing the recorded calls as text. Loading a movie creates its samples and feeds its stream;
 * running a frame or sending a button event then plays or stops them, and releasing the movie
 * deletes them. The recorder numbers samples from 1 in order of creation, so the numbers in the
 * expected lines are not the character ids used in the tags.
 */
#include "ScriptRig.h"
#include "fplayer/src/fplayer/button.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "support/RecordingSoundHandler.h"
#include "authoring/SwfMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_SoundTagsTest {

using namespace fplayer;
namespace tags = authoring::swftags;
typedef std::vector<std::string> Lines;
typedef std::vector<uint8_t> Bytes;

namespace {

// A recording sound handler installed before the movie loads.
struct SoundRig {
    // Must stay above `rig`: members are built in order and destroyed in reverse, so the handler
    // is there while the movie loads and outlives it to record the deletes.
    testkit::RecordingSoundHandler sounds;
    scripttest::ScriptRig rig;
    explicit SoundRig(const Bytes& body, uint16_t frames = 1) : rig(body, frames) {}
};

// Copies the bytes rather than casting the pointer, so alignment does not matter. The size is
// halved rounding down, so a trailing odd byte is dropped.
std::vector<int16_t> samplesOf(const Bytes& data)
{
    std::vector<int16_t> out(data.size() / 2);
    std::memcpy(out.data(), data.data(), out.size() * 2);
    return out;
}

} // namespace

TEST(SoundTags, WithoutAHandlerSoundTagsLoadAndPlaySilently)
{
    scripttest::ScriptRig rig(tags::cat({tags::defineSound(3, 1, 2, true, false, 2, tags::adpcm(2, {{{0}, {0}, {1}}})),
                                         tags::startSound(3, false, 2), tags::soundStreamHead(2, 10),
                                         tags::soundStreamBlock({1, 2, 3, 4, 5}), tags::showFrame()}));
    ASSERT_TRUE(rig.r);
    rig.r->advance(rig.r->get_frame_time());
    rig.movie()->set_play_state(character::STOP);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(rig.log.lines().empty()) << rig.log.lines().front();
}

TEST(SoundTags, AdpcmDecodesPacketsIntoSixteenBitSamples)
{
    // Two-bit codes from 1000 at step index 0: +10, -13, +5.
    {
        // The first sample is the packet's start value. Code 1 at step 7 adds 7 + 3 = 10 and
        // raises the step to 9; code 3 subtracts 9 + 4 = 13 and raises it to 11; code 0 adds 11 /
        // 2 = 5.
        SoundRig s(tags::cat({tags::defineSound(3, 1, 2, true, false, 4, tags::adpcm(2, {{{1000}, {0}, {1, 3, 0}}})),
                              tags::showFrame()}));
        ASSERT_EQ(1u, s.sounds.sounds.size());
        EXPECT_EQ(Lines{"create 8 bytes 4 samples format 7 rate 22050"}, s.sounds.calls);
        EXPECT_EQ((std::vector<int16_t>{1000, 1010, 997, 1002}), samplesOf(s.sounds.sounds[0]));
    }
    // Stereo, 4097 samples: a full packet of 4096 and one of a single sample.
    {
        // The packet header supplies one sample per channel, so 4095 codes per channel complete
        // the 4096. The last packet is a header with no codes.
        tags::AdpcmPacket full{{100, -100}, {0, 0}, std::vector<uint8_t>(4095 * 2, 0)};
        tags::AdpcmPacket last{{-7, 7}, {3, 3}, {}};
        SoundRig s(tags::cat({tags::defineSound(3, 1, 3, true, true, 4097, tags::adpcm(2, {full, last})),
                              tags::showFrame()}));
        EXPECT_EQ(Lines{"create 16388 bytes 4097 samples format 7 rate 44100 stereo"}, s.sounds.calls);
        const std::vector<int16_t> samples = samplesOf(s.sounds.sounds.at(0));
        // 4097 samples in two interleaved channels make 8194 values. The second packet starts at
        // index 4096 * 2 = 8192, where its own start values must appear.
        ASSERT_EQ(8194u, samples.size());
        EXPECT_EQ(100, samples[0]);
        EXPECT_EQ(-100, samples[1]);
        EXPECT_EQ(-7, samples[8192]);
        EXPECT_EQ(7, samples[8193]);
        EXPECT_EQ(0, s.rig.log.errors());
    }
    // A count beyond the data decodes what is there.
    {
        SoundRig s(tags::cat({tags::defineSound(3, 1, 2, true, false, 4000000000u, tags::adpcm(5, {{{1}, {0}, {1, 2}}})),
                              tags::showFrame()}));
        ASSERT_EQ(1u, s.sounds.calls.size());
        EXPECT_EQ(1, s.rig.log.count("ADPCM samples claimed"));
        // An upper bound, not an exact size: the header and two 5-bit codes take 2 + 16 + 6 + 10 =
        // 34 bits, and the padding to 40 leaves room for one more code. That allows at most four
        // samples.
        EXPECT_GE(4u * 2, s.sounds.sounds[0].size());
        EXPECT_EQ(1, samplesOf(s.sounds.sounds[0]).at(0));
    }
}

TEST(SoundTags, OtherFormatsPassTheirBytes)
{
    struct Case {
        uint8_t format;
        bool is16;
        int passed;
    };
    // Format 3 is the one that depends on the sample size: it is passed as 7 for 16 bits and as 3
    // for 8 bits. The others keep their number, and the data is unchanged in each case.
    for (const Case& c : {Case{3, true, 7}, Case{3, false, 3}, Case{0, true, 0}, Case{2, true, 2}, Case{6, false, 6}}) {
        SCOPED_TRACE(c.format);
        SoundRig s(tags::cat({tags::defineSound(3, c.format, 1, c.is16, false, 2, {1, 2, 3, 4}), tags::showFrame()}));
        EXPECT_EQ(Lines{"create 4 bytes 2 samples format " + std::to_string(c.passed) + " rate 11025"}, s.sounds.calls);
        EXPECT_EQ((Bytes{1, 2, 3, 4}), s.sounds.sounds.at(0));
    }
}

TEST(SoundTags, ADefinedSoundCanBeExportedByName)
{
    SoundRig s(tags::cat({tags::defineSound(3, 3, 1, true, false, 2, {1, 2, 3, 4}), tags::exportAssets({{3, "ding"}}),
                          tags::showFrame()}));
    ASSERT_TRUE(s.rig.r);
    character_def* exported = s.rig.r->get_movie_definition()->get_exported_resource("ding");
    ASSERT_NE(nullptr, exported);
    EXPECT_TRUE(exported->is(13));
    EXPECT_EQ(0, s.rig.log.count("export error"));
}

TEST(SoundTags, StartSoundPlaysOrStopsWhenItsFrameRuns)
{
    SoundRig s(tags::cat({tags::defineSound(3, 3, 0, false, false, 1, {9}), tags::defineSound(4, 3, 0, false, false, 1, {8}),
                          tags::startSound(4, false, 3), tags::startSound(3, true, 0), tags::startSound(9, false, 0),
                          tags::showFrame()}));
    // Character 3 is created first and becomes sample 1, character 4 becomes sample 2. The
    // undefined id 9 leaves a log line but no handler call.
    EXPECT_EQ((Lines{"create 1 bytes 1 samples format 3 rate 5512", "create 1 bytes 1 samples format 3 rate 5512",
                     "play 2 loops 3", "stop 1"}),
              s.sounds.calls);
    EXPECT_EQ(1, s.rig.log.count("start_sound_loader: sound_id 9 is not defined"));
    // The movie's samples go with it.
    s.sounds.calls.clear();
    // Both the root and the player are let go before the deletes are expected.
    s.rig.r = nullptr;
    s.rig.p = nullptr;
    EXPECT_EQ((Lines{"delete 1", "delete 2"}), s.sounds.calls);
}

TEST(SoundTags, ButtonEventsPlayTheirEntries)
{
    tags::ButtonRecord up;
    up.character = 1;
    tags::ButtonRecord hit = up;
    hit.up = false;
    hit.hit = true;
    // Entries: roll out none, roll over sound 3, press none, release sound 4.
    SoundRig s(tags::cat({tags::defineSound(3, 3, 0, false, false, 1, {9}), tags::defineSound(4, 3, 0, false, false, 1, {8}),
                          tags::defineShape(1, 0, 2000, 0, 2000), tags::defineButton2(2, false, {up, hit}, {}),
                          tags::defineButtonSound(2, {0, 3, 0, 4}, 2), tags::placeObject(2, 1, authoring::SwfWriter::Matrix{}),
                          tags::showFrame()}));
    character* button = s.rig.movie()->get_display_list().get_character_at_depth(1);
    ASSERT_NE(nullptr, button);
    s.sounds.calls.clear();
    // Five events are sent but two have a sound, so two plays are expected, in the order of the
    // events and with the loop count of the button's entries.
    for (uint8_t code : {4, 1, 2, 5, 3})
        button->on_event(event_id(code));
    EXPECT_EQ((Lines{"play 1 loops 2", "play 2 loops 2"}), s.sounds.calls);
}

TEST(SoundTags, StreamSoundIsCreatedFedPlayedPausedAndDeleted)
{
    SoundRig s(tags::cat({tags::soundStreamHead(3, 10), tags::soundStreamBlock({1, 2, 3}), tags::soundStreamBlock({}),
                          tags::showFrame(), tags::soundStreamBlock({4}), tags::showFrame()}),
               2);
    ASSERT_TRUE(s.rig.r);
    // Both appends come before the play because the blocks of both frames are read at load time.
    // The empty block causes no append.
    EXPECT_EQ((Lines{"create 0 bytes 10 samples format 3 rate 44100 stereo", "append 1 3 bytes", "append 1 1 bytes",
                     "stop 1", "play 1 loops 0"}),
              s.sounds.calls);
    EXPECT_EQ((Bytes{1, 2, 3, 4}), s.sounds.sounds.at(0));
    s.sounds.calls.clear();
    // Stopping the movie pauses its stream and playing resumes it; the last number in the recorded
    // line is the pause flag.
    s.rig.movie()->set_play_state(character::STOP);
    s.rig.movie()->set_play_state(character::PLAY);
    EXPECT_EQ((Lines{"pause 1 1", "pause 1 0"}), s.sounds.calls);
    s.sounds.calls.clear();
    s.rig.r = nullptr;
    s.rig.p = nullptr;
    EXPECT_EQ(Lines{"delete 1"}, s.sounds.calls);
}

}  // namespace test_SoundTagsTest
}  // namespace
