#pragma once
// A server object: a 64-bit GUID (high word = kind) and the 32-bit update values that the
// object-create and value-update packets fill.
#include <cstddef>
#include <cstdint>
#include <vector>

class INetPacket;

// Kinds are bit masks of class levels; a kind "is" a mask when it has every bit of it.
enum ObjectKind : uint32_t {
    KIND_ITEM = 0x0004,
    KIND_SUBSTANCE = 0x000A,
    KIND_ETHEREAL = 0x0102,
    KIND_MISSILE = 0x020A,
    KIND_UNIT = 0x080A,
    KIND_NPC = 0x180A,
    KIND_PLAYER = 0x480A,
    KIND_HERO = 0xC80A,
};

inline bool IsKindOf(uint32_t kind, uint32_t mask)
{
    return (kind & mask) == mask;
}
inline uint32_t GuidKind(uint64_t guid)
{
    return static_cast<uint32_t>(guid >> 32);
}
inline uint64_t MakeGuid(uint32_t kind, uint32_t serial)
{
    return (static_cast<uint64_t>(kind) << 32) | serial;
}

class Object {
public:
    explicit Object(int kind);
    Object(const Object& other);
    // Objects of different kinds have different slot counts: the target takes the source's.
    Object& operator=(const Object& other);
    virtual ~Object();

    virtual void Update(int dt) = 0;
    virtual void LoadFromCreatePacket(INetPacket&) {}
    // One update-value block: bit count, mask words, then a value per set bit.
    virtual void LoadUpdateValueFromPacket(INetPacket& packet);

    // Slots of a kind (9, 35, 1, 1, 55, 55, 92, 92; 1 for any other).
    static uint16_t ValueCountOf(uint32_t kind);

    uint64_t GetGUID() const { return m_guid; }
    void SetGUID(uint64_t guid) { m_guid = guid; }
    uint16_t GetValuesCount() const { return m_valuesCount; }
    uint32_t GetKind() const { return m_values[0]; }
    bool IsKind(uint32_t mask) const { return IsKindOf(GetKind(), mask); }

    // Reads past the slots give 0; writes past them are dropped.
    uint32_t GetUInt32Value(size_t index) const { return index < m_valuesCount ? m_values[index] : 0; }
    int32_t GetInt32Value(size_t index) const { return static_cast<int32_t>(GetUInt32Value(index)); }
    float GetFloatValue(size_t index) const;
    void SetU32Value(unsigned index, unsigned value);
    void SetU32Value(unsigned index, INetPacket& packet);
    void SetF32Value(unsigned index, float value);
    void SetF32Value(unsigned index, INetPacket& packet);
    bool HasFlag(unsigned index, unsigned mask) const { return (GetUInt32Value(index) & mask) == mask; }
    bool HasOneOfFlag(unsigned index, unsigned mask) const { return (GetUInt32Value(index) & mask) != 0; }
    void SetFlag(unsigned index, unsigned mask);

    uint64_t m_guid = 0;
    uint16_t m_valuesCount = 1;
    std::vector<uint32_t> m_values;
};
