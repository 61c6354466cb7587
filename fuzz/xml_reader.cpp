// Feeds arbitrary bytes to both XML readers and walks every node.
#include "eng/io/IXMLReader.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves the input as an in-memory file to the UTF-8 reader and then to the default one, and walk
// pulls every node and attribute out of each. The callback keeps no position: each read starts at
// the first byte and is cut to the bytes held, and a negative size counts as 0.
class BytesCallBack : public eng::io::IFileReadCallBack {
public:
    BytesCallBack(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int read(void* buffer, int size) override
    {
        size_t n = size < 0 ? 0 : std::min<size_t>((size_t)size, m_size);
        std::memcpy(buffer, m_data, n);
        return (int)n;
    }
    long getSize() const override { return (long)m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

template <class R>
void walk(R* r)
{
    if (!r)
        return;
    size_t nodes = 0;
    // The counter stops the walk after 99,999 nodes, even if the reader would go on.
    while (r->read() && ++nodes < 100000) {
        r->getNodeName();
        for (int i = 0; i < r->getAttributeCount(); ++i) {
            r->getAttributeValueAsFloat(i);
            r->getAttributeValueAsInt(r->getAttributeName(i));
        }
    }
    r->drop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    walk(eng::io::createIXMLReaderUTF8(new BytesCallBack(data, size), true));
    walk(eng::io::createIXMLReader(new BytesCallBack(data, size), true));
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("<?xml version=\"1.0\"?>\n<root a=\"1\" b='two'><!-- note --><child x=\"&lt;&amp;&gt;\"/>"
                    "<![CDATA[raw <text>]]><e>text &quot;q&quot;</e></root>");
    // UTF-16 little endian with its byte-order mark.
    const std::string ascii = "<a b=\"c\">d</a>";
    std::string wide("\xFF\xFE", 2);
    // Each character is followed by a zero byte, so the 14 characters become 28 bytes after the
    // 2-byte mark.
    for (char c : ascii)
        wide += std::string{c, '\0'};
    seeds.push_back(wide);
}
