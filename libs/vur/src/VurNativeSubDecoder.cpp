/*
 * Plays a bank's music by stringing segments together in three slots: current, old and dying.
 * SetState records a requested state, and UpdateSegmentsStates puts it into effect at once, at a
 * switch point found by Run, or at the end of a pass found by EndOfBody, moving the slots down
 * from current to old to dying. Run then decodes a lone full-level segment straight into the
 * output, or mixes the live slots with their fades, and finally frees the finished ones. The codec
 * classes at the end only fetch frames for a slot. All progress lives in m_s, so copying it takes
 * or restores a snapshot.
 */
#include "vur/src/VurNativeSubDecoder.h"
#include "vur/src/VurStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vur {

// Grown on demand by MixMultipleSegments and shared by all sequencers, so two of them must not mix
// at the same time.
std::vector<int32_t> VurNativeSubDecoder::s_pMixingBuffer;

namespace {
// Full gain. The mixer drops 15 bits, leaving at most 32768, so the product with a 16-bit sample
// still fits in 32 bits.
constexpr int32_t kUnity = 1 << 30;
// Frames over which a segment pushed into the dying slot fades when neither a rule nor a running
// fade-out gives a length.
constexpr int kDyingFade = 256;

// Exit points 1 to 3 name no frame: they act as "now".
int ExitPoint(const TransitionRule& r) { return (r.exitPoint >= 1 && r.exitPoint <= 3) ? 0 : r.exitPoint; }

// Zero and negative counts stay as they are. EndOfBody stops only at 0, so a negative count loops
// until a state change ends it.
void CountDownLoops(int32_t& count)
{
    if (count > 0)
        --count;
}
} // namespace

// The bank and the playlists are kept by reference and must outlive the sequencer; Reset copies
// the playlists again from there.
VurNativeSubDecoder::VurNativeSubDecoder(StreamCursorInterface* stream, const NativeBankTables& bank,
                                         const NativePlaylistsManager& playlists)
    : m_stream(stream), m_bank(bank), m_format(bank.format), m_bankPlaylists(playlists)
{
    Reset();
}

void VurNativeSubDecoder::Reset()
{
    m_s = NativeSubDecoderState();
    m_s.playlists = m_bankPlaylists;
    m_s.playlists.ResetAll();
    // Slot indices and roles run in opposite directions: index 0 holds role 3 (dying), index 2
    // holds role 1 (current).
    m_s.slots[NativeSubDecoderState::kDying].Rest(SegmentState::kDying);
    m_s.slots[NativeSubDecoderState::kOld].Rest(SegmentState::kOld);
    m_s.slots[NativeSubDecoderState::kCurrent].Rest(SegmentState::kCurrent);
}

// A snapshot holds positions but neither decoded samples nor the stream's position, so each slot
// is marked to fetch its data anew.
void VurNativeSubDecoder::SetState(const NativeSubDecoderState& in)
{
    m_s = in;
    for (SegmentState& slot : m_s.slots)
        slot.reposition = true;
}

void VurNativeSubDecoder::Clean()
{
    s_pMixingBuffer.clear();
    // clear() alone would keep the capacity. The next mix simply grows the buffer again.
    s_pMixingBuffer.shrink_to_fit();
}

TrackParams VurNativeSubDecoder::GetTrackParams() const
{
    TrackParams t;
    t.channels = m_format.channels;
    t.sampleRate = static_cast<int32_t>(m_format.sampleRate);
    // Output is 16-bit whatever the bank's codec, since both readers deliver int16 samples.
    t.bitsPerSample = 16;
    t.frames = 0;
    return t;
}

int VurNativeSubDecoder::GetBytePositionFromSampleOffset(unsigned frame) const
{
    return static_cast<int>(frame) * m_format.blockAlign;
}

// Seek takes an int, so larger positions are refused before the cast. Consecutive reads find the
// stream already in place and skip the seek.
bool VurNativeSubDecoder::SeekStream(int64_t position)
{
    if (position < 0 || position > INT32_MAX)
        return false;
    return m_stream->Tell() == position || m_stream->Seek(static_cast<int>(position), 0) == 0;
}

// Truncates to whole frames: 0.5 s at 48000 Hz gives 24000. The bound comes before the cast
// because converting an out-of-range double to int is undefined.
int VurNativeSubDecoder::Frames(float seconds) const
{
    const double frames = static_cast<double>(seconds) * m_format.sampleRate;
    constexpr double kBound = 1 << 28; // as the longest segment a bank may hold
    if (!(frames > -kBound && frames < kBound))
        return frames > 0 ? (1 << 28) : (frames < 0 ? -(1 << 28) : 0); // NaN gives 0
    return static_cast<int>(frames);
}

// Returns null for -1 or an index outside the table; callers take that as a change without a rule.
const TransitionRule* VurNativeSubDecoder::Rule(int rule) const
{
    return rule >= 0 && rule < static_cast<int>(m_bank.rules.size()) ? &m_bank.rules[static_cast<size_t>(rule)] : nullptr;
}

