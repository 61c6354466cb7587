/*
 * Parses XML as a forward-only sequence of nodes. The constructor loads the document and converts
 * it to the parser's character type; each read() then advances P over one construct and stores the
 * result in CurrentNodeType, NodeName and Attributes. The getters only look at that stored state,
 * so pointers they return should not be used after the next read().
 */
#pragma once
// The reader template behind IEngXMLReader. Every scan is bounded by the text
// length as well as by the terminating zero, so truncated or malformed input
// yields nodes by the rules below and never reads outside the text.

#include "eng/io/IXMLReader.h"
#include "eng/io/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace io {

// Between calls P rests on the first character not yet consumed, or at the end of the text. The
// parse methods share this cursor, and each one must leave it past what it has reported.
template <class char_type, class super_class>
class CXMLReaderImpl : public IEngXMLReader<char_type, super_class> {
public:
    typedef std::basic_string<char_type> string_type;

    // With a null callback the text stays empty and read() returns false from the start. The
    // callback is needed only during construction and is deleted here when the caller hands it
    // over.
    CXMLReaderImpl(IFileReadCallBack* callback, bool deleteCallBack = true)
    {
        if (!callback)
            return;
        // Must be set before readFile(), because convertUnits() compares it with the source format
        // to decide on byte swapping.
        ParserFormat = sizeof(char_type) == 1 ? ETF_UTF8 : ETF_UTF32_LE;
        readFile(callback);
        if (deleteCallBack)
            delete callback;
        createSpecialCharacterList();
        P = 0;
    }

    ~CXMLReaderImpl() override {}

    bool read() override
    {
        // For "<a/>" the first read() reports the element and the second reports its end. P does
        // not move in the second call, and NodeName still holds "a".
        if (IsEmptyElement) {
            // an empty element is followed by its own end
            CurrentNodeType = EXN_ELEMENT_END;
            IsEmptyElement = false;
            Attributes.clear();
            return true;
        }
        // A zero character counts as the end, so the padding added by readFile() stops the parser
        // before TextSize is reached.
        if (TextSize != 0 && P + 1 < TextSize && Text[P] != 0)
            return parseCurrentNode();
        return false;
    }

    bool readToNextElement() override
    {
        while (read()) {
            if (CurrentNodeType == EXN_ELEMENT)
                return true;
        }
        return false;
    }

    EXML_NODE getNodeType() const override { return CurrentNodeType; }
    int getAttributeCount() const override { return (int)Attributes.size(); }

    // Indices follow document order, and a repeated attribute keeps both of its entries.
    const char_type* getAttributeName(int idx) const override
    {
        if (idx < 0 || idx >= (int)Attributes.size())
            return nullptr;
        return Attributes[idx].first.c_str();
    }

    const char_type* getAttributeValue(int idx) const override
    {
        if (idx < 0 || idx >= (int)Attributes.size())
            return nullptr;
        return Attributes[idx].second.c_str();
    }

    const char_type* getAttributeValue(const char_type* name) const override
    {
        const Attr* a = getAttributeByName(name);
        return a ? a->second.c_str() : nullptr;
    }

    // Returns an empty string instead of null for an absent attribute; that string is a member and
    // lives as long as the reader.
    const char_type* getAttributeValueSafe(const char_type* name) const override
    {
        const Attr* a = getAttributeByName(name);
        return a ? a->second.c_str() : EmptyString.c_str();
    }

    // The value passes through a float, so whole numbers above 2^24 may be rounded: 16777217
    // becomes 16777216.
    int getAttributeValueAsInt(const char_type* name) const override
    {
        return floatToInt(getAttributeValueAsFloat(name));
    }

    int getAttributeValueAsInt(int idx) const override
    {
        return floatToInt(getAttributeValueAsFloat(idx));
    }

