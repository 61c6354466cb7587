// The fish's enhancement, lock and resolve packets: the enhancement records in the game's
// strengthen list, a saved level and a broken limit, the lock states and the pearls a resolve
// gives; the replies redraw the strengthen screen, the fish panel, the exchange screen and the shop.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/Network/HeldCount.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdint>

namespace {

// More fish, attributes or pairs than any account holds. Entries past it are read and dropped,
// so that the rest of the reply is read in step.
constexpr uint32_t kEnhanceListCap = 1024;
// Marks a record without a flagged attribute. It cannot be 0, because 0 is the index of the first
// attribute.
constexpr uint32_t kNoFlaggedAttribute = 100;
constexpr unsigned kQuestEnhanced = 864;
constexpr unsigned kQuestHighDetail = 875;
constexpr unsigned kQuestResolved = 874;

bool EnhanceQuestDone(unsigned quest)
{
    return ui::Account().NewcomerTaskDone(int(quest));
}

// A (u32, u32) list replacing `pairs`.
template <class Pair>
void ReadPairs(INetPacket& p, std::vector<Pair>& pairs, const char* what)
{
    const uint32_t n = ReadCountPastCap(p, kEnhanceListCap, 8, what);
    // Old pairs are replaced, and at most the cap is stored, whatever the count says.
    pairs.assign(std::min(n, kEnhanceListCap), Pair());
    for (Pair& pair : pairs)
        p >> pair.first >> pair.second;
    // Steps over the pairs that were not stored: with n = 1030, 1024 are kept and 6 * 8 = 48 bytes
    // skipped. The sum is made in 64 bits so that it cannot wrap, and it is held to the packet's
    // end.
    if (n > kEnhanceListCap)
        p.SetPosRead(uint32_t(std::min<uint64_t>(p.PosRead() + uint64_t(n - kEnhanceListCap) * 8, p.Size())));
}

void StartCharacterStateWait()
{
    ui::Account().ShowCharacterStateWait();
}

void CompleteQuest(unsigned quest)
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    // Nothing is sent without a session and a current user, or once the quest is done, so callers
    // may ask again freely.
    if (session && self && !EnhanceQuestDone(quest))
        session->SendCompleteNewbieQuest(self->m_userId, quest);
}

} // namespace

void CGameSession::SendSaveEnhanceCharacterAttr(unsigned characterId, unsigned attrId)
{
    Send(223, uint32_t(characterId), uint32_t(attrId));
}

void CGameSession::SendBreakEnhanceCharacterAttrLimit(unsigned characterId, unsigned attrId)
{
    Send(225, uint32_t(characterId), uint32_t(attrId));
}

void CGameSession::SendQueryCharacterState()
{
    // The wait opens before the request goes out, and HandleAccountChangeCharacterState closes it.
    // Opcode 239 serves two requests: a first byte of 1 asks for the states, 0 changes them.
    StartCharacterStateWait();
    Send(239, uint8_t(1));
}

void CGameSession::SendChangeCharacterState(const std::vector<uint32_t>& ids, bool lock)
{
    StartCharacterStateWait();
    CNetPacket<256u> p(239);
    // The count goes ahead of the ids, and one lock flag applies to the whole list.
    p << uint8_t(0) << uint8_t(lock ? 1 : 0) << uint32_t(ids.size());
    for (uint32_t id : ids)
        p << id;
    SendGamePacket(p);
}

void CGameSession::SendGetCharacterResolveResult(const std::vector<uint32_t>& ids)
{
    CNetPacket<256u> p(227);
    p << uint32_t(ids.size());
    for (uint32_t id : ids)
        p << id;
    SendGamePacket(p);
}

void CGameSession::SendGetCharacterDoResolve(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& values)
{
    // Only pairs both lists hold go out; a shorter value list is the caller's fault.
    const size_t pairs = std::min(ids.size(), values.size());
    if (pairs < ids.size())
        LOG_W("CGameSession::SendGetCharacterDoResolve: %zu fish, %zu values", ids.size(), values.size());
    CNetPacket<256u> p(229);
    // The count written is the number of pairs that follow, not ids.size(): 3 ids with 2 values
    // send 2 pairs.
    p << uint32_t(pairs);
    for (size_t i = 0; i < pairs; ++i)
        p << ids[i] << values[i];
    SendGamePacket(p);
}

