// UTF-8 and wide-text conversions, width counting and cutting, splitting and
// the inline-buffer string's edits over arbitrary bytes. Output buffers are
// sized exactly, so any write past the stated size is caught by the sanitizer.
#include "base/utils/StringUtils.h"
#include "base/utils/kqvString.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = static_cast<int8_t>(data[0]); // may be zero or negative
    const int width = data[1];
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text = text.c_str(); // up to the first zero, as the functions see it

    // Decode into exactly max(count, 0) characters.
    const size_t wideCap = count > 0 ? static_cast<size_t>(count) : 0;
    std::unique_ptr<wchar_t[]> wide(new wchar_t[wideCap + (wideCap == 0)]);
    int ok = utf82unicode(text.c_str(), wide.get(), count);
    if (ok && count > 0 && std::wcslen(wide.get()) > static_cast<size_t>(count > 2 ? count - 2 : 0))
        __builtin_trap();

    // Encode arbitrary wide characters into exactly max(count, 0) bytes.
    std::wstring w;
    for (size_t i = 0; i + 4 <= text.size(); i += 4) {
        int32_t c;
        std::memcpy(&c, text.data() + i, 4);
        if (c != 0)
            w += static_cast<wchar_t>(c);
    }
    std::unique_ptr<char[]> narrow(new char[wideCap + (wideCap == 0)]);
    ok = unicode2utf8(w.c_str(), narrow.get(), count);
    if (ok && count > 0 && std::strlen(narrow.get()) > static_cast<size_t>(count > 2 ? count - 2 : 0))
        __builtin_trap();

    const int chars = countStringUnicode(text.c_str());
    const int cols = countStringCN2EU1_utf8(text.c_str());
    if (chars > cols || cols > 2 * static_cast<int>(text.size()))
        __builtin_trap();
    std::string cut = text;
    if (limitStringCN2EU1_utf8(cut.data(), width) == 1) {
        if (countStringCN2EU1_utf8(cut.c_str()) > width)
            __builtin_trap();
    } else if (std::strcmp(cut.c_str(), text.c_str()) != 0) {
        __builtin_trap();
    }

    size_t joined = 0;
    for (const auto& piece : SplitString(text.c_str(), ','))
        joined += static_cast<size_t>(piece.length());
    if (joined > text.size())
        __builtin_trap();
    (void)hashStringSimple(text.c_str());
    (void)cstr2wstr(text.c_str());

    // Edits of the inline-buffer string, checked against std::string.
    kqv::string_t<8> s(text.c_str());
    std::string model = text;
    for (size_t i = 0; i + 3 <= text.size() && i < 24; i += 3) {
        const int pos = static_cast<int8_t>(text[i]);
        const int n = static_cast<int8_t>(text[i + 1]);
        const int take = text[i + 2] & 15;
        const char* src = model.c_str() + (model.empty() ? 0 : static_cast<size_t>(text[i + 2] & 0x7F) % model.size());
        std::string piece(src, std::min<size_t>(static_cast<size_t>(take), std::strlen(src)));
        int p = pos < 0 ? 0 : pos > static_cast<int>(model.size()) ? static_cast<int>(model.size()) : pos;
        size_t end = (n >= 0 && static_cast<size_t>(p) + static_cast<size_t>(n) < model.size()) ? static_cast<size_t>(p + n)
                                                                                                 : model.size();
        s.replace(pos, n, s.c_str() + (src - model.c_str()), static_cast<int>(piece.size()));
        model.replace(static_cast<size_t>(p), end - static_cast<size_t>(p), piece);
        if (s.str() != model || s.c_str()[s.length()] != 0)
            __builtin_trap();
    }
    s += s;
    model += model;
    if (s.str() != model)
        __builtin_trap();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // count, width, then text: plain, two- to four-byte sequences, a cut sequence, an overlong form.
    seeds.push_back(std::string("\x10\x08") + "plain ascii text");
    seeds.push_back(std::string("\x20\x06") + "caf\xC3\xA9 \xE6\xB5\xB7\xE5\xBA\x95 \xF0\x9F\x90\xA0");
    seeds.push_back(std::string("\x04\x02") + "\xE6\xB5");
    seeds.push_back(std::string("\xFF\x00", 2) + "\xC0\xAF\xED\xA0\x80");
}
