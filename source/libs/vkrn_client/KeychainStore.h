#pragma once
// The keychain stand-in: one file per item under a directory the game sets
// (its user directory), mode 0600, replaced whole through a temporary file and
// a rename. An item is found by its identifier text and holds text attributes.
#include <map>
#include <string>

namespace vkrn {

class KeychainStore {
public:
    // Attribute names, as the records use them.
    static constexpr const char* kAccount = "acct";
    static constexpr const char* kValue = "v_Data";
    static constexpr const char* kComment = "icmt";
    static constexpr const char* kLabel = "labl";
    static constexpr const char* kDescription = "desc";
    static constexpr const char* kService = "svce";
    static constexpr const char* kGeneric = "gena";
    static constexpr const char* kAccessGroup = "agrp";
    // Largest item file read back.
    static constexpr size_t kMaxItemBytes = 64 * 1024;

    using Item = std::map<std::string, std::string>;

    // The directory of the items (created on the first write); empty: none,
    // and every read finds nothing, every write fails.
    static void SetDirectory(const std::string& dir);
    static std::string GetDirectory();

    // The file of an identifier (its bytes hex-coded, so any text is a safe name).
    static std::string ItemPath(const std::string& identifier);
    // False when there is no item or its file is unreadable or corrupt (logged).
    static bool Find(const std::string& identifier, Item& out);
    // Writes the whole item; false on failure (nothing half-written is left).
    static bool Write(const std::string& identifier, const Item& item);
    static bool Delete(const std::string& identifier);

    // The file format, exposed for tests.
    static std::string Encode(const Item& item);
    static bool Decode(const std::string& bytes, Item& out);
};

// One item, opened by identifier, as the records use it: the attributes of
// the stored item, or creation defaults when there is none (then dirty).
class KeychainWrapper {
public:
    KeychainWrapper(const std::string& identifier, const char* accessGroup);

    // Ignores null; a changed value marks the item dirty.
    void mySetObject(const char* value, const char* key);
    // The attribute's value, or null when absent.
    const char* myObjectForKey(const char* key) const;
    // Writes the item when dirty (the flag stays set). False when the write failed.
    bool updateKeyChain();

    bool dataDirty() const { return m_dirty; }
    bool found() const { return m_found; }
    const KeychainStore::Item& keychainData() const { return m_data; }

private:
    std::string m_identifier;
    KeychainStore::Item m_data;
    bool m_dirty = false;
    bool m_found = false;
};

} // namespace vkrn
