#pragma once
#include "vur/src/VurDecoder.h"

#include <cstdio>
#include <memory>

struct stb_vorbis;

namespace vur {

class DecoderStbVorbis : public DecoderInterface {
public:
    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return 2; }
};

class DecoderStbVorbisCursor : public DecoderCursorInterface {
public:
    DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream);
    ~DecoderStbVorbisCursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(unsigned frame) override;

private:
    stb_vorbis* OpenInOwnMemory();

    FILE* m_file = nullptr; // the stream cursor seen through stdio
    std::unique_ptr<char[]> m_arena; // every byte the decoder allocates
    stb_vorbis* m_vorbis = nullptr;
    int m_delivered = 0;
    // A damaged stream stops yielding frames before its announced length: it has ended.
    bool m_exhausted = false;
};

// The stdio-style functions through which stb_vorbis reads a stream cursor.
namespace vorbisio {
int fgetc(StreamCursorInterface* cursor);
size_t fread(void* dst, size_t size, size_t count, StreamCursorInterface* cursor);
long ftell(StreamCursorInterface* cursor);
int fseek(StreamCursorInterface* cursor, long offset, int origin);
int fclose(StreamCursorInterface* cursor);
// A stdio stream over the cursor (not owning it).
FILE* OpenCursor(StreamCursorInterface* cursor);
} // namespace vorbisio

DecoderInterface* DecoderStbVorbisFactory(void* params);

} // namespace vur
