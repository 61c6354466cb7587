/*
 * Packs and unpacks the guild records, each framed by its end offset. A writer puts the fields
 * between BeginRecord and EndRecord; the reader takes the end first, reads the fields in the same
 * order, asks InRecord before those that may be absent, and finishes with SkipTo so that whatever
 * follows starts at the right place. The order of the fields is the wire format and differs in
 * places from the declaration order, so pack and unpack have to change together.
 */
#include "vkrn_client/GuildRecords.h"

#include <ctime>

namespace {

// 32-bit times travel sign-extended to 64 bits; the reader keeps the low half
// and leaves the field alone when the value is missing.
void PutTime(IStreamBuffer& b, int32_t v) { b << static_cast<int64_t>(v); }

void GetTime(IStreamBuffer& b, int32_t& v)
{
    // For example, -1 travels as 0xFFFFFFFFFFFFFFFF, and its low half 0xFFFFFFFF gives -1 again.
    int64_t t = 0;
    if (b.Read(&t, sizeof(t)))
        v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t)));
}

} // namespace

void GUILD_BRIEF_INFO::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << id << name;
    PutTime(b, stamp);
    for (int32_t v : values)
        b << v;
    b << member_limit << member_count << logo << ref_user;
    b << rank_stamp << last_rank << rank << rank_activity;
    b << label << label_value;
    b << trophy_rank_a << trophy_score_a << trophy_rank_b << trophy_score_b;
    b.EndRecord();
}

void GUILD_BRIEF_INFO::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> id >> name;
    GetTime(b, stamp);
    for (int32_t& v : values)
        b >> v;
    b >> member_limit >> member_count >> logo >> ref_user;
    // Tested once for the group of four, which pack writes together. A shorter record leaves all
    // four as they were, so a reused object keeps its old values.
    if (b.InRecord(end))
        b >> rank_stamp >> last_rank >> rank >> rank_activity;
    if (b.InRecord(end))
        b >> label >> label_value;
    int32_t* trophies[] = {&trophy_rank_a, &trophy_score_a, &trophy_rank_b, &trophy_score_b};
    for (int32_t* t : trophies)
        if (b.InRecord(end))
            b >> *t;
    b.SkipTo(end);
}

void GUILD::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    // The base part is a nested record with its own end offset, so it can grow without moving
    // game_id. The qualified name matters: a plain pack(b) would call this method again without
    // end.
    GUILD_BRIEF_INFO::pack(b);
    b << game_id << ref_user2;
    for (const GUILD_TITLE& t : titles)
        b << t.title_name << t.rights << t.title_value;
    b << texts[0] << texts[1];
    b.EndRecord();
}

void GUILD::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    GUILD_BRIEF_INFO::unpack(b);
    b >> game_id >> ref_user2;
    for (GUILD_TITLE& t : titles)
        b >> t.title_name >> t.rights >> t.title_value;
    b >> texts[0] >> texts[1];
    b.SkipTo(end);
}

GUILD_MEMBER::GUILD_MEMBER() : join_time(static_cast<int32_t>(std::time(nullptr))) {}

unsigned GUILD_MEMBER::SetTitle(unsigned t)
{
    if (t != title) {
        title = t;
        // Going from title 4 to 3 and back to 4 still leaves the bit set, since nothing here
        // clears it.
        changed |= CHANGED_TITLE;
    }
    return t;
}

void GUILD_MEMBER::SetStr(unsigned index, const std::string& text)
{
    if (index > 1 || texts[index] == text)
        return;
    texts[index] = text;
    // Index 0 gives 0x2 (CHANGED_TEXT0) and index 1 gives 0x4 (CHANGED_TEXT1).
    changed |= 1u << (index + 1);
}

void GUILD_MEMBER::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << id << title;
    PutTime(b, join_time);
    for (int32_t v : attrs)
        b << v;
    b << texts[0] << texts[1] << stamp;
    b.EndRecord();
}

void GUILD_MEMBER::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> id >> title;
    GetTime(b, join_time);
    for (int32_t& v : attrs)
        b >> v;
    b >> texts[0] >> texts[1];
    if (b.InRecord(end))
        b >> stamp;
    b.SkipTo(end);
}

void GuildMemberInfo::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << member << basic << state;
    b.EndRecord();
}

void GuildMemberInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> member >> basic >> state;
    b.SkipTo(end);
}

void GUILD_APPLICATION_INFO::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << applicant;
    PutTime(b, apply_time);
    b << apply_value << message << basic;
    b.EndRecord();
}

void GUILD_APPLICATION_INFO::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> applicant;
    GetTime(b, apply_time);
    b >> apply_value >> message >> basic;
    b.SkipTo(end);
}

void GuildInvitation::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << inviter;
    PutTime(b, invite_time);
    // The guild field is a GUILD_BRIEF_INFO, so only the summary travels, without titles or texts.
    b << basic << guild;
    b.EndRecord();
}

void GuildInvitation::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> inviter;
    GetTime(b, invite_time);
    b >> basic >> guild;
    b.SkipTo(end);
}