// ---- state changes ----

void VurNativeSubDecoder::SetState(int state)
{
    // An unknown state is ignored. A valid one is only noted in entry 2 of states and playlistIds;
    // entry 1 stays the playing state until UpdateSegmentsStates commits the change.
    if (state < 0 || state >= static_cast<int>(m_bank.statePlaylists.size()))
        return;
    const int previous = m_s.states[1];
    // Nothing to do only if the state is both playing and the target. Asking for the playing state
    // while another is pending must go on, to replace that request.
    if (previous == state && m_s.states[2] == state)
        return;
    m_s.states[2] = state;
    m_s.playlistIds[2] = m_bank.statePlaylists[static_cast<size_t>(state)];
    // Drops the rule of a request that was still pending, which would otherwise apply to this one.
    m_s.rules[1] = -1;
    if (previous >= 0) {
        // Rows are the state left, columns the state entered. A missing row gives an empty list,
        // so no rule is set.
        const auto& list = m_bank.transitions.size() > static_cast<size_t>(previous)
                               ? m_bank.transitions[static_cast<size_t>(previous)]
                               : std::vector<TransitionParams>();
        if (static_cast<size_t>(state) < list.size()) {
            m_s.rules[1] = list[static_cast<size_t>(state)].rule;
            m_s.resetPlaylist = list[static_cast<size_t>(state)].reset == 1;
        }
    }
    const TransitionRule* rule = Rule(m_s.rules[1]);
    const SegmentState& current = m_s.slots[NativeSubDecoderState::kCurrent];
    if (rule) {
        const PlaylistElement* next = m_s.playlists.PeekAtNextPlaylistElement(m_s.playlistIds[2]);
        // A rule with an exit point waits for Run to reach the switch point; exit point 0, or
        // nothing playing yet, switches at once.
        if (ExitPoint(*rule) != 0 && next && current.segment >= 0 && current.life >= SegmentState::kPlaying) {
            // A next segment with a lead-in starts early, so that its cue 1 falls on cue 2 of the
            // current one: exit 96000 and entry 24000 give 72000.
            m_s.switchPoint = Cues(current.segment)[2] - (next->startFlag == 1 ? Cues(next->segment)[1] : 0);
            return;
        }
        UpdateSegmentsStates();
    } else if (previous < 0 || current.segment < 0 || current.life < SegmentState::kPlaying) {
        UpdateSegmentsStates();
    }
    // Otherwise the change is taken when the current segment ends its pass, without fades.
}

// Tells whether the current segment, rather than the old one it overlaps, counts as the one being
// played. A synchronous element is judged by gain while a change is pending, others by whether the
// lead-in has passed cue 1.
bool VurNativeSubDecoder::CurrentHasTakenOver() const
{
    const SegmentState& current = m_s.slots[NativeSubDecoderState::kCurrent];
    const SegmentState& old = m_s.slots[NativeSubDecoderState::kOld];
    if (m_s.activeSegments <= 1)
        return true;
    if (m_s.elements[1].synchronous)
        return !(m_s.states[2] != m_s.states[1] && current.gain < old.gain);
    return !(m_s.elements[1].startFlag == 1 && current.segment >= 0 &&
             current.framePosition < Cues(current.segment)[1]);
}

// Picks the element the target playlist plays next. A synchronous rule first carries the playlist
// position over from the list being heard; other changes take the target's own position, reset
// first if asked.
const PlaylistElement* VurNativeSubDecoder::ApplyTransitionRule(int ruleIndex)
{
    const TransitionRule* rule = Rule(ruleIndex);
    const int target = m_s.playlistIds[2];
    if (rule && rule->synchronous) {
        const int playing = m_s.playlistIds[1];
        if (CurrentHasTakenOver()) {
            m_s.playlists.TransposePlaylistParameters(playing, target);
        } else {
            const int older = m_s.playlistIds[0];
            if (older == playing)
                m_s.playlists.SetPlaylistToPreviousState(older);
            m_s.playlists.TransposePlaylistParameters(older, target);
            // The older segment is still the main one, so it goes back to the current slot.
            // UpdateSegmentsStates then fades that one out and SetUpCurrent takes its position.
            // The roles were swapped along with the contents and must be set again.
            std::swap(m_s.slots[NativeSubDecoderState::kCurrent], m_s.slots[NativeSubDecoderState::kOld]);
            m_s.slots[NativeSubDecoderState::kCurrent].role = SegmentState::kCurrent;
            m_s.slots[NativeSubDecoderState::kOld].role = SegmentState::kOld;
        }
        if (Frames(rule->fadeOutDuration) < 1) {
            for (int i : {NativeSubDecoderState::kOld, NativeSubDecoderState::kDying}) {
                if (m_s.slots[i].life >= SegmentState::kPlaying) {
                    // Marked kStopped, not kFinished, because the count is lowered right here;
                    // StopFinishedSlots lowers it only for kFinished and would otherwise count the
                    // slot twice.
                    m_s.slots[i].life = SegmentState::kStopped;
                    m_s.activeSegments = std::max(0, m_s.activeSegments - 1);
                }
            }
        }
        return m_s.playlists.GetPlaylistElement(target, 1, 0);
    }
    // The reset is used up by one transition. It starts out true, so the first rule-free or
    // non-synchronous change resets its target.
    if (m_s.resetPlaylist) {
        m_s.playlists.ResetPlaylist(target);
        m_s.resetPlaylist = false;
    }
    return m_s.playlists.GetPlaylistElement(target, 0, 0);
}

