#pragma once
#include <cstdint>
#include <string>

// Incremental MD5 message digest (RFC 1321).
class MD5 {
public:
    MD5();
    virtual ~MD5() = default;

    // Adds size bytes; a size of 0 or less adds nothing.
    void feed(const char* data, int size);
    // Appends the trailer; later calls do nothing.
    void finalize();
    // The digest as 32 lower-case hexadecimal digits (finalises first when needed).
    std::string hex();
    // The digest of a zero-terminated text (empty for null).
    static std::string GetHex(const char* text);

private:
    void process(const unsigned char* block);

    uint32_t m_count[2];      // message length in bits: low, high
    uint32_t m_state[4];
    unsigned char m_buffer[64];
    bool m_finalized = false;
};
