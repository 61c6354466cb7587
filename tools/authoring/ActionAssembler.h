#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

// Assembles action records for DoAction, DoInitAction and clip-action bodies.
class ActionAssembler {
public:
    typedef std::vector<uint8_t> Bytes;

    // One Push item: its type byte and value bytes as stored.
    struct Item {
        uint8_t type;
        Bytes value;
    };
    static Item str(const std::string& s);
    static Item f32(float f);
    static Item null() { return {2, {}}; }
    static Item undef() { return {3, {}}; }
    static Item reg(uint8_t r) { return {4, {r}}; }
    static Item boolean(bool b) { return {5, {uint8_t(b ? 1 : 0)}}; }
    static Item f64(double d);
    static Item i32(int32_t v);
    static Item c8(uint8_t index) { return {8, {index}}; }
    static Item c16(uint16_t index) { return {9, {uint8_t(index & 0xFF), uint8_t(index >> 8)}}; }

    ActionAssembler& op(uint8_t code);
    ActionAssembler& record(uint8_t code, const Bytes& data);
    ActionAssembler& push(const std::vector<Item>& items);
    ActionAssembler& constantPool(const std::vector<std::string>& strings);
    ActionAssembler& gotoFrame(uint16_t frame);
    ActionAssembler& gotoLabel(const std::string& label);
    ActionAssembler& setTarget(const std::string& path);
    ActionAssembler& getUrl(const std::string& url, const std::string& target);
    ActionAssembler& storeRegister(uint8_t r);
    ActionAssembler& gotoFrame2(bool play);
    // Branches and With blocks end at a label placed later (or earlier) with label().
    ActionAssembler& label(const std::string& name);
    ActionAssembler& jump(const std::string& label);
    ActionAssembler& ifTrue(const std::string& label);
    ActionAssembler& with(const std::string& endLabel);
    // Shorthands: trace(value), name = value.
    ActionAssembler& trace(const Item& value);
    ActionAssembler& setVariable(const std::string& name, const Item& value);
    ActionAssembler& end() { return op(0); }
    // Function definitions with their bodies (assembled separately, without an End).
    ActionAssembler& defineFunction(const std::string& name, const std::vector<std::string>& params,
                                    const ActionAssembler& body);
    ActionAssembler& defineFunction2(const std::string& name, uint8_t registers, uint16_t flags,
                                     const std::vector<std::pair<uint8_t, std::string>>& params,
                                     const ActionAssembler& body);
    // A Try record and its blocks (assembled separately, without an End); a null block is absent.
    // The caught value goes to the variable `catchName`.
    ActionAssembler& tryBlocks(const ActionAssembler& tryBody, const std::string& catchName,
                               const ActionAssembler* catchBody, const ActionAssembler* finallyBody);
    // Calls: arguments are pushed last first, then the count and the name.
    ActionAssembler& callFunction(const std::string& name, const std::vector<Item>& args);

    // The records with every label resolved.
    Bytes bytes() const;

private:
    ActionAssembler& branch(uint8_t code, const std::string& label);
    Bytes m_bytes;
    std::map<std::string, size_t> m_labels;
    std::vector<std::pair<size_t, std::string>> m_fixups; // position of a 16-bit field, label
};

} // namespace authoring