// Commits a pending state change, or else moves on in the same playlist. The outgoing slots are
// moved before SetUpCurrent overwrites the current one, and the histories shift last because the
// steps before still read entry 1 as the playing element.
void VurNativeSubDecoder::UpdateSegmentsStates()
{
    const bool change = m_s.states[1] >= 0 && m_s.states[1] != m_s.states[2];
    const int ruleIndex = change ? m_s.rules[1] : -1;
    const TransitionRule* rule = Rule(ruleIndex);
    const PlaylistElement* found =
        change ? ApplyTransitionRule(ruleIndex) : m_s.playlists.GetPlaylistElement(m_s.playlistIds[2], 0, 0);
    SegmentState& current = m_s.slots[NativeSubDecoderState::kCurrent];
    if (!found || found->segment < 0 || found->segment >= static_cast<int>(m_bank.segments.size())) {
        // Without a valid next element the current segment finishes its pass and does not loop.
        current.loops = current.loopsLeft = 1;
        if (current.life == SegmentState::kPlaying)
            current.life = SegmentState::kPlayingOut;
        else if (current.life < SegmentState::kPlaying)
            m_s.hasData = false; // nothing to play: the bank has ended
        m_s.switchPoint = -1;
        return;
    }
    // Works on a copy, so the rule's flags override the element for this transition without
    // changing the playlist.
    PlaylistElement next = *found;
    if (rule) {
        next.synchronous = rule->synchronous;
        next.startFlag = rule->startFlag;
    }
    // The outgoing segment needs a slot of its own if it must sound on beside the new one: for an
    // exit point, a fade-out, a tail or a lead-in. Otherwise the new segment replaces it in the
    // current slot.
    const bool extra = m_s.activeSegments == 0 ||
                       (rule ? (ExitPoint(*rule) != 0 || rule->fadeOutDuration > 0.0f)
                             : (m_s.elements[1].playToEnd == 1 || next.startFlag == 1));
    if (extra) {
        if (m_s.activeSegments <= 2)
            ++m_s.activeSegments;
        // Dying is filled from old before old is filled from current; the other order would lose
        // the old segment. With three already active, the previous dying segment is dropped.
        if (m_s.activeSegments == 3)
            UpdateDyingSegmentState(ruleIndex);
        if (m_s.activeSegments >= 2)
            UpdateOldSegmentState(ruleIndex);
    }
    SetUpCurrent(next, ruleIndex, extra);
    // Entry 2 is copied, not cleared: entries 1 and 2 being equal is what Run and EndOfBody read
    // as no change pending.
    m_s.states[0] = m_s.states[1];
    m_s.states[1] = m_s.states[2];
    m_s.playlistIds[0] = m_s.playlistIds[1];
    m_s.playlistIds[1] = m_s.playlistIds[2];
    m_s.elements[0] = m_s.elements[1];
    m_s.elements[1] = next;
    m_s.rules[0] = m_s.rules[1];
    ComputeSwitchPoint();
}

