/*
 * Implements the string edits through length(), resize() and get_buffer() alone, so one body
 * serves each inner buffer size. The edits share a pattern: copy the source aside if it lies in
 * the string's own buffer, resize, fetch the buffer again, then copy the bytes in. That order
 * matters because resize may move the characters; it also writes the new terminator.
 */
#include "base/utils/kqvString.h"
#include "base/utils/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace kqv {

namespace {
// True when text points into [buf, buf + len], so copying from it while the
// buffer moves would read freed or overwritten bytes.
bool Inside(const char* text, const char* buf, int len)
{
    // The end is included because a pointer to the terminator, an empty tail, also points into the
    // buffer.
    return text >= buf && text <= buf + len;
}
} // namespace

void string_basic::bad_length()
{
    REEF_FATAL("new_size >= 0: string length below zero");
}

void string_basic::replace(int pos, int n, const char* text, int count)
{
    if (text == nullptr) {
        text = "";
        count = 0;
    }
    const int len = length();
    if (pos < 0)
        pos = 0;
    if (pos > len)
        pos = len;
    // Summing in 64 bits keeps a huge n from wrapping: length 5, pos 2 and n 2147483647 give end 5
    // and removed 3.
    int64_t end = (n >= 0 && static_cast<int64_t>(pos) + n < len) ? static_cast<int64_t>(pos) + n : len;
    const int removed = static_cast<int>(end - pos);
    if (count < 0)
        count = static_cast<int>(std::strlen(text));

    std::string copy;
    if (Inside(text, c_str(), len)) {
        copy.assign(text, static_cast<size_t>(count));
        text = copy.c_str();
    }

    if (count > removed)
        resize(len + count - removed);
    char* buf = get_buffer();
    // Growth comes before this move to make room, shrinking after it so the tail is not cut off.
    // With "hello", pos 1, n 3 and text "a", the o and the terminator move to index 2, then the
    // length becomes 3.
    if (count != removed)
        std::memmove(buf + pos + count, buf + end, static_cast<size_t>(len - end) + 1);
    std::memcpy(buf + pos, text, static_cast<size_t>(count));
    if (count < removed)
        resize(length() + count - removed);
}

void string_basic::assign(const char* text, int count)
{
    if (text == nullptr) {
        resize(0);
        return;
    }
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    if (text == c_str() && count == length())
        return;
    std::string copy;
    // A slice such as c_str() + 2 would be lost if resize freed the block holding it.
    if (Inside(text, c_str(), length())) {
        copy.assign(text, static_cast<size_t>(count));
        text = copy.c_str();
    }
    resize(count);
    std::memcpy(get_buffer(), text, static_cast<size_t>(count));
}

string_basic& string_basic::operator+=(const char* text)
{
    if (text == nullptr)
        return *this;
    const int len = length();
    const int count = static_cast<int>(std::strlen(text));
    std::string copy;
    if (Inside(text, c_str(), len)) {
        copy.assign(text, static_cast<size_t>(count));
        text = copy.c_str();
    }
    resize(len + count);
    std::memcpy(get_buffer() + len, text, static_cast<size_t>(count));
    return *this;
}

string_basic& string_basic::operator+=(char c)
{
    const int len = length();
    resize(len + 1);
    get_buffer()[len] = c;
    return *this;
}

string_basic& string_basic::operator+=(const string_basic& other)
{
    const int len = length();
    const int count = other.length();
    std::string copy;
    const char* text = other.c_str();
    // Appending to itself: "ab" is copied aside, the length becomes 4 and the copy lands at index
    // 2, giving "abab".
    if (&other == this) {
        copy.assign(text, static_cast<size_t>(count));
        text = copy.c_str();
    }
    resize(len + count);
    std::memcpy(get_buffer() + len, text, static_cast<size_t>(count));
    return *this;
}

string_basic& string_basic::operator+=(const std::string& other)
{
    const int len = length();
    const int count = static_cast<int>(other.size());
    resize(len + count);
    std::memcpy(get_buffer() + len, other.data(), static_cast<size_t>(count));
    return *this;
}

} // namespace kqv
