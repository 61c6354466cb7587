/*
 * Plays banks through a sequencer that follows interactive music states. The tables are parsed
 * into the shared decoder object, and each cursor builds a PCM or IMA ADPCM sequencer on them and
 * queues the states requested by name. Decode also keeps up to two sequencer snapshots and counts
 * the bytes made since each. Rewind restores one of them and runs emulated decoding forward to the
 * wanted point, while GetRewindLimit reports how far back to go.
 */
#include "vur/src/DecoderNative.h"
#include "vur/src/VurMemory.h"

#include <vector>

namespace vur {

namespace {
constexpr int kMaxChannels = 8;
constexpr uint32_t kMaxRate = 384000;

// Whether the bank's format can be sequenced at all.
bool Playable(const NativeFormat& f)
{
    if (f.channels < 1 || f.channels > kMaxChannels || f.sampleRate < 1 || f.sampleRate > kMaxRate)
        return false;
    if (f.formatTag == 1)
        return f.blockAlign == f.channels * 2;
    if (f.formatTag == 17)
        return f.blockAlign > 4 * f.channels;
    return false;
}
} // namespace

DecoderInterface* DecoderNativeFactory(void*) { return VurNew<DecoderNative>(); }

DecoderCursorInterface* DecoderNative::CreateNewCursor(StreamCursorInterface* stream)
{
    return VurNew<DecoderNativeCursor>(this, stream);
}

void DecoderNative::DestroyCursor(DecoderCursorInterface* cursor) { VurDelete(cursor); }

DecoderNativeCursor::DecoderNativeCursor(DecoderNative* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream), m_bank(decoder)
{
    if (m_bank->m_notParsed) {
        if (!ParseFile())
            return;
        m_bank->m_notParsed = false;
    }
    const NativeFormat& format = m_bank->m_tables.format;
    if (!Playable(format))
        return;
    m_playlists = m_bank->m_tables.playlists;
    if (format.formatTag == 17)
        m_sequencer = std::make_unique<VurNativeSubDecoderIMAADPCM>(stream, m_bank->m_tables, m_playlists);
    else
        m_sequencer = std::make_unique<VurNativeSubDecoderPCM>(stream, m_bank->m_tables, m_playlists);
    m_params = m_sequencer->GetTrackParams();
    // Works out to channels * rate * 2, one second of 16-bit audio in bytes: 192,000 for stereo at
    // 48,000 Hz.
    m_window = static_cast<int>(format.channels * static_cast<double>(format.sampleRate) * 1000 / 500.0);
}

int DecoderNativeCursor::ParseFile()
{
    m_bank->m_tables = NativeBankTables();
    if (ParseNativeBank(m_stream, m_bank->m_tables))
        return 1;
    // Drops whatever a failed parse left behind. m_notParsed stays set, so the next cursor tries
    // again.
    m_bank->m_tables = NativeBankTables();
    return 0;
}

void DecoderNativeCursor::SetInteractiveMusicState(const char* name)
{
    if (!name || !m_sequencer)
        return;
    auto it = m_bank->m_tables.stateNames.find(name);
    if (it != m_bank->m_tables.stateNames.end())
        m_requestedStates.push_back(it->second);
}

int DecoderNativeCursor::Decode(void* buffer, int bytes)
{
    if (!m_sequencer || !buffer || bytes <= 0)
        return 0;
    ++m_decodeCalls;
    // The first snapshot is taken at the second call, later ones when the request would take the
    // newer count past m_window; the newer then becomes the older. With a window of 192,000 and
    // full 16,384-byte buffers this happens at a count of 180,224, since 196,608 would be too
    // many.
    if (m_decodeCalls == 2 || (m_decodeCalls > 2 && m_newerCount + bytes > m_window)) {
        m_hasOlder = m_decodeCalls > 2;
        m_older = std::move(m_newer);
        m_sequencer->GetState(m_newer);
        m_olderCount = m_newerCount;
        m_newerCount = 0;
    }
    // One queued state is applied per call, in the order requested. With none queued, the first
    // call starts in state 0.
    if (!m_requestedStates.empty()) {
        m_sequencer->SetState(m_requestedStates.front());
        m_requestedStates.pop_front();
        m_sinceChange = 0;
    } else if (m_decodeCalls == 1) {
        m_sequencer->SetState(0);
    }
    const int produced = m_sequencer->Decode(buffer, bytes);
    if (m_decodeCalls >= 2) {
        m_newerCount += produced;
        m_olderCount += produced;
        m_sinceChange += produced;
    }
    return produced;
}

int DecoderNativeCursor::Reset()
{
    if (m_sequencer)
        m_sequencer->Reset();
    m_requestedStates.clear();
    m_olderCount = m_newerCount = m_sinceChange = m_decodeCalls = 0;
    m_hasOlder = false;
    return 0;
}

int DecoderNativeCursor::GetRewindLimit()
{
    // With 60,000 bytes since the newer snapshot, 150,000 since the older and 100,000 since the
    // last state change, the limit is 60,000, which stays on this side of the change.
    if (m_sinceChange < m_newerCount)
        return 0;
    if (m_sinceChange < m_olderCount)
        return m_newerCount;
    return m_olderCount;
}

void DecoderNativeCursor::Skip(int bytes)
{
    // Emulated decoding in buffer-sized steps, as the skipped audio was made.
    const int step = 4096 * m_params.channels * 2;
    for (int left = bytes; left > 0;) {
        const int done = m_sequencer->EmulateDecode(std::min(left, step));
        if (done <= 0)
            break;
        left -= done;
    }
}

void DecoderNativeCursor::Rewind(int bytes)
{
    if (!m_sequencer || bytes < 0)
        return;
    // Rewinding 20,000 bytes with 60,000 made since the newer snapshot restores it and emulates
    // 40,000. A distance that neither snapshot covers changes nothing.
    if (bytes <= m_newerCount && m_decodeCalls >= 2) {
        m_sequencer->SetState(m_newer);
        Skip(m_newerCount - bytes);
    } else if (bytes <= m_olderCount && m_hasOlder) {
        m_sequencer->SetState(m_older);
        Skip(m_olderCount - bytes);
    }
}

} // namespace vur