// Fills the current slot with the next segment and sets its fade-in. It must run after
// UpdateOldSegmentState, which copies the outgoing segment from this slot.
void VurNativeSubDecoder::SetUpCurrent(const PlaylistElement& next, int ruleIndex, bool extraSlot)
{
    SegmentState& slot = m_s.slots[NativeSubDecoderState::kCurrent];
    const std::vector<int32_t>& cues = Cues(next.segment);
    const int start = next.startFlag == 1 ? 0 : cues[1];
    const bool keepPosition = next.synchronous && slot.segment >= 0;
    // A synchronous segment goes on at the frame the outgoing one had reached, held to its own
    // last frame.
    int position = keepPosition ? std::min(slot.framePosition, Segment(next.segment).frames - 1) : start;
    // A negative offset means the switch point has already passed. With the point at 72000 and
    // playback at 72100 the segment starts at frame 100, which keeps the cues aligned.
    if (!keepPosition && m_s.switchOffset < 0)
        position = std::min(-m_s.switchOffset, Segment(next.segment).frames - 1);
    int buffer = slot.buffer;
    slot.Rest(SegmentState::kCurrent);
    slot.segment = next.segment;
    slot.framePosition = position;
    slot.bytePosition = GetBytePositionFromSampleOffset(static_cast<unsigned>(position));
    slot.loopStart = start;
    slot.endFrame = cues[2];
    slot.loops = slot.loopsLeft = next.loops;
    slot.playToEnd = next.playToEnd;
    slot.life = SegmentState::kPlaying;
    slot.reposition = true;
    // With an extra slot the old segment has taken this buffer along, so the new one needs
    // another. Setting -1 first keeps this slot from counting as a user of a buffer in
    // GetDecodingBuffer.
    if (extraSlot || buffer < 0) {
        slot.buffer = -1;
        buffer = GetDecodingBuffer();
    }
    slot.buffer = buffer;
    m_s.hasData = true;
    if (m_s.switchOffset < 0)
        m_s.switchOffset = 0;

    const TransitionRule* rule = Rule(ruleIndex);
    int length = rule ? Frames(rule->fadeInDuration) : 0;
    // A null rule gives length 0 and leaves here, so rule is valid below. The gain stays 0, but
    // the mixer plays a slot with no delay and no fade at full level.
    if (length <= 0)
        return;
    // The fade-in point is where the fade ends, hence the subtraction: point 2 s and duration 0.5
    // s at 48000 Hz give a delay of 72000 and a length of 24000.
    int delay = ExitPoint(*rule) == 6
                    ? Frames(rule->fadeInPoint) + (next.startFlag == 1 ? cues[1] : 0) - length + m_s.switchOffset
                    : Frames(rule->fadeInPoint - rule->fadeInDuration);
    // The part of the fade that would lie before the start is cut off: a delay of -12000 with
    // length 24000 becomes delay 0 and length 12000.
    if (delay < 0) {
        length = std::max(0, length + delay);
        delay = 0;
    }
    if (slot.loops == 1)
        length = std::min(length, std::max(0, slot.endFrame - slot.framePosition));
    if (length <= 0)
        return;
    slot.delay = delay;
    slot.fadeLength = slot.fadeLeft = length;
    // The division truncates: 48000 frames give a step of 22369, a little short of full gain at
    // the end. MixSegmentInBuffer then sets the gain to exactly kUnity.
    slot.step = kUnity / length;
    slot.gain = 0;
}

// Moves the current segment into the old slot and plans its way out: a fade under the rule, or a
// last pass at full level.
void VurNativeSubDecoder::UpdateOldSegmentState(int ruleIndex)
{
    SegmentState& old = m_s.slots[NativeSubDecoderState::kOld];
    const SegmentState& current = m_s.slots[NativeSubDecoderState::kCurrent];
    // At three active segments the dying slot has just taken over this buffer, so it must not be
    // released here.
    if (old.life >= SegmentState::kPlaying && old.buffer >= 0 && m_s.activeSegments < 3)
        ReleaseDecodingBuffer(old.buffer);
    const bool wasFadingIn = current.fadeLeft > 0 && current.step > 0;
    old = current;
    old.role = SegmentState::kOld;
    const TransitionRule* rule = Rule(ruleIndex);
    int length = rule ? Frames(rule->fadeOutDuration) : 0;
    if (!rule || length < 1 || old.segment < 0) {
        old.delay = old.fadeLength = old.fadeLeft = old.step = 0;
        old.gain = 0;
        old.life = SegmentState::kPlayingOut;
        old.loops = old.loopsLeft = 1;
        return;
    }
    const std::vector<int32_t>& cues = Cues(old.segment);
    old.playToEnd = rule->playToEnd;
    const int exit = ExitPoint(*rule);
    int exitFrame = old.framePosition;
    // Exit 4 takes the first later cue from cue 1 on, exit 5 from cue 3 on, and both fall back to
    // the last cue. With cues 0, 24000, 96000, 144000 and position 30000, exit 4 gives 96000 and
    // exit 5 gives 144000.
    if (exit == 4 || exit == 5) {
        exitFrame = cues.back();
        for (size_t i = exit == 4 ? 1 : 3; i < cues.size(); ++i) {
            if (cues[i] > old.framePosition) {
                exitFrame = cues[i];
                break;
            }
        }
    } else if (exit == 6) {
        exitFrame = cues[2];
    }
    int delay = Frames(rule->fadeOutDelay) + exitFrame - old.framePosition;
    if (delay < 0) {
        length = std::max(0, length + delay);
        delay = 0;
    }
    const bool lastLoop = old.loopsLeft == 1;
    old.endFrame = old.playToEnd == 1 ? cues.back() : cues[2];
    // The fade must be over by the end frame: at position 90000 with end 96000 and delay 2000, a
    // length of 48000 shrinks to 4000.
    length = std::min(length, std::max(0, old.endFrame - old.framePosition - delay));
    if (length == 0) {
        // Nothing left to fade: heard in full up to the exit point.
        old.delay = old.fadeLength = old.fadeLeft = old.step = old.gain = 0;
        old.endFrame = std::min(old.endFrame, old.framePosition + delay);
        old.life = SegmentState::kPlayingOut;
        old.loops = old.loopsLeft = 1;
        return;
    }
    // A segment still fading in starts its fade-out from the gain it has reached; starting from
    // full would make it jump in level.
    const int32_t from = wasFadingIn ? old.gain : kUnity;
    old.delay = delay;
    old.fadeLength = old.fadeLeft = length;
    old.gain = from;
    old.step = -from / length;
    // Only an immediate exit with passes left stays in kPlaying, so that the segment can go on
    // looping beneath its fade.
    if (exit != 0 || lastLoop) {
        old.life = SegmentState::kPlayingOut;
        old.loops = old.loopsLeft = 1;
    }
}

