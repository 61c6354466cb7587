#pragma once
// LZMA decoding for pack entries with one decoder, dictionary and input buffer per
// thread, reused from entry to entry instead of being rebuilt for each one.
#include <cstddef>
#include <cstdint>
#include <lzma.h>
#include <memory>

class LzmaDecoder {
public:
    // The decoder of the calling thread.
    static LzmaDecoder& forThisThread();

    LzmaDecoder() = default;
    ~LzmaDecoder();
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

    // A scratch buffer of at least size bytes for an entry's packed bytes; valid until
    // the end of the next decode.
    char* input(size_t size);

    // Decodes the raw stream after the 13-byte header with properties byte props into exactly
    // size bytes at out. Returns LZMA_STREAM_END on success, else liblzma's error code.
    lzma_ret decode(uint8_t props, const uint8_t* stream, size_t streamSize, uint8_t* out, uint32_t size);

    // Dictionaries up to this size stay with the thread; larger ones are freed after use.
    static constexpr uint32_t kKeptDictionary = 8u << 20;
    // Input buffers up to this size stay with the thread; larger ones are freed by decode.
    static constexpr size_t kKeptInput = 8u << 20;
    // Output handed to liblzma per call.
    static constexpr uint32_t kOutputStep = 64u << 10;

private:
    void release();

    lzma_stream m_stream = LZMA_STREAM_INIT;
    uint32_t m_dictionary = 0; // size the live decoder was set up with; 0 when there is none
    std::unique_ptr<char[]> m_input;
    size_t m_inputSize = 0;
};
