#pragma once
// Fills a language-pack text with values. The text is never a printf format: "%d", "%s" and
// "%u" each take the next value (an integer is written as the conversion asks, a text as it
// stands), "%%" is one percent sign, and anything else (other conversions, flags, a
// conversion without a value left) is copied as it stands. The result is cut to fit, at a
// UTF-8 character boundary.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

class TextValue {
public:
    TextValue(int v) : m_kind(kInt), m_int(v) {}
    TextValue(unsigned v) : m_kind(kInt), m_int(v) {}
    TextValue(long long v) : m_kind(kInt), m_int(v) {}
    TextValue(const char* v) : m_kind(kText), m_text(v ? v : "") {}
    TextValue(const std::string& v) : m_kind(kText), m_text(v.c_str()) {}

    // The value as the conversion letter asks ('d', 'u' or 's').
    std::string Render(char conversion) const;

private:
    enum Kind { kInt, kText };
    Kind m_kind;
    long long m_int = 0;
    const char* m_text = "";
};

// Writes the filled text into out (size bytes, always terminated when size > 0);
// returns the length written.
size_t FillText(char* out, size_t size, const char* text, std::initializer_list<TextValue> values);
// The same into a string of at most maxBytes bytes.
std::string FillText(const char* text, std::initializer_list<TextValue> values, size_t maxBytes = 1024);