// Takes over the old segment and gives it a last, short fade. MixMultipleSegments shortens that
// further, so that it fits in one buffer.
void VurNativeSubDecoder::UpdateDyingSegmentState(int ruleIndex)
{
    SegmentState& dying = m_s.slots[NativeSubDecoderState::kDying];
    if (dying.buffer >= 0)
        ReleaseDecodingBuffer(dying.buffer);
    const SegmentState& old = m_s.slots[NativeSubDecoderState::kOld];
    const bool fading = old.fadeLeft > 0 && old.step < 0;
    dying = old;
    dying.role = SegmentState::kDying;
    dying.life = SegmentState::kPlayingOut;
    const TransitionRule* rule = Rule(ruleIndex);
    int length = rule ? Frames(rule->fadeOutDuration) : (fading ? old.fadeLeft : kDyingFade);
    // An unfaded slot carries gain 0 although it sounds at full level, so the real starting gain
    // has to be set here.
    if (!fading)
        dying.gain = kUnity;
    if (dying.segment >= 0)
        length = std::min(length, std::max(1, dying.endFrame - dying.framePosition));
    // At least one frame, as the length is the divisor for the step.
    length = std::max(1, length);
    dying.delay = 0;
    dying.fadeLength = dying.fadeLeft = length;
    dying.step = -dying.gain / length;
}

// Finds where a following segment with a lead-in must start, so that its entry meets this
// segment's exit. -1 means no early start: the change then comes at the end of the pass.
void VurNativeSubDecoder::ComputeSwitchPoint()
{
    m_s.switchPoint = -1;
    const SegmentState& current = m_s.slots[NativeSubDecoderState::kCurrent];
    const PlaylistElement* after = m_s.playlists.PeekAtNextPlaylistElement(m_s.playlistIds[2]);
    if (!after || after->startFlag != 1 || current.segment < 0)
        return;
    const int entry = Cues(after->segment)[1];
    // A lead-in longer than the distance to the exit cue gives 0, so it starts as early as
    // possible.
    if (entry > 0)
        m_s.switchPoint = std::max(0, Cues(current.segment)[2] - entry);
}

// ---- decoding ----

int VurNativeSubDecoder::Run(int16_t* out, int bytes)
{
    // Only whole frames are produced: 4099 bytes of stereo give 1024 frames, or 4096 bytes. A null
    // out advances all positions and fades without writing.
    const int frameBytes = m_format.channels * 2;
    if (frameBytes <= 0 || bytes < frameBytes)
        return 0;
    const int frames = bytes / frameBytes;
    SegmentState& current = m_s.slots[NativeSubDecoderState::kCurrent];
    const bool changePending = m_s.states[1] != m_s.states[2];
    // The switch point counts only in the last pass or with a state change pending; in earlier
    // passes the segment loops past it.
    if (m_s.switchPoint >= 0 && current.life >= SegmentState::kPlaying && (changePending || current.loopsLeft == 1) &&
        current.framePosition + frames >= m_s.switchPoint) {
        // Positive when the point lies inside this buffer: at position 71000 with the point at
        // 72000, the new segment is held back by 1000 frames.
        m_s.switchOffset = m_s.switchPoint - current.framePosition;
        // Cleared before the call, because UpdateSegmentsStates may set the point for the segment
        // after.
        m_s.switchPoint = -1;
        UpdateSegmentsStates();
    }
    int produced = 0;
    const SegmentState& now = m_s.slots[NativeSubDecoderState::kCurrent];
    const bool plain = m_s.activeSegments == 1 && now.life >= SegmentState::kPlaying && now.fadeLeft == 0 &&
                       now.delay == 0;
    if (plain)
        produced = DecodeSegment(out, frames, NativeSubDecoderState::kCurrent);
    else if (m_s.activeSegments >= 1)
        produced = MixMultipleSegments(out, frames);
    // Runs after decoding, so a slot that ended in this buffer is free before the next one.
    StopFinishedSlots();
    return produced * frameBytes;
}