    float getAttributeValueAsFloat(const char_type* name) const override
    {
        // An absent attribute and one without a leading number both give 0, so the result alone
        // does not tell them apart.
        const Attr* a = getAttributeByName(name);
        if (!a)
            return 0;
        std::string c = narrow(a->second);
        return (float)std::atof(c.c_str());
    }

    float getAttributeValueAsFloat(int idx) const override
    {
        const char_type* v = getAttributeValue(idx);
        if (!v)
            return 0;
        std::string c = narrow(string_type(v));
        return readNumber(c.c_str());
    }

    const char_type* getNodeName() const override { return NodeName.c_str(); }
    // Shares its storage with getNodeName(): the same string holds an element's name or the
    // content of a text, comment or CDATA node.
    const char_type* getNodeData() const override { return NodeName.c_str(); }
    // Has to be asked before the next read(), which clears the flag when it reports the matching
    // end.
    bool isEmptyElement() const override { return IsEmptyElement; }
    ETEXT_FORMAT getSourceFormat() const override { return SourceFormat; }
    ETEXT_FORMAT getParserFormat() const override { return ParserFormat; }

private:
    typedef std::pair<string_type, string_type> Attr;

    static bool isWhiteSpace(char_type c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Keeps the low byte of each character, which is enough for the ASCII characters of a number.
    static std::string narrow(const string_type& s)
    {
        std::string r;
        r.reserve(s.size());
        for (char_type c : s)
            r.push_back((char)(unsigned char)((uint32_t)c & 0xFF));
        return r;
    }

    // True at the end of the text: past its length or on a zero character.
    bool atEnd(size_t i) const { return i >= TextSize || Text[i] == 0; }

    // Linear search in document order; the first of several attributes with the same name wins.
    const Attr* getAttributeByName(const char_type* name) const
    {
        if (!name)
            return nullptr;
        string_type n(name);
        for (const Attr& a : Attributes)
            if (a.first == n)
                return &a;
        return nullptr;
    }

    // Reports the text before the next '<', or else the construct that starts there. Returns false
    // when no further '<' exists, so characters after the last tag produce no node.
    bool parseCurrentNode()
    {
        size_t start = P;
        while (!atEnd(P) && Text[P] != '<')
            ++P;
        if (atEnd(P))
            return false;

        if (P > start) {
            // P stays on the '<' here, so the next read() starts with no text before it and goes
            // straight to the tag.
            if (setText(start, P))
                return true;
        }
        // P is on '<'
        size_t next = P + 1;
        // A lone '<' at the end of the text yields 0 and takes the default case, which gives an
        // element with an empty name.
        char_type c = atEnd(next) ? 0 : Text[next];
        switch (c) {
        case '/':
            parseClosingXMLElement();
            break;
        case '?':
            ignoreDefinition();
            break;
        case '!':
            // The '[' alone selects CDATA; the word after it is not compared.
            if (!atEnd(P + 2) && Text[P + 2] == '[')
                parseCDATA();
            else
                parseComment();
            break;
        default:
            parseOpeningXMLElement();
            break;
        }
        return true;
    }

    // Returns true when the skipped characters make a text node.
    bool setText(size_t start, size_t end)
    {
        // Only runs of one or two whitespace characters are dropped. A line break "\r\n" between
        // tags gives no node, while "\n" followed by two spaces has length 3 and is reported as
        // text.
        if (end - start < 3) {
            bool allWhite = true;
            for (size_t i = start; i < end; ++i)
                if (!isWhiteSpace(Text[i])) {
                    allWhite = false;
                    break;
                }
            if (allWhite)
                return false;
        }
        NodeName = replaceSpecialCharacters(string_type(Text.data() + start, end - start));
        CurrentNodeType = EXN_TEXT;
        return true;
    }

    // Moves past the next '>', or to the end when there is none.
    void skipPastTagEnd()
    {
        while (!atEnd(P) && Text[P] != '>')
            ++P;
        if (!atEnd(P))
            ++P;
    }

    // Position of `close` (two or three characters) at or after `from`, or the end of the text.
    size_t findClose(size_t from, const char* close) const
    {
        const size_t n = std::strlen(close);
        size_t i = from;
        for (; !atEnd(i); ++i) {
            size_t k = 0;
            // The end is tested for each character, so a marker cut off by the end of the text
            // does not match and nothing beyond it is read.
            while (k < n && !atEnd(i + k) && Text[i + k] == (char_type)close[k])
                ++k;
            if (k == n)
                return i;
        }
        return i;
    }

    // A processing instruction ends at its own "?>", whatever '<' or '>' it holds.
    void ignoreDefinition()
    {
        CurrentNodeType = EXN_UNKNOWN;
        // The search starts after "<?", so the opening '?' cannot also serve as the closing one.
        const size_t close = findClose(P + 2, "?>");
        P = atEnd(close) ? close : close + 2;
    }

    void parseComment()
    {
        CurrentNodeType = EXN_COMMENT;
        // "<!--" ends at its own "-->"; other declarations nest their brackets.
        if (!atEnd(P + 3) && Text[P + 2] == '-' && Text[P + 3] == '-') {
            const size_t dataStart = P + 4;
            const size_t close = findClose(dataStart, "-->");
            // An unterminated comment takes the rest of the text as its data and leaves P at the
            // end, so the next read() returns false.
            if (atEnd(close)) {
                NodeName = dataStart < close ? string_type(Text.data() + dataStart, close - dataStart) : string_type();
                P = close;
            } else {
                NodeName = string_type(Text.data() + dataStart, close - dataStart);
                // For "<!--x-->" at 0 the data starts at 4, the close is found at 5 and P moves to
                // 8.
                P = close + 3;
            }
            return;
        }
        size_t bang = P + 1; // the '!'
        P = bang;
        // Starts at 1 for the declaration's own '<'. In "<!D [<!E b>]>" the count goes to 2 at the
        // inner '<', back to 1 at its '>' and to 0 at the last one.
        int count = 1;
        size_t i = bang + 1;
        while (count != 0 && !atEnd(i)) {
            if (Text[i] == '>')
                --count;
            else if (Text[i] == '<')
                ++count;
            if (count != 0)
                ++i;
        }
        // i is on the final '>' or at the end; data is [bang + 3, i - 2)
        size_t dataStart = bang + 3;
        size_t dataEnd = i >= 2 ? i - 2 : 0;
        if (dataEnd > dataStart)
            NodeName = string_type(Text.data() + dataStart, dataEnd - dataStart);
        else
            NodeName.clear();
        P = atEnd(i) ? i : i + 1;
    }

    // Reads the name, then the attributes, then moves past the closing '>'. Quoted values are
    // consumed whole, so a '>' or '/' inside one does not end the tag.
    void parseOpeningXMLElement()
    {
        CurrentNodeType = EXN_ELEMENT;
        IsEmptyElement = false;
        Attributes.clear();

        size_t nameStart = P + 1;
        P = nameStart;
        while (!atEnd(P) && Text[P] != '>' && !isWhiteSpace(Text[P]))
            ++P;
        size_t nameEnd = P;

        while (!atEnd(P) && Text[P] != '>') {
            if (isWhiteSpace(Text[P])) {
                ++P;
                continue;
            }
            // A slash outside a quoted value marks the element as empty. Whatever stands between
            // it and the '>' is skipped below.
            if (Text[P] == '/') {
                IsEmptyElement = true;
                break;
            }
            size_t attrNameStart = P;
            while (!atEnd(P) && !isWhiteSpace(Text[P]) && Text[P] != '=')
                ++P;
            size_t attrNameEnd = P;
            if (!atEnd(P))
                ++P;
            // Either quote character opens a value, and spaces around the '=' are passed over on
            // the way to it.
            while (!atEnd(P) && Text[P] != '"' && Text[P] != '\'')
                ++P;
            if (atEnd(P))
                return; // truncated: element with the attributes so far
            char_type quote = Text[P];
            ++P;
            size_t valueStart = P;
            // Only the quote that opened the value closes it, so "it's" in double quotes keeps its
            // apostrophe.
            while (!atEnd(P) && Text[P] != quote)
                ++P;
            if (atEnd(P))
                return;
            size_t valueEnd = P;
            ++P;
            Attributes.emplace_back(string_type(Text.data() + attrNameStart, attrNameEnd - attrNameStart),
                                    replaceSpecialCharacters(string_type(Text.data() + valueStart, valueEnd - valueStart)));
        }

        // Without a space before the slash the name scan takes it along: "<a/>" gives "a/", which
        // is trimmed to "a" here. The length test keeps an empty name from looking at the '<'.
        if (nameEnd > nameStart && Text[nameEnd - 1] == '/') {
            IsEmptyElement = true;
            --nameEnd;
        }
        NodeName = string_type(Text.data() + nameStart, nameEnd - nameStart);

        skipPastTagEnd();
    }

    void parseClosingXMLElement()
    {
        CurrentNodeType = EXN_ELEMENT_END;
        IsEmptyElement = false;
        Attributes.clear();
        // Skips "</"; the caller has already seen both characters, so this position is at most the
        // end of the text.
        size_t nameStart = P + 2;
        P = nameStart;
        while (!atEnd(P) && Text[P] != '>')
            ++P;
        NodeName = string_type(Text.data() + nameStart, P - nameStart);
        if (!atEnd(P))
            ++P;
    }

    void parseCDATA()
    {
        CurrentNodeType = EXN_CDATA;
        // skip "<![CDATA[" (the '<' and the 8 characters after it)
        size_t i = P + 1;
        for (int k = 0; k < 8 && !atEnd(i); ++k)
            ++i;
        size_t dataStart = i;
        while (!atEnd(i)) {
            if (Text[i] == ']' && !atEnd(i + 1) && Text[i + 1] == ']' && !atEnd(i + 2) && Text[i + 2] == '>') {
                // The data is kept as written; special characters are not replaced in CDATA.
                NodeName = string_type(Text.data() + dataStart, i - dataStart);
                P = i + 3;
                return;
            }
            ++i;
        }
        // Without a closing "]]>" the node is still reported, but with empty data, and parsing
        // ends.
        NodeName.clear();
        P = i;
    }

    // Decodes in a single pass, so replaced text is not examined again: "&amp;lt;" becomes "&lt;"
    // and stays that way. oldPos marks the start of the text not yet copied to the result.
    string_type replaceSpecialCharacters(const string_type& origstr) const
    {
        size_t pos = origstr.find((char_type)'&');
        if (pos == string_type::npos)
            return origstr;

        string_type newstr;
        size_t oldPos = 0;
        // The shortest reference needs three characters after the '&'; a later '&' is copied with
        // the remaining text.
        while (pos != string_type::npos && pos + 2 < origstr.size()) {
            bool matched = false;
            // Numeric references are tried first. A nonzero result means the pending text and the
            // character have both been appended already.
            if (size_t used = appendCharacterReference(origstr, pos, newstr, oldPos)) {
                pos += used;
                oldPos = pos;
                pos = origstr.find((char_type)'&', pos);
                continue;
            }
            for (const string_type& e : SpecialCharacters) {
                size_t len = e.size() - 1;
                // Compares without the leading character of the list entry. In "a&lt;b" the '&' is
                // at 1 and "lt;" matches, so "a" and '<' are appended and pos becomes 1 + 3 + 1 =
                // 5, on the "b".
                if (origstr.compare(pos + 1, len, e, 1, len) == 0) {
                    newstr.append(origstr, oldPos, pos - oldPos);
                    newstr.push_back(e[0]);
                    pos += len + 1;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                // An '&' that starts no known reference is copied unchanged, and the search goes
                // on with the character after it.
                newstr.append(origstr, oldPos, pos - oldPos + 1);
                pos += 1;
            }
            oldPos = pos;
            pos = origstr.find((char_type)'&', pos);
        }
        if (oldPos < origstr.size())
            newstr.append(origstr, oldPos, string_type::npos);
        return newstr;
    }

    // "&#65;" or "&#x41;" at pos: appends the text before it and the character, and returns the
    // reference's length; 0 (nothing appended) when it is not a well-formed reference to a
    // character that may appear in a document.
    size_t appendCharacterReference(const string_type& s, size_t pos, string_type& out, size_t oldPos) const
    {
        size_t i = pos + 1;
        if (i >= s.size() || s[i] != '#')
            return 0;
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex)
            ++i;
        uint32_t value = 0;
        size_t digits = 0;
        for (; i < s.size() && s[i] != ';'; ++i, ++digits) {
            const uint32_t c = (uint32_t)s[i];
            uint32_t d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                d = (c | 0x20) - 'a' + 10;
            else
                return 0;
            value = value * (hex ? 16 : 10) + d;
            // Checked after each digit, which keeps the next multiplication by 16 within 32 bits
            // however many digits follow.
            if (value > 0x10FFFF)
                return 0;
        }
        // Zero is refused because the getters return zero-terminated strings, and the surrogate
        // range because it holds no characters of its own.
        if (i >= s.size() || digits == 0 || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
            return 0;
        out.append(s, oldPos, pos - oldPos);
        appendCodePoint(out, value);
        // Counts from the '&' through the ';'. For "&#x41;" at 0 the value is 4 * 16 + 1 = 65, i
        // stops at 5 and the result is 6.
        return i + 1 - pos;
    }

    // The encoding follows the width of char_type: UTF-8, UTF-16 or one unit per character. The
    // caller has limited cp to 0x10FFFF.
    static void appendCodePoint(string_type& out, uint32_t cp)
    {
        if constexpr (sizeof(char_type) == 1) {
            if (cp < 0x80) {
                out.push_back((char_type)cp);
            } else if (cp < 0x800) {
                out.push_back((char_type)(0xC0 | (cp >> 6)));
                out.push_back((char_type)(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                // U+20AC takes this branch and becomes the bytes E2 82 AC.
                out.push_back((char_type)(0xE0 | (cp >> 12)));
                out.push_back((char_type)(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back((char_type)(0x80 | (cp & 0x3F)));
            } else {
                out.push_back((char_type)(0xF0 | (cp >> 18)));
                out.push_back((char_type)(0x80 | ((cp >> 12) & 0x3F)));
                out.push_back((char_type)(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back((char_type)(0x80 | (cp & 0x3F)));
            }
        } else if constexpr (sizeof(char_type) == 2) {
            if (cp < 0x10000) {
                out.push_back((char_type)cp);
            } else {
                // Builds a surrogate pair: U+1F600 leaves 0xF600, which splits into 0xD83D and
                // 0xDE00.
                cp -= 0x10000;
                out.push_back((char_type)(0xD800 | (cp >> 10)));
                out.push_back((char_type)(0xDC00 | (cp & 0x3FF)));
            }
        } else {
            out.push_back((char_type)cp);
        }
    }

    void createSpecialCharacterList()
    {
        // In each entry the first character is the replacement and the rest is the reference
        // without its '&': "<lt;" turns "&lt;" into '<'.
        static const char* const list[] = {"&amp;", "<lt;", ">gt;", "\"quot;", "'apos;"};
        SpecialCharacters.clear();
        for (const char* s : list) {
            string_type e;
            for (const char* p = s; *p; ++p)
                e.push_back((char_type)*p);
            SpecialCharacters.push_back(e);
        }
    }

    // Formats with single-byte units count as little-endian here, so a little-endian source is not
    // swapped for a UTF-8 parser.
    static bool isLittleEndian(ETEXT_FORMAT f) { return f == ETF_ASCII || f == ETF_UTF8 || f == ETF_UTF16_LE || f == ETF_UTF32_LE; }

    void readFile(IFileReadCallBack* callback)
    {
        long size = callback->getSize();
        if (size < 0)
            return;
        // the whole document is kept in memory: refuse what cannot be a sane document
        if ((unsigned long)size > kMaxDocumentSize)
            return;
        // Four zero bytes of padding let the byte order mark tests run on a document of any size
        // and end the text with a zero in each unit width.
        size_t total = (size_t)size + 4;
        std::vector<unsigned char> data(total, 0);
        // If fewer bytes arrive than announced, the rest of the buffer stays zero and the text
        // simply ends earlier.
        int got = callback->read(data.data(), (int)size);
        if (got <= 0)
            return;

        const unsigned char* b = data.data();
        // Must be tested before the UTF-16 mark, because FF FE 00 00 also begins with FF FE.
        if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) {
            SourceFormat = ETF_UTF32_LE;
            convertUnits<uint32_t>(b, total);
        } else if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
            SourceFormat = ETF_UTF32_BE;
            convertUnits<uint32_t>(b, total);
        } else if (b[0] == 0xFF && b[1] == 0xFE) {
            SourceFormat = ETF_UTF16_LE;
            convertUnits<uint16_t>(b, total);
        } else if (b[0] == 0xFE && b[1] == 0xFF) {
            SourceFormat = ETF_UTF16_BE;
            convertUnits<uint16_t>(b, total);
        } else {
            SourceFormat = ETF_ASCII;
            Text.resize(total);
            for (size_t i = 0; i < total; ++i)
                Text[i] = sizeof(char_type) == 1 ? (char_type)b[i] : (char_type)(signed char)b[i];
            TextSize = total;
        }
    }

    // The text after the byte order mark, unit by unit; while the source's byte order is not the
    // parser's, units are swapped up to the first zero.
    template <class Unit>
    void convertUnits(const unsigned char* b, size_t total)
    {
        constexpr size_t w = sizeof(Unit);
        // One unit is taken off for the byte order mark. A UTF-16 source of 10 bytes has total 14
        // and n = 6: four text units and two zeros of padding.
        size_t n = total / w - 1;
        bool swap = isLittleEndian(SourceFormat) != isLittleEndian(ParserFormat);
        Text.resize(n + 1, 0);
        bool zeroSeen = false;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* u = b + w + i * w;
            Unit v = 0, swapped = 0;
            for (size_t k = 0; k < w; ++k) {
                // v reads the bytes as little-endian and swapped as big-endian, whatever the
                // host's own order. The bytes 00 41 give v = 0x4100 and swapped = 0x0041, the
                // letter 'A'.
                v = (Unit)(v | ((Unit)u[k] << (8 * k)));
                swapped = (Unit)(swapped | ((Unit)u[k] << (8 * (w - 1 - k))));
            }
            if (v == 0)
                zeroSeen = true;
            if (swap && !zeroSeen)
                v = swapped;
            Text[i] = sizeof(char_type) == 1 ? (char_type)(v & 0xFF) : (char_type)v;
        }
        TextSize = n;
    }

    // In bytes. It must stay within the range of int, because readFile() passes the size to the
    // callback as one.
    static constexpr unsigned long kMaxDocumentSize = 256ul * 1024 * 1024;

    std::vector<char_type> Text;
    // Counts units including the zero padding, so it is larger than the document: 10 bytes without
    // a byte order mark give 14.
    size_t TextSize = 0;
    size_t P = 0;

    EXML_NODE CurrentNodeType = EXN_NONE;
    ETEXT_FORMAT SourceFormat = ETF_ASCII;
    ETEXT_FORMAT ParserFormat = ETF_ASCII;

    string_type NodeName;
    string_type EmptyString;
    // Also tells read() that an end node is still owed for the current element.
    bool IsEmptyElement = false;
    std::vector<string_type> SpecialCharacters;
    std::vector<Attr> Attributes;
};

} // namespace io
} // namespace eng
