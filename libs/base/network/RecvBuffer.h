#pragma once
#include "base/network/Buffer.h"
#include "base/network/Compress.h"
#include "base/network/NetTypes.h"

#include <cstdint>

// Ring of received socket bytes, decoded by ReadAndRemove. Used by the
// network worker only. A decoder that meets a stream it cannot follow marks
// the buffer broken; the connection then closes.
class RecvBuffer {
public:
    explicit RecvBuffer(unsigned int size);
    virtual ~RecvBuffer();
    RecvBuffer(const RecvBuffer&) = delete;
    RecvBuffer& operator=(const RecvBuffer&) = delete;

    // Up to m decoded bytes into out; returns how many.
    virtual unsigned int ReadAndRemove(char* out, unsigned int m);
    // n bytes were written at the pointer GetContiguousWriteBuffer gave.
    virtual void PostContiguousWrite(unsigned int n);

    // Where the socket reader may write; size 0 and null when the ring is full.
    char* GetContiguousWriteBuffer(unsigned int& size);
    // Moves a remainder of at most kRealignMax bytes to the ring's first byte, so that the next
    // read lands on the lines the last one used instead of walking the whole ring through the
    // cache. Nothing points into the ring between reads; the decoders keep their own state.
    void Realign();
    static constexpr unsigned kRealignMax = 64;

    CONNECTION_COMPRESS_TYPE GetType() const { return m_type; }
    unsigned int Held() const { return _wpos - _rpos; }
    unsigned int Capacity() const { return _size; }
    bool IsBroken() const { return m_broken; }
    const char* BrokenReason() const { return m_brokenReason; }

    // Ring bytes as a decoder source.
    unsigned Avail() const { return _wpos - _rpos; }
    uint8_t Peek(unsigned i) const { return _buf[(_rpos + i) % _size]; }
    void Consume(unsigned n);
    unsigned Span(const uint8_t*& p) const;

protected:
    // Copies and removes up to m raw bytes.
    unsigned int TakeRaw(uint8_t* out, unsigned int m);
    void MarkBroken(const char* reason)
    {
        m_broken = true;
        m_brokenReason = reason;
    }

    CONNECTION_COMPRESS_TYPE m_type = CONNECTION_COMPRESS_NONE;
    uint32_t _size;
    uint8_t* _buf;
    uint32_t _wpos = 0;
    uint32_t _rpos = 0;
    bool m_broken = false;
    const char* m_brokenReason = "";
};

class RecvBufferRLECompressed : public RecvBuffer {
public:
    explicit RecvBufferRLECompressed(unsigned int size) : RecvBuffer(size) { m_type = CONNECTION_COMPRESS_RLE; }
    unsigned int ReadAndRemove(char* out, unsigned int m) override;

protected:
    RleDecodeState m_rle;
};

class RecvBufferZipCompressed : public RecvBufferRLECompressed {
public:
    explicit RecvBufferZipCompressed(unsigned int size);
    ~RecvBufferZipCompressed() override;
    unsigned int ReadAndRemove(char* out, unsigned int m) override;

    // Run-length items of the decoded block.
    unsigned int _RLEread(char* out, unsigned int m);
    // Assembles the next block from the ring; its decoded length, or 0 while
    // it is incomplete (or the stream is broken).
    unsigned int _uncompress();

private:
    uint8_t m_header = 0;
    bool m_lengthsRead = false;
    uint32_t m_rawLen = 0;
    uint32_t m_missing = 0;
    CBuffer<65536>* m_collect;
    CBuffer<65536>* m_decoded;
};

// A receive buffer of the given type, or null for an unknown type.
RecvBuffer* CreateRecvBuffer(unsigned int capacity, int type);