int VurNativeSubDecoder::DecodeSegment(int16_t* out, int frames, int index)
{
    // Fills up to frames frames from one slot, going through loops and segment changes on the way.
    // The result includes any leading silence.
    const int ch = m_format.channels;
    int written = 0;
    if (index == NativeSubDecoderState::kCurrent && m_s.switchOffset > 0) {
        written = std::min(m_s.switchOffset, frames);
        if (out)
            std::memset(out, 0, static_cast<size_t>(written) * ch * 2);
        m_s.switchOffset = 0;
    }
    // Each turn either produces frames or ends a pass; a pass of at least one frame bounds it.
    for (int turns = 0; written < frames && turns < 4 * frames + 8; ++turns) {
        SegmentState& slot = m_s.slots[index];
        if (slot.life < SegmentState::kPlaying || slot.segment < 0)
            break;
        // The end frame itself is played, hence the + 1: end 95999 gives a limit of 96000.
        const int limit = std::min(slot.endFrame + 1, Segment(slot.segment).frames);
        if (slot.framePosition >= limit) {
            // If EndOfBody has put the next segment into this same slot, decoding goes on with it
            // in the same buffer, without a gap.
            if (!EndOfBody(index))
                break;
            continue;
        }
        const int got = ReadFrames(slot, out ? out + static_cast<size_t>(written) * ch : nullptr,
                                   std::min(limit - slot.framePosition, frames - written));
        if (got <= 0) {
            slot.life = SegmentState::kFinished;
            break;
        }
        written += got;
    }
    // The dying slot lives for one buffer only; its fade was cut to fit before this call.
    if (index == NativeSubDecoderState::kDying)
        m_s.slots[index].life = SegmentState::kFinished;
    return written;
}

// Handles a slot that has reached its end and returns whether it can produce more in this buffer.
// Three loops count 3, 2, 1, 0 and so give three passes.
bool VurNativeSubDecoder::EndOfBody(int index)
{
    SegmentState& slot = m_s.slots[index];
    if (slot.life == SegmentState::kPlayingOut) {
        slot.life = SegmentState::kFinished;
        return false;
    }
    const std::vector<int32_t>& cues = Cues(slot.segment);
    // After the first of several passes the loop returns to cue 1, so a lead-in is heard only
    // once.
    if (slot.loops > 1 && slot.loopsLeft == slot.loops)
        slot.loopStart = cues[1];
    CountDownLoops(slot.loopsLeft);
    // A state change without a rule is taken at the end of the current pass.
    const bool changePending = index == NativeSubDecoderState::kCurrent && m_s.states[1] != m_s.states[2];
    if (slot.loopsLeft != 0 && !changePending) {
        slot.framePosition = slot.loopStart;
        slot.bytePosition = GetBytePositionFromSampleOffset(static_cast<unsigned>(slot.loopStart));
        slot.reposition = true;
        return true;
    }
    slot.life = SegmentState::kPlayingOut;
    slot.loops = slot.loopsLeft = 1;
    // The tail after the exit cue is added before UpdateSegmentsStates, which copies this slot
    // with its end frame into the old one.
    if (slot.playToEnd == 1 && slot.endFrame < cues.back()) {
        slot.endFrame = cues.back();
    }
    if (index != NativeSubDecoderState::kCurrent)
        return true;
    const int active = m_s.activeSegments;
    UpdateSegmentsStates();
    // With an extra slot the segment just ended plays out in the old slot from the next
    // buffer on; the new one waits for it there rather than running ahead in this buffer.
    return m_s.activeSegments == active;
}

// Uses out as scratch space for one slot after another, sums them in 32 bits and writes the
// clamped result back at the end.
int VurNativeSubDecoder::MixMultipleSegments(int16_t* out, int frames)
{
    const int ch = m_format.channels;
    const size_t samples = static_cast<size_t>(frames) * ch;
    if (out) {
        try {
            if (s_pMixingBuffer.size() < samples)
                s_pMixingBuffer.resize(samples);
        } catch (const std::bad_alloc&) {
            for (SegmentState& slot : m_s.slots)
                if (slot.life >= SegmentState::kPlaying)
                    slot.life = SegmentState::kFinished;
            return 0;
        }
        std::fill(s_pMixingBuffer.begin(), s_pMixingBuffer.begin() + static_cast<std::ptrdiff_t>(samples), 0);
    }
    int32_t* mix = out ? s_pMixingBuffer.data() : nullptr;
    int most = 0;
    // Current comes last because decoding it can shift the slots; by then dying and old have
    // already been advanced for this buffer.
    for (int index : {NativeSubDecoderState::kDying, NativeSubDecoderState::kOld, NativeSubDecoderState::kCurrent}) {
        SegmentState& slot = m_s.slots[index];
        const bool live = index == NativeSubDecoderState::kCurrent ? (slot.life >= SegmentState::kPlaying ||
                                                                      m_s.switchOffset > 0)
                                                                   : slot.life >= SegmentState::kPlaying;
        if (!live)
            continue;
        // Squeezes the rest of the fade into this buffer, the last one the dying slot gets: 256
        // frames left with a 128-frame buffer double the step.
        if (index == NativeSubDecoderState::kDying && slot.fadeLeft > frames) {
            slot.fadeLeft = frames;
            slot.step = -slot.gain / frames;
        }
        // Read before DecodeSegment, which sets switchOffset back to 0. The silent frames must not
        // use up the delay or fade.
        const int from = index == NativeSubDecoderState::kCurrent ? std::max(0, std::min(m_s.switchOffset, frames)) : 0;
        const int n = DecodeSegment(out, frames, index);
        MixSegmentInBuffer(m_s.slots[index], out ? out + static_cast<size_t>(from) * ch : nullptr, 0, n - from,
                           mix ? mix + static_cast<size_t>(from) * ch : nullptr);
        most = std::max(most, n);
    }
    if (out) {
        for (size_t i = 0; i < static_cast<size_t>(most) * ch; ++i)
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(s_pMixingBuffer[i], -32768, 32767));
    }
    return most;
}

