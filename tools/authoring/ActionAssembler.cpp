/*
 * Builds a byte stream of action records by appending: each call adds its bytes to m_bytes and
 * returns the same object, so calls chain. Calls with a payload go through record(), which frames
 * it with a code and a length. A branch is stored with a zero offset and a fixup, label() notes
 * the current end of the stream, and bytes() joins the two on a copy. Bodies of functions and try
 * blocks come from separate assemblers that resolve their own labels first, so a branch can't
 * reach a label in another body.
 */
#include "authoring/ActionAssembler.h"

#include <cstring>
#include <stdexcept>

namespace authoring {

namespace {

// Overwrites two bytes that must already exist. Negative values come out in two's complement: -5
// is stored as FB FF.
void put16(ActionAssembler::Bytes& b, size_t at, int v)
{
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}

ActionAssembler::Bytes zstring(const std::string& s)
{
    ActionAssembler::Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// Copies the value in the host's memory order, so the result is little-endian only on a
// little-endian machine.
ActionAssembler::Bytes le(const void* p, size_t n)
{
    const uint8_t* c = static_cast<const uint8_t*>(p);
    return ActionAssembler::Bytes(c, c + n);
}

} // namespace

ActionAssembler::Item ActionAssembler::str(const std::string& s) { return {0, zstring(s)}; }

ActionAssembler::Item ActionAssembler::f32(float f) { return {1, le(&f, 4)}; }

ActionAssembler::Item ActionAssembler::i32(int32_t v) { return {7, le(&v, 4)}; }

ActionAssembler::Item ActionAssembler::f64(double d)
{
    // Stored high half first, each half little-endian.
    Bytes b = le(&d, 8);
    // For 1.0 the eight bytes are 00 00 00 00 00 00 F0 3F, and the swap of halves stores 00 00 F0
    // 3F 00 00 00 00.
    return {6, Bytes{b[4], b[5], b[6], b[7], b[0], b[1], b[2], b[3]}};
}

// Writes a bare code with no length field. An action that carries data has to use record()
// instead, or a reader would take its data for further actions.
ActionAssembler& ActionAssembler::op(uint8_t code)
{
    m_bytes.push_back(code);
    return *this;
}

// The length counts the payload alone, not the three bytes before it, and must fit in 16 bits. For
// example gotoFrame(5) gives 81 02 00 05 00.
ActionAssembler& ActionAssembler::record(uint8_t code, const Bytes& data)
{
    m_bytes.push_back(code);
    m_bytes.push_back(uint8_t(data.size() & 0xFF));
    m_bytes.push_back(uint8_t(data.size() >> 8));
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return *this;
}

// All items share one record and keep their order, so the last item ends on top of the stack. A
// single i32(1) gives 96 05 00 07 01 00 00 00.
ActionAssembler& ActionAssembler::push(const std::vector<Item>& items)
{
    Bytes data;
    for (const Item& i : items) {
        data.push_back(i.type);
        data.insert(data.end(), i.value.begin(), i.value.end());
    }
    return record(0x96, data);
}

// The order of the strings matters, since c8() and c16() items refer to them by index.
ActionAssembler& ActionAssembler::constantPool(const std::vector<std::string>& strings)
{
    Bytes data{uint8_t(strings.size() & 0xFF), uint8_t(strings.size() >> 8)};
    for (const std::string& s : strings) {
        Bytes z = zstring(s);
        data.insert(data.end(), z.begin(), z.end());
    }
    return record(0x88, data);
}

ActionAssembler& ActionAssembler::gotoFrame(uint16_t frame)
{
    return record(0x81, Bytes{uint8_t(frame & 0xFF), uint8_t(frame >> 8)});
}

ActionAssembler& ActionAssembler::gotoLabel(const std::string& label) { return record(0x8C, zstring(label)); }

ActionAssembler& ActionAssembler::setTarget(const std::string& path) { return record(0x8B, zstring(path)); }

ActionAssembler& ActionAssembler::getUrl(const std::string& url, const std::string& target)
{
    Bytes data = zstring(url);
    Bytes t = zstring(target);
    data.insert(data.end(), t.begin(), t.end());
    return record(0x83, data);
}

ActionAssembler& ActionAssembler::storeRegister(uint8_t r) { return record(0x87, Bytes{r}); }

ActionAssembler& ActionAssembler::gotoFrame2(bool play) { return record(0x9F, Bytes{uint8_t(play ? 1 : 0)}); }

ActionAssembler& ActionAssembler::label(const std::string& name)
{
    // The label stands for the start of whatever is appended next. Placing the same name again
    // replaces the earlier position, also for branches already written.
    m_labels[name] = m_bytes.size();
    return *this;
}

// Reserves a zero offset and remembers where it lies. The position is taken after record() has
// run, when the field is the last two bytes; it is kept as an index because m_bytes may reallocate
// as it grows.
ActionAssembler& ActionAssembler::branch(uint8_t code, const std::string& label)
{
    record(code, Bytes{0, 0});
    m_fixups.push_back({m_bytes.size() - 2, label});
    return *this;
}

ActionAssembler& ActionAssembler::jump(const std::string& label) { return branch(0x99, label); }

ActionAssembler& ActionAssembler::ifTrue(const std::string& label) { return branch(0x9D, label); }

// The distance from the end of this record to endLabel is also the size of the block, so the
// branch fixup serves here unchanged.
ActionAssembler& ActionAssembler::with(const std::string& endLabel) { return branch(0x94, endLabel); }

ActionAssembler& ActionAssembler::trace(const Item& value) { return push({value}).op(0x26); }

ActionAssembler& ActionAssembler::setVariable(const std::string& name, const Item& value)
{
    // The name goes below the value on the stack, so the two items can't be swapped.
    return push({str(name), value}).op(0x1D);
}

ActionAssembler& ActionAssembler::defineFunction(const std::string& name, const std::vector<std::string>& params,
                                                 const ActionAssembler& body)
{
    Bytes data = zstring(name);
    data.push_back(uint8_t(params.size() & 0xFF));
    data.push_back(uint8_t(params.size() >> 8));
    for (const std::string& p : params) {
        Bytes z = zstring(p);
        data.insert(data.end(), z.begin(), z.end());
    }
    // Resolved before anything is appended: if the body has an unknown label, the exception leaves
    // this assembler as it was. Branch offsets are relative, so the finished bytes work at any
    // position.
    const Bytes b = body.bytes();
    data.push_back(uint8_t(b.size() & 0xFF));
    data.push_back(uint8_t(b.size() >> 8));
    // The record ends with the body size. The body follows outside the record's own length, which
    // is why it is inserted separately.
    record(0x9B, data);
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
}

ActionAssembler& ActionAssembler::tryBlocks(const ActionAssembler& tryBody, const std::string& catchName,
                                           const ActionAssembler* catchBody, const ActionAssembler* finallyBody)
{
    const Bytes t = tryBody.bytes();
    const Bytes c = catchBody ? catchBody->bytes() : Bytes();
    const Bytes f = finallyBody ? finallyBody->bytes() : Bytes();
    Bytes data;
    // Bit 0 marks a catch block and bit 1 a finally block. A block that is given but empty still
    // sets its bit, with a size of 0, while a null one leaves the bit clear.
    data.push_back(uint8_t((catchBody ? 1 : 0) | (finallyBody ? 2 : 0)));
    for (size_t size : {t.size(), c.size(), f.size()}) {
        data.push_back(uint8_t(size & 0xFF));
        data.push_back(uint8_t(size >> 8));
    }
    const Bytes z = zstring(catchName);
    data.insert(data.end(), z.begin(), z.end());
    record(0x8F, data);
    // The blocks must follow in the order of the three sizes above, as nothing else separates
    // them.
    for (const Bytes* block : {&t, &c, &f})
        m_bytes.insert(m_bytes.end(), block->begin(), block->end());
    return *this;
}

ActionAssembler& ActionAssembler::defineFunction2(const std::string& name, uint8_t registers, uint16_t flags,
                                                  const std::vector<std::pair<uint8_t, std::string>>& params,
                                                  const ActionAssembler& body)
{
    Bytes data = zstring(name);
    data.push_back(uint8_t(params.size() & 0xFF));
    data.push_back(uint8_t(params.size() >> 8));
    data.push_back(registers);
    data.push_back(uint8_t(flags & 0xFF));
    data.push_back(uint8_t(flags >> 8));
    // Each parameter has a register byte in front of its name, unlike in defineFunction().
    for (const auto& p : params) {
        data.push_back(p.first);
        Bytes z = zstring(p.second);
        data.insert(data.end(), z.begin(), z.end());
    }
    const Bytes b = body.bytes();
    data.push_back(uint8_t(b.size() & 0xFF));
    data.push_back(uint8_t(b.size() >> 8));
    record(0x8E, data);
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
}

ActionAssembler& ActionAssembler::callFunction(const std::string& name, const std::vector<Item>& args)
{
    // A call f(a, b) pushes b, a, 2, "f", which leaves the name on top, then the count, then the
    // first argument.
    std::vector<Item> items(args.rbegin(), args.rend());
    items.push_back(i32(int32_t(args.size())));
    items.push_back(str(name));
    return push(items).op(0x3D);
}

ActionAssembler::Bytes ActionAssembler::bytes() const
{
    // Patching a copy keeps the stored fields and fixups intact, so more records can be added and
    // bytes() called again.
    Bytes out = m_bytes;
    // A jump at position 0 has its field at 3 and ends at 5, so a label at 0 gives 0 - 5 = -5. A
    // label right behind the jump gives 0.
    for (const auto& f : m_fixups) {
        auto it = m_labels.find(f.second);
        if (it == m_labels.end())
            throw std::runtime_error("ActionAssembler: unknown label " + f.second);
        // Offsets count from the end of the record, which the 16-bit field closes.
        put16(out, f.first, int(it->second) - int(f.first + 2));
    }
    return out;
}

} // namespace authoring