namespace {

// One attribute of a record: with details, the level information of the shown attribute of a
// record already listed goes to the screen; a new record's attribute brings its maxima.
void ReadStrengthenAttribute(INetPacket& p, st_strengthen_attri& attr, bool toScreen, bool isNew)
{
    p >> attr.attrId >> attr.flagA >> attr.flagB >> attr.hasDetail;
    // Without details the attribute keeps the detail fields and costs it already had, which
    // matters when an existing record is updated in place.
    if (attr.hasDetail) {
        uint32_t d[7] = {};
        for (uint32_t& v : d)
            p >> v;
        attr.detail1 = d[0];
        attr.detail4 = d[3];
        attr.detail5 = d[4];
        attr.detail6 = d[5];
        // For the attribute on screen, d[1], d[2] and d[6] go to the screen instead of the record,
        // so detail2, detail3 and detail7 keep their former values there.
        if (toScreen) {
            ui::Account().StrengthenLevelArrived(d[1], d[2], d[6]);
            if (TuitionParser* parser = TuitionParser::s_instance.get()) {
                parser->m_enhancedAttr = int(d[1]);
                parser->m_attrEnhanced = true;
            }
        } else {
            attr.detail2 = d[1];
            attr.detail3 = d[2];
            attr.detail7 = d[6];
        }
        ReadPairs(p, attr.costs, "enhancement costs");
    }
    // Maxima are on the wire only for a new record; reading them in other cases would put the rest
    // of the packet out of step.
    if (isNew)
        ReadPairs(p, attr.maxima, "attribute maxima");
}

// Returns false when an update names a fish the game does not list. A record that is not
// `kept` is read and dropped.
bool ReadStrengthenRecord(INetPacket& p, bool full, int curAttr, uint8_t& lastW, bool kept = true)
{
    Game* game = Game::getInstance();
    uint32_t characterId = 0;
    uint8_t isNew = 0;
    p >> characterId >> isNew;
    st_strengthen_info fresh;
    st_strengthen_info* record = &fresh;
    // Only an update of a fish that is not new edits a listed record. In a full list every record
    // is built afresh in `fresh`.
    const bool existing = !full && !isNew;
    if (existing) {
        record = game ? game->FindStrengthenInfo(characterId) : nullptr;
        // The rest of the record is still unread at this point, so after false the caller must
        // stop reading the packet.
        if (!record) {
            LOG_W("CGameSession: enhancement update for fish %u, which is not listed", characterId);
            return false;
        }
    }
    record->characterId = characterId;
    // 7 bytes is the size of an attribute without details or maxima, the least an entry can take.
    const uint32_t count = ReadCountPastCap(p, kEnhanceListCap, 7, "fish attributes");
    uint32_t detailed = 0;
    record->firstFlaggedIndex = kNoFlaggedAttribute;
    std::vector<st_strengthen_attri> added;
    for (uint32_t c = 0; c < count; ++c) {
        // Attributes are matched by position, not by id. With 3 listed and 4 sent, 0 to 2 are
        // updated in place and 3 is appended; a shorter update leaves the remaining ones
        // untouched.
        const bool had = existing && c < record->attributes.size();
        st_strengthen_attri scratch;
        st_strengthen_attri& attr = had ? record->attributes[c] : scratch;
        ReadStrengthenAttribute(p, attr, had && int(c) == curAttr, isNew != 0);
        // Checked after the read, so that an attribute past the cap is still taken off the packet.
        if (c >= kEnhanceListCap)
            continue;
        // Keeps the lowest flagged index: flags 0, 0, 1, 1 give 2.
        if (attr.flagA && record->firstFlaggedIndex == kNoFlaggedAttribute)
            record->firstFlaggedIndex = c;
        if (attr.hasDetail)
            ++detailed;
        if (!had)
            added.push_back(std::move(scratch));
    }
    for (st_strengthen_attri& attr : added)
        record->attributes.push_back(std::move(attr));
    record->detailedCount = detailed;
    p >> lastW;
    // A nonzero byte is followed by one more u32, which has to be consumed before the four values.
    if (lastW) {
        uint32_t ignored = 0;
        p >> ignored;
    }
    record->values.assign(4, 0);
    for (uint32_t& v : record->values)
        p >> v;
    p >> record->limitBroken;
    // An existing record was edited in place, so only a fresh one is added. A record past the cap,
    // or one read without a game, is dropped here after being read in full.
    if (!existing && game && kept)
        game->m_vecStrengthenInfo.push_back(std::move(fresh));
    return true;
}

// Sums of `detail6` above 0 and a `detail1` of 4 or more complete their newcomer quests.
void CheckEnhanceQuests(const std::vector<st_strengthen_info>& records)
{
    if (!EnhanceQuestDone(kQuestEnhanced))
        for (const st_strengthen_info& r : records) {
            int64_t sum = 0;
            // The field is summed as a signed number, so 0xFFFFFFFF counts as -1. The sum belongs
            // to one fish: 3 and -1 give 2, which is enough.
            for (const st_strengthen_attri& a : r.attributes)
                sum += int32_t(a.detail6);
            if (sum > 0) {
                CompleteQuest(kQuestEnhanced);
                break;
            }
        }
    if (!EnhanceQuestDone(kQuestHighDetail))
        for (const st_strengthen_info& r : records)
            if (std::any_of(r.attributes.begin(), r.attributes.end(),
                            [](const st_strengthen_attri& a) { return a.detail1 >= 4; })) {
                // One matching fish is enough, and stopping here keeps the quest from being sent
                // once per fish.
                CompleteQuest(kQuestHighDetail);
                break;
            }
}

} // namespace