// Adds one slot to the mix and advances its delay and fade, even when there is nothing to write,
// so skipped audio keeps the same timing.
void VurNativeSubDecoder::MixSegmentInBuffer(SegmentState& slot, const int16_t* samples, int from, int frames,
                                             int32_t* mix)
{
    const int ch = m_format.channels;
    auto add = [&](int frame, int32_t gain) {
        if (!samples || !mix)
            return;
        for (int c = 0; c < ch; ++c) {
            const size_t i = static_cast<size_t>(frame) * ch + c;
            // A negative gain marks full level and adds the sample unscaled. Half gain, 2^29,
            // turns a sample of 10000 into 5000.
            mix[i] += gain < 0 ? samples[i] : (samples[i] * (gain >> 15)) >> 15;
        }
    };
    int i = from;
    if (slot.fadeLeft == 0 && slot.delay == 0) {
        for (; i < frames; ++i)
            add(i, -1);
        return;
    }
    const bool fadingOut = slot.step < 0;
    // Before its fade a leaving segment is heard in full, while an entering one is silent.
    for (; i < frames && slot.delay > 0; ++i, --slot.delay) {
        if (fadingOut)
            add(i, -1);
    }
    for (; i < frames && slot.fadeLeft > 0; ++i) {
        add(i, slot.gain);
        slot.gain += slot.step;
        // Leaving by break keeps i on the frame just added; the loop at the end steps past it
        // before it goes on at full level.
        if (--slot.fadeLeft == 0)
            break;
    }
    // The buffer ended first; the delay or fade carries on in the next one.
    if (slot.fadeLeft != 0 || slot.delay != 0)
        return;
    if (fadingOut) {
        slot.gain = 0;
        slot.life = SegmentState::kFinished;
        return;
    }
    slot.gain = kUnity;
    slot.step = 0;
    for (++i; i < frames; ++i)
        add(i, -1);
}

// Frees slots that ended. A finished current slot means no segment followed, so the sequencer
// reports no more data.
void VurNativeSubDecoder::StopFinishedSlots()
{
    for (int index = 0; index < 3; ++index) {
        SegmentState& slot = m_s.slots[index];
        if (slot.life != SegmentState::kStopped && slot.life != SegmentState::kFinished)
            continue;
        if (slot.life == SegmentState::kFinished)
            m_s.activeSegments = std::max(0, m_s.activeSegments - 1);
        if (index == NativeSubDecoderState::kCurrent)
            m_s.hasData = false;
        // Must come before Rest, which wipes the buffer index.
        if (slot.buffer >= 0)
            ReleaseDecodingBuffer(slot.buffer);
        slot.Rest(slot.role);
    }
}

// ---- PCM ----

int VurNativeSubDecoderPCM::ReadFrames(SegmentState& slot, int16_t* out, int frames)
{
    // Here blockAlign is the size of one frame. A null out only moves the position.
    const AudioSegment& segment = Segment(slot.segment);
    const int frameBytes = m_format.blockAlign;
    const int available = std::min(frames, segment.size / frameBytes - slot.framePosition);
    if (available <= 0)
        return 0;
    int got = available;
    if (out) {
        const int64_t at = static_cast<int64_t>(m_bank.dataOffset) + segment.offset +
                           static_cast<int64_t>(slot.framePosition) * frameBytes;
        // Slots share one stream, so another may have moved it since the last read.
        if (!SeekStream(at))
            return 0;
        // A short read counts only its whole frames.
        got = m_stream->Read(reinterpret_cast<unsigned char*>(out), available * frameBytes) / frameBytes;
    }
    slot.framePosition += got;
    slot.bytePosition = slot.framePosition * frameBytes;
    slot.reposition = false;
    return got;
}

// ---- IMA ADPCM ----

VurNativeSubDecoderIMAADPCM::VurNativeSubDecoderIMAADPCM(StreamCursorInterface* stream, const NativeBankTables& bank,
                                                         const NativePlaylistsManager& playlists)
    : VurNativeSubDecoder(stream, bank, playlists)
{
    const int ch = m_format.channels;
    // Each channel has a 4-byte header holding the first sample, then two samples per byte: stereo
    // with 2048-byte blocks gives 2040 + 1 = 2041 frames.
    m_framesPerBlock = (m_format.blockAlign - 4 * ch) * 2 / ch + 1;
    m_raw.resize(m_format.blockAlign);
    for (DecodingBuffer& b : m_buffers)
        b.samples.resize(static_cast<size_t>(m_framesPerBlock + 8) * ch);
}

