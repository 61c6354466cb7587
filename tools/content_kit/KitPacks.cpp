// The resource packs the start-up opens. Each pack is one table of entries; a feature that
// reads a file from a pack adds it to its pack here. Once "res.bin" has files the client reads
// from the packs only, so it also carries the movies, the language packs and the project data;
// "misc.bin" carries the data tables and the collision shapes.
#include "KitFiles.h"

#include "authoring/PackWriter.h"
#include "authoring/WavWriter.h"

namespace kit {

namespace {

struct PackFile {
    const char* pack;
    std::vector<std::pair<std::string, std::string>> entries;
};

// Every pack carries a short note, so that none is empty and each says where it came from.
std::string Note(const char* pack)
{
    return std::string("reef content kit: ") + pack + "\n";
}

// The menu's title music: a second of a quiet test signal, played in a loop.
std::string MenuMusic()
{
    constexpr uint32_t kRate = 22050;
    std::vector<int16_t> samples = authoring::TestSignal16(int(kRate), 1, 62);
    for (int16_t& sample : samples)
        sample = int16_t(sample / 8);
    return authoring::WavPcm(1, kRate, 16, authoring::Pcm16Bytes(samples));
}

std::vector<PackFile> Packs()
{
    PackFile misc = {"misc.bin", {{"kit/misc.txt", Note("misc.bin")}}};
    DataFiles tables;
    AddTables(tables);
    for (DataFile& t : tables)
        misc.entries.emplace_back(std::move(t.path), std::move(t.bytes));
    for (DataFile& shape : SeaPhysics())
        misc.entries.emplace_back(std::move(shape.path), std::move(shape.bytes));
    PackFile tex = {"tex.bin", {{"kit/tex.txt", Note("tex.bin")}}};
    for (DataFiles files : {WorldTextures(), ShadowTextures(), EyeTextures(), FlagTextures()})
        for (DataFile& t : files)
            tex.entries.emplace_back(std::move(t.path), std::move(t.bytes));
    PackFile snd = {"snd.bin", {{"kit/snd.txt", Note("snd.bin")}, {"sound/musictitle.wav", MenuMusic()}}};
    for (DataFiles files : {SeaSounds(), CreatureSounds()})
        for (DataFile& s : files)
            snd.entries.emplace_back(std::move(s.path), std::move(s.bytes));
    for (DataFile& s : SoundFiles())
        snd.entries.emplace_back(std::move(s.path), std::move(s.bytes));
    return {
        {"res.bin", {{"kit/res.txt", Note("res.bin")}}},
        tex,
        misc,
        snd,
    };
}

} // namespace

std::string PackBytes(const char* name, const DataFiles& added)
{
    authoring::PackWriter pack;
    for (const PackFile& p : Packs()) {
        if (std::string(p.pack) != name)
            continue;
        // The audio engine reads a sound straight from the pack file, so sounds are stored.
        for (const auto& [entry, bytes] : p.entries)
            pack.add(entry, bytes,
                     entry.rfind("sound/", 0) == 0 ? authoring::PackMethod::Stored : authoring::PackMethod::Deflate);
    }
    for (const DataFile& f : added)
        pack.add(f.path, f.bytes, authoring::PackMethod::Deflate);
    return pack.build();
}

void AddPacks(const DataFiles& resources, DataFiles& out)
{
    for (const PackFile& p : Packs())
        out.push_back({p.pack, PackBytes(p.pack, std::string(p.pack) == "res.bin" ? resources : DataFiles())});
}

} // namespace kit