void CGameSession::HandleAccountEnhanceCharacterAttr(INetPacket& p)
{
    Game* game = Game::getInstance();
    IAccountScreens& screens = ui::Account();
    const bool screenShown = screens.StrengthenShown();
    uint8_t ok = 0;
    p >> ok;
    if (!ok) {
        // A refusal carries one more u32 and no records, so the list stays as it was.
        uint32_t ignored = 0;
        p >> ignored;
        if (screenShown)
            screens.StrengthenWindowChanged(false, false);
        sessionui::EndWait(197);
        return;
    }
    uint8_t full = 0;
    p >> full;
    // An update carries exactly one record and no count; only a full list sends its length.
    uint32_t records = 1;
    if (full) {
        if (game)
            game->m_vecStrengthenInfo.clear();
        p >> records;
        // Limits the count to what the bytes left could hold at 10 per record, so 95 bytes allow
        // at most 9 records and a wrong count cannot keep the loop running.
        records = std::min(records, p.Remaining() / 10);
        LogPastCap(records, kEnhanceListCap, "enhancement records");
    }
    // An update the list cannot take settles the roll as failed: left waiting, the window would
    // block input until the wait's time-out ended the connection.
    const auto dropUpdate = [&]() {
        if (screenShown)
            screens.StrengthenWindowChanged(false, false);
        sessionui::EndWait(197);
    };
    // Checked before any of the record is read. A full list passes even if it is empty, since it
    // replaces what was there.
    if (!full && (!game || game->m_vecStrengthenInfo.empty())) {
        LOG_W("CGameSession: enhancement update while no record is listed");
        dropUpdate();
        return;
    }
    const int curAttr = screens.StrengthenAttrIndex();
    uint8_t lastW = 0;
    // Records past the cap are still read, with `kept` false, because the values after the list
    // can only be reached by reading through it.
    for (uint32_t k = 0; k < records; ++k)
        if (!ReadStrengthenRecord(p, full != 0, curAttr, lastW, k < kEnhanceListCap)) {
            dropUpdate();
            return;
        }
    if (full) {
        // These follow the records in a full list and are read even without a game; only the
        // storing depends on it.
        uint32_t v1 = 0, v2 = 0, v3 = 0;
        p >> v1 >> v2 >> v3;
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        ReadPairs(p, pairs, "enhancement pairs");
        if (game) {
            game->m_strengthenValue1 = v1;
            game->m_strengthenValue2 = v2;
            game->m_strengthenValue3 = v3;
            game->m_strengthenPairs = std::move(pairs);
        }
        SortStrengthenCharacter();
    } else {
        // In an update this value is optional, and the former one stays when the packet ends
        // early.
        if (game && p.Remaining() >= 4)
            p >> game->m_strengthenValue1;
        // Quests are checked after updates only; receiving a full list does not complete them.
        if (game)
            CheckEnhanceQuests(game->m_vecStrengthenInfo);
    }
    if (screenShown) {
        // A full list redraws the page, while an update reports the roll's outcome with the byte
        // its record ended on.
        if (full)
            screens.StrengthenPageChanged();
        else
            screens.StrengthenWindowChanged(lastW != 0, true);
    }
    screens.FishAttributesChanged();
    // Each way out of this method ends wait 197, and a new early return must do so too.
    sessionui::EndWait(197);
}

