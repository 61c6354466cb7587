/*
 * Declares a decoder for sound banks and the cursor that plays from one. The decoder holds a
 * single set of bank tables, while each cursor carries its own playlists, queue of requested
 * states, sequencer and pair of sub-decoder states, so cursors over one bank can stand at
 * different places. HasData and Seek are passed on to the sequencer once the cursor has one.
 */
#pragma once
#include "vur/src/NativeBank.h"
#include "vur/src/VurDecoder.h"
#include "vur/src/VurNativeSubDecoder.h"

#include <deque>
#include <memory>

namespace vur {

// Sound banks ("vxn", decoder type 4): the bank is read once, by its first cursor, into
// tables every cursor shares.
class DecoderNative : public DecoderInterface {
public:
    DecoderNative() = default;
    ~DecoderNative() override = default;

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return 4; }
    void* GetParam() override { return nullptr; }

    NativeBankTables m_tables;
    // Starts true and belongs to the decoder, not to a cursor, because the tables it speaks for
    // are shared.
    bool m_notParsed = true;
};

DecoderInterface* DecoderNativeFactory(void* params);

class DecoderNativeCursor : public DecoderCursorInterface {
public:
    DecoderNativeCursor(DecoderNative* decoder, StreamCursorInterface* stream);
    ~DecoderNativeCursor() override = default;

    int ParseFile();
    // Queues the state of that name; unknown names are ignored.
    void SetInteractiveMusicState(const char* name);
    int Decode(void* buffer, int bytes) override;
    // Without a sequencer the cursor reports no data, and Seek below answers -1.
    bool HasData() override { return m_sequencer && m_sequencer->HasData(); }
    int Seek(unsigned frame) override { return m_sequencer ? m_sequencer->Seek(frame) : -1; }
    int Reset() override;
    int GetRewindLimit() override;
    void Rewind(int bytes) override;
    // A loop request has no effect on this cursor.
    void SetLoop(bool) override {}

    int GetBytesSinceStateChange() const { return m_sinceChange; }

private:
    void Skip(int bytes);

    DecoderNative* m_bank;
    NativePlaylistsManager m_playlists;
    std::deque<int> m_requestedStates;
    std::unique_ptr<VurNativeSubDecoder> m_sequencer;
    NativeSubDecoderState m_older;
    NativeSubDecoderState m_newer;
    int m_olderCount = 0;
    int m_newerCount = 0;
    int m_sinceChange = 0;
    int m_window = 0;
    int m_decodeCalls = 0;
    bool m_hasOlder = false;
};

} // namespace vur
