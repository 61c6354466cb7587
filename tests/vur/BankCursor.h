/*
 * Owns the whole chain from bytes to samples: a memory stream, its cursor, a native decoder and
 * the decoder cursor reading through it. Tests build one from bank bytes, check Parsed, then pull
 * samples with Next or All and can compare them compactly through Runs.
 */
#pragma once
// A sound-bank cursor over bank bytes in memory, for the bank and sequencer tests.
#include "vur/src/DecoderNative.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BankCursor {
public:
    explicit BankCursor(const std::string& bytes) : m_bytes(bytes)
    {
        // Points into the member copy, so the caller's string may be a temporary.
        vur::StreamMemoryBufferParams params{m_bytes.data(), static_cast<int>(m_bytes.size()), true, false};
        m_stream = vur::StreamMemoryBufferFactory(&params);
        m_decoder = static_cast<vur::DecoderNative*>(vur::DecoderNativeFactory(nullptr));
        m_streamCursor = m_stream->CreateNewCursor();
        m_cursor = static_cast<vur::DecoderNativeCursor*>(m_decoder->CreateNewCursor(m_streamCursor));
    }
    ~BankCursor()
    {
        // Cursors go before the objects that made them, and the decoder cursor before the stream
        // cursor it reads from.
        m_decoder->DestroyCursor(m_cursor);
        m_stream->DestroyCursor(m_streamCursor);
        vur::VurDelete(m_decoder);
        vur::VurDelete(m_stream);
    }
    // A copy would destroy the same four objects twice.
    BankCursor(const BankCursor&) = delete;
    BankCursor& operator=(const BankCursor&) = delete;

    vur::DecoderNativeCursor* operator->() { return m_cursor; }
    vur::DecoderNative& Bank() { return *m_decoder; }
    bool Parsed() const { return m_cursor->GetTrackParams().channels > 0; }

    // One Decode of frames mono frames.
    std::vector<int16_t> Next(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * Channels(), 0);
        // Decode counts in bytes, two per sample. A result of zero or less becomes an empty
        // vector.
        const int got = m_cursor->Decode(out.data(), static_cast<int>(out.size() * 2));
        out.resize(static_cast<size_t>(got > 0 ? got / 2 : 0));
        return out;
    }
    // Decodes in steps of frames until the bank ends (or calls run out).
    std::vector<int16_t> All(int frames, int calls = 1000)
    {
        std::vector<int16_t> all;
        // The call limit ends the loop for a bank that never runs out of data.
        for (int i = 0; i < calls && m_cursor->HasData(); ++i) {
            std::vector<int16_t> part = Next(frames);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    // Falls back to 1 when parsing failed, so that Next still has a buffer to pass.
    int Channels() const { return m_cursor->GetTrackParams().channels > 0 ? m_cursor->GetTrackParams().channels : 1; }

private:
    std::string m_bytes;
    vur::StreamInterface* m_stream = nullptr;
    vur::StreamCursorInterface* m_streamCursor = nullptr;
    vur::DecoderNative* m_decoder = nullptr;
    vur::DecoderNativeCursor* m_cursor = nullptr;
};

// Runs of equal samples: (value, count).
inline std::vector<std::pair<int, int>> Runs(const std::vector<int16_t>& samples)
{
    std::vector<std::pair<int, int>> runs;
    for (int16_t s : samples) {
        // A new run starts at 0 and the line below counts its first sample: 5, 5, 7 gives (5, 2),
        // (7, 1).
        if (runs.empty() || runs.back().first != s)
            runs.emplace_back(s, 0);
        ++runs.back().second;
    }
    return runs;
}