void VurNativeSubDecoderIMAADPCM::SetState(const NativeSubDecoderState& in)
{
    VurNativeSubDecoder::SetState(in);
    // The decoded blocks belong to the state before the restore, so they are forgotten and the use
    // marks are rebuilt from the restored slots.
    for (int b = 0; b < 3; ++b) {
        m_buffers[b].block = -1;
        m_buffers[b].inUse = false;
        for (const SegmentState& slot : m_s.slots)
            if (slot.buffer == b && slot.segment >= 0)
                m_buffers[b].inUse = true;
    }
}

// Goes by which slots refer to a buffer, not by inUse. With the current slot at -1 the other two
// hold at most two of the three, so one is free.
int VurNativeSubDecoderIMAADPCM::GetDecodingBuffer()
{
    for (int b = 0; b < 3; ++b) {
        bool referenced = false;
        for (const SegmentState& slot : m_s.slots)
            referenced = referenced || (slot.buffer == b && slot.segment >= 0);
        if (!referenced) {
            m_buffers[b].inUse = true;
            m_buffers[b].block = -1;
            return b;
        }
    }
    return -1;
}

void VurNativeSubDecoderIMAADPCM::ReleaseDecodingBuffer(int index)
{
    if (index >= 0 && index < 3) {
        m_buffers[index].inUse = false;
        m_buffers[index].block = -1;
    }
}

int VurNativeSubDecoderIMAADPCM::SegmentFrames(const AudioSegment& segment) const
{
    const int ch = m_format.channels;
    const int blockAlign = m_format.blockAlign;
    int64_t frames = static_cast<int64_t>(segment.size / blockAlign) * m_framesPerBlock;
    const int rest = segment.size % blockAlign;
    // A short last block counts if its headers are complete; every further 4 bytes per channel
    // give 8 frames. Stereo with 2048-byte blocks and 5000 bytes: 4082 + 1 + 896 = 4979 frames.
    if (rest >= 4 * ch)
        frames += 1 + 8 * ((rest - 4 * ch) / (4 * ch));
    return static_cast<int>(std::min<int64_t>(frames, segment.frames));
}

// Reads and decodes one whole block into the slot's buffer. IMA blocks start with their own
// predictor state, so a block can be decoded without those before it.
bool VurNativeSubDecoderIMAADPCM::LoadBlock(DecodingBuffer& buffer, const SegmentState& slot, int block)
{
    const AudioSegment& segment = Segment(slot.segment);
    const int64_t start = static_cast<int64_t>(block) * m_format.blockAlign;
    const int bytes = static_cast<int>(std::min<int64_t>(m_format.blockAlign, segment.size - start));
    if (bytes <= 0 || !SeekStream(m_bank.dataOffset + segment.offset + start))
        return false;
    const int got = m_stream->Read(m_raw.data(), bytes);
    const int frames = got > 0 ? AdpcmDecoder::DecodeBlock(m_raw.data(), got, m_format.channels, m_adpcm,
                                                           buffer.samples.data())
                               : 0;
    buffer.segment = slot.segment;
    buffer.block = block;
    buffer.frames = frames;
    return frames > 0;
}

int VurNativeSubDecoderIMAADPCM::ReadFrames(SegmentState& slot, int16_t* out, int frames)
{
    const int available = std::min(frames, SegmentFrames(Segment(slot.segment)) - slot.framePosition);
    if (available <= 0)
        return 0;
    if (!out) {
        // Skipping decodes nothing; the block is decoded again before the next real read.
        slot.framePosition += available;
        slot.reposition = true;
        return available;
    }
    if (slot.buffer < 0)
        return 0;
    DecodingBuffer& buffer = m_buffers[slot.buffer];
    const int ch = m_format.channels;
    int written = 0;
    while (written < available) {
        // With 2041 frames per block, frame 5000 is in block 2 at frame 918.
        const int block = slot.framePosition / m_framesPerBlock;
        const int within = slot.framePosition % m_framesPerBlock;
        // The block is loaded only if the buffer does not already hold it or a restore or jump
        // asks for it, so small reads do not decode it again.
        if ((slot.reposition || buffer.segment != slot.segment || buffer.block != block) &&
            !LoadBlock(buffer, slot, block))
            break;
        slot.reposition = false;
        const int n = std::min(available - written, buffer.frames - within);
        if (n <= 0)
            break;
        std::memcpy(out + static_cast<size_t>(written) * ch, buffer.samples.data() + static_cast<size_t>(within) * ch,
                    static_cast<size_t>(n) * ch * 2);
        written += n;
        slot.framePosition += n;
    }
    // May be short when a block fails to load. DecodeSegment then asks again, and a result of 0
    // ends the segment.
    return written;
}

} // namespace vur
