#include "base/io/LzmaDecoder.h"

namespace {

// The whole output is one buffer, so a dictionary as large as the output always suffices; the
// header's own dictionary size is not trusted. Sizes are rounded up to a power of two so that
// entries of similar sizes share one dictionary.
uint32_t DictionaryFor(uint32_t size)
{
    uint32_t dict = 4096;
    while (dict < size && dict < (1u << 31))
        dict <<= 1;
    return dict;
}

} // namespace

LzmaDecoder& LzmaDecoder::forThisThread()
{
    thread_local LzmaDecoder decoder;
    return decoder;
}

LzmaDecoder::~LzmaDecoder() { release(); }

void LzmaDecoder::release()
{
    lzma_end(&m_stream);
    m_stream = LZMA_STREAM_INIT;
    m_dictionary = 0;
}

char* LzmaDecoder::input(size_t size)
{
    if (size > m_inputSize) {
        m_input.reset(new char[size ? size : 1]);
        m_inputSize = size;
    }
    return m_input.get();
}

lzma_ret LzmaDecoder::decode(uint8_t props, const uint8_t* stream, size_t streamSize, uint8_t* out, uint32_t size)
{
    // liblzma keeps its dictionary across re-initialisations only while the size stays the same,
    // so a kept dictionary serves every smaller entry too.
    uint32_t dict = DictionaryFor(size);
    if (dict <= kKeptDictionary && dict < m_dictionary)
        dict = m_dictionary;
    uint8_t header[13];
    header[0] = props;
    for (int i = 0; i < 4; ++i)
        header[1 + i] = static_cast<uint8_t>(dict >> (8 * i));
    for (int i = 0; i < 8; ++i)
        header[5 + i] = i < 4 ? static_cast<uint8_t>(size >> (8 * i)) : 0;

    lzma_ret ret = lzma_alone_decoder(&m_stream, UINT64_MAX);
    if (ret != LZMA_OK) {
        release();
        return ret;
    }
    m_dictionary = dict;
    // liblzma decodes into its dictionary and copies out; a step of output per call makes that
    // copy read what the decoder has just written, still in the cache.
    uint32_t given = size < kOutputStep ? size : kOutputStep;
    m_stream.next_out = out;
    m_stream.avail_out = given;
    m_stream.next_in = header;
    m_stream.avail_in = sizeof header;
    ret = lzma_code(&m_stream, LZMA_RUN);
    if (ret == LZMA_OK && m_stream.avail_in == 0) {
        m_stream.next_in = stream;
        m_stream.avail_in = streamSize;
        for (;;) {
            ret = lzma_code(&m_stream, given == size ? LZMA_FINISH : LZMA_RUN);
            if (ret != LZMA_OK || given == size)
                break;
            const uint32_t step = size - given < kOutputStep ? size - given : kOutputStep;
            m_stream.avail_out += step;
            given += step;
        }
    }
    if (ret == LZMA_STREAM_END && m_stream.total_out != size)
        ret = LZMA_DATA_ERROR;
    // A failed stream leaves the decoder reusable: the next initialisation resets it.
    m_stream.next_in = nullptr;
    m_stream.next_out = nullptr;
    if (dict > kKeptDictionary)
        release();
    if (m_inputSize > kKeptInput) {
        m_input.reset();
        m_inputSize = 0;
    }
    return ret;
}
