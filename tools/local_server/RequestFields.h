#pragma once
// Reads the named fields of a client request in order and writes them for the server's log;
// a short body stops the reading and is reported, never trusted.
#include "authoring/LobbyBody.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace localserver {

using authoring::LobbyBodyReader;

class FieldLog {
public:
    explicit FieldLog(const std::vector<uint8_t>& body) : m_reader(body), m_body(body) {}

    FieldLog& Str(const char* name) { return Text(name, m_reader.Str(m_text)); }
    FieldLog& UserId(const char* name) { return Text(name, m_reader.UserId(m_text)); }
    FieldLog& U8(const char* name) { return Read<uint8_t>(name, &LobbyBodyReader::U8); }
    FieldLog& U16(const char* name) { return Read<uint16_t>(name, &LobbyBodyReader::U16); }
    FieldLog& U32(const char* name) { return Read<uint32_t>(name, &LobbyBodyReader::U32); }
    FieldLog& I32(const char* name) { return Read<int32_t>(name, &LobbyBodyReader::I32); }
    FieldLog& I64(const char* name) { return Read<int64_t>(name, &LobbyBodyReader::I64); }
    // A float, logged with its value (LastNumber is left as it was).
    FieldLog& F32(const char* name)
    {
        float v = 0;
        if (Step(m_reader.Raw(&v, sizeof v)))
            Append(name, std::to_string(v));
        return *this;
    }
    // A record the server passes on unread: its end (an offset into the body, as the record's
    // first four bytes give it) is read and the record skipped; an end outside the body fails.
    FieldLog& SkipRecord(const char* name)
    {
        std::vector<uint8_t> skipped;
        return KeepRecord(name, skipped);
    }
    // The same, keeping the record's fields (without its end) for a reply that carries them again.
    FieldLog& KeepRecord(const char* name, std::vector<uint8_t>& fields)
    {
        const size_t start = m_body.size() - m_reader.Remaining();
        uint32_t end = 0;
        if (!Step(m_reader.U32(end)) || !Step(end >= start + 4 && end <= m_body.size()))
            return *this;
        fields.assign(end - start - 4, 0);
        if (Step(m_reader.Raw(fields.data(), fields.size())))
            Append(name, std::to_string(fields.size()) + " bytes");
        return *this;
    }
    bool Ok() const { return m_ok; }
    // The whole body, for a request passed on as it came.
    const std::vector<uint8_t>& Body() const { return m_body; }
    const std::string& Fields() const { return m_fields; }
    // The last text and the last number read.
    const std::string& LastText() const { return m_text; }
    int64_t LastNumber() const { return m_number; }
    // Bytes of the body not read yet.
    size_t Remaining() const { return m_reader.Remaining(); }

private:
    FieldLog& Text(const char* name, bool ok)
    {
        if (!Step(ok))
            return *this;
        Append(name, "\"" + Printable(m_text) + "\"");
        return *this;
    }
    template <class T>
    FieldLog& Read(const char* name, bool (LobbyBodyReader::*read)(T&))
    {
        T v = 0;
        if (Step((m_reader.*read)(v))) {
            m_number = int64_t(v);
            Append(name, std::to_string(v));
        }
        return *this;
    }
    bool Step(bool ok)
    {
        m_ok = m_ok && ok;
        return m_ok;
    }
    void Append(const char* name, const std::string& value)
    {
        if (!m_fields.empty())
            m_fields += ' ';
        m_fields += name;
        m_fields += '=';
        m_fields += value;
    }
    static std::string Printable(const std::string& s)
    {
        std::string out;
        for (unsigned char c : s) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                out += char(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out;
    }

    LobbyBodyReader m_reader;
    const std::vector<uint8_t>& m_body;
    std::string m_fields;
    std::string m_text;
    int64_t m_number = 0;
    bool m_ok = true;
};

// Answers a request from a table of rows {opcode, name, ...}: `answer(row, fields, replies)`
// reads the body and adds the replies; a body that does not read gets none.
template <class Outcome, class Row, size_t N, class Answer>
Outcome AnswerFromTable(const Row (&rows)[N], uint16_t opcode, const std::vector<uint8_t>& body, Answer answer)
{
    Outcome outcome;
    outcome.name = "unknown";
    for (const Row& r : rows) {
        if (r.opcode != opcode)
            continue;
        outcome.name = r.name;
        FieldLog fields(body);
        outcome.malformed = !answer(r, fields, outcome.replies);
        outcome.fields = fields.Fields();
        if (outcome.malformed)
            outcome.replies.clear();
        break;
    }
    return outcome;
}

} // namespace localserver