void CGameSession::HandleAccountChangeCharacterEnhanceState(INetPacket& p)
{
    uint8_t a = 0, b = 0;
    uint32_t x = 0, y = 0, z = 0;
    // The fields are read and dropped; no state changes. The last two are present only when the
    // first byte is set.
    p >> a >> x >> y;
    if (a)
        p >> b >> z;
}

void CGameSession::HandleAccountEnhanceCharacterAttrSave(INetPacket& p)
{
    uint32_t characterId = 0, attrId = 0;
    uint8_t ok = 0;
    p >> characterId >> attrId >> ok;
    Game* game = Game::getInstance();
    if (!ok || !game)
        return;
    st_strengthen_info* record = game->FindStrengthenInfo(characterId);
    if (!record)
        return;
    // The four values are replaced only after a successful save of a listed fish; in the other
    // cases the screen is not told either.
    record->values.assign(4, 0);
    for (uint32_t& v : record->values)
        p >> v;
    ui::Account().EnhanceSaved(characterId, attrId);
}

void CGameSession::HandleAccountEnhanceCharacterAttrBreakLimit(INetPacket& p)
{
    uint32_t characterId = 0, ignored = 0;
    uint8_t ok = 0;
    p >> characterId >> ignored >> ok;
    if (!ok) {
        // On failure one more u32 follows, and only the tip is shown.
        p >> ignored;
        ShowOperateFailedTip();
        return;
    }
    Game* game = Game::getInstance();
    // The limit is marked in the local record without waiting for a new list. The screen is told
    // even if the fish is not listed.
    if (st_strengthen_info* record = game ? game->FindStrengthenInfo(characterId) : nullptr)
        record->limitBroken = 1;
    ui::Account().EnhanceLimitBroken();
}

void CGameSession::HandleAccountChangeCharacterState(INetPacket& p)
{
    // Ends the wait opened by the query or the change, ahead of reading, so an empty list releases
    // it too.
    sessionui::EndWait(239);
    Game* game = Game::getInstance();
    const uint32_t count = ReadHeldCount(p, kEnhanceListCap, 5, "fish lock states");
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t characterId = 0;
        uint8_t locked = 0;
        p >> characterId >> locked;
        // operator[] creates the entry for a fish the map does not hold yet.
        if (game)
            game->m_mapExchangeInfo[characterId].locked = locked != 0;
    }
    ui::Account().FishLocksChanged();
}

void CGameSession::HandleAccountGetCharacterResolveResult(INetPacket& p)
{
    sessionui::EndWait(228);
    Game* game = Game::getInstance();
    // 5 bytes is an entry without a result, an id and a flag byte. An entry with one has three
    // more u32s, 17 bytes in all.
    const uint32_t count = ReadHeldCount(p, kEnhanceListCap, 5, "resolve results");
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t characterId = 0;
        uint8_t has = 0;
        p >> characterId >> has;
        // Nothing more was sent for this fish, so reading on would eat into the next entry.
        if (!has)
            continue;
        uint32_t a = 0, b = 0, c = 0;
        p >> a >> b >> c;
        if (game)
            game->AddFishPearl(characterId, a, b, c);
        ui::Account().FishPearlAdded();
    }
    ui::Account().ResolveResultsArrived();
}

void CGameSession::HandleAccountGetCharacterDoResolve(INetPacket& p)
{
    sessionui::EndWait(230);
    uint8_t ok = 0;
    p >> ok;
    Game* game = Game::getInstance();
    // The list is read whatever `ok` says; the flag only affects the screen and the quest. Each
    // entry is three u32s, 12 bytes.
    const uint32_t count = ReadHeldCount(p, kEnhanceListCap, 12, "resolved fish");
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t characterId = 0, x1 = 0, x2 = 0;
        p >> characterId >> x1 >> x2;
        // The two values are passed in the reverse of their order in the packet.
        if (game)
            game->setExchangeResult(characterId, x2, x1);
    }
    ui::Account().ResolveDone(ok != 0);
    if (ok)
        CompleteQuest(kQuestResolved);
}
