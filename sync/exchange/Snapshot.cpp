/*
 * Turns a FoldState into bytes and back, and keeps those bytes sealed in a file beside the record
 * file. EncodeFold writes a format byte, the merge's state as one text, then the fold's position,
 * both identity lists, the held values and the machine names, each in a sorted order so equal
 * folds give equal bytes. DecodeFold reads that layout back and refuses oversized counts, anything
 * listed twice and trailing bytes. ReadSnapshot checks the file's plain header, unseals, decodes
 * and checks the machine.
 */
#include "sync/exchange/Snapshot.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "files/SafeFile.h"
#include "sync/core/Bytes.h"

namespace qs::sync {
namespace {

constexpr std::uint8_t kFormat = 1;
// Written before the sealed bytes; a file not starting with it is refused before unsealing.
constexpr char kMagic[] = "qingsong-sync-fold 1\n";

// Given when sealing with the fold's own machine, and when unsealing with the machine expected.
std::string Associated(const MachineId& machine) { return std::string("qingsong-sync-fold ") + machine; }

void PutTexts(ByteWriter& out, const history::RecordTexts& texts) {
    out.u32(static_cast<std::uint32_t>(texts.size()));
    for (const history::FieldText& text : texts) {
        out.text(text.field);
        out.text(text.value);
    }
}

bool TakeTexts(ByteReader& in, history::RecordTexts& texts) {
    const std::uint32_t count = in.u32();
    // Refused before resize when above the bytes left over 8, so a damaged count cannot ask for a
    // huge vector: 40 bytes left allow at most 5 pairs.
    if (!in.ok() || count > in.left() / 8) return false;
    texts.resize(count);
    for (history::FieldText& text : texts) {
        text.field = in.text();
        text.value = in.text();
    }
    return in.ok();
}

bool IsIdentified(const FoldRecords::Record* record) { return record->identified; }
bool IsHeld(const FoldRecords::Record* record) { return record->held; }

} // namespace

std::filesystem::path SnapshotPathOf(const std::filesystem::path& recordFile) {
    std::filesystem::path path = recordFile;
    path += ".sync-fold";
    return path;
}

std::string EncodeFold(const FoldState& fold) {
    // What follows the merge's state, first: the state, by far the larger,
    // is then written once into a buffer with room for both.
    ByteWriter rest;
    rest.u64(static_cast<std::uint64_t>(fold.folded));
    rest.text(fold.foldedHash);
    rest.u8(fold.joined ? 1 : 0);
    // The table's view: each identity with the record it last named, which can differ from that
    // record's own identity after identify() moved it, hence the second list.
    const auto identities = fold.records.identitiesInOrder();
    rest.u32(static_cast<std::uint32_t>(identities.size()));
    for (const auto& [identity, record] : identities) {
        rest.u64(static_cast<std::uint64_t>(identity));
        rest.text(record->uid);
    }
    const std::vector<const FoldRecords::Record*> byId = fold.records.inIdOrder();
    rest.u32(static_cast<std::uint32_t>(std::count_if(byId.begin(), byId.end(), IsIdentified)));
    for (const FoldRecords::Record* record : byId)
        if (IsIdentified(record)) {
            rest.text(record->uid);
            rest.u64(static_cast<std::uint64_t>(record->identity));
        }
    rest.u32(static_cast<std::uint32_t>(std::count_if(byId.begin(), byId.end(), IsHeld)));
    for (const FoldRecords::Record* record : byId)
        if (IsHeld(record)) {
            rest.text(record->uid);
            PutTexts(rest, record->values);
        }
    rest.u32(static_cast<std::uint32_t>(fold.names.size()));
    for (const auto& [machine, name] : fold.names) {
        rest.text(machine);
        rest.text(name);
    }
    ByteWriter out;
    out.u8(kFormat);
    // The state goes first as one text, so DecodeFold takes it as a single view and reads on after
    // it.
    out.textOf([&] { EncodeState(fold.sync, out, rest.size()); });
    out.raw(rest.take());
    return out.take();
}

std::optional<FoldState> DecodeFold(std::string_view bytes) {
    ByteReader in(bytes);
    if (in.u8() != kFormat) return std::nullopt;
    std::optional<SyncState> sync = DecodeState(in.view());
    if (!sync) return std::nullopt;
    FoldState fold;
    fold.sync = std::move(*sync);
    // Not stored: rebuilt from the decoded merge.
    fold.own = fold.sync.own();
    fold.folded = static_cast<std::int64_t>(in.u64());
    fold.foldedHash = in.text();
    fold.joined = in.u8() != 0;
    // Each entry takes 8 bytes or more: a count beyond that is no fold. A
    // record named twice in one part is none either.
    const std::uint32_t identities = in.u32();
    if (!in.ok() || identities > in.left() / 8) return std::nullopt;
    fold.records.reserve(identities);
    for (std::uint32_t i = 0; i < identities && in.ok(); ++i) {
        // Read on its own line before the id, since two reads given as arguments of one call
        // happen in no set order.
        const auto identity = static_cast<std::int64_t>(in.u64());
        // link refuses an identity already taken, so one listed twice fails the decode.
        if (!fold.records.link(identity, in.view())) return std::nullopt;
    }
    const std::uint32_t uids = in.u32();
    if (!in.ok() || uids > in.left() / 8) return std::nullopt;
    for (std::uint32_t i = 0; i < uids && in.ok(); ++i) {
        // Already identified means this id came twice in this part.
        FoldRecords::Record& record = fold.records.at(in.view());
        if (record.identified) return std::nullopt;
        record.identified = true;
        record.identity = static_cast<std::int64_t>(in.u64());
    }
    const std::uint32_t records = in.u32();
    if (!in.ok() || records > in.left() / 8) return std::nullopt;
    for (std::uint32_t i = 0; i < records && in.ok(); ++i) {
        FoldRecords::Record& record = fold.records.at(in.view());
        if (record.held || !TakeTexts(in, record.values)) return std::nullopt;
        record.held = true;
    }
    const std::uint32_t names = in.u32();
    for (std::uint32_t i = 0; i < names && in.ok(); ++i) {
        MachineId machine = in.text();
        // The machine is read on the line before for the same reason of order; a machine listed
        // twice is not inserted again, which the size check below catches.
        fold.names.emplace_hint(fold.names.end(), std::move(machine), in.text());
    }
    // Bytes left over, or a folded number of zero or below, also refuse the fold.
    if (!in.ok() || !in.atEnd() || fold.folded <= 0 || fold.names.size() != names) return std::nullopt;
    return fold;
}

bool WriteSnapshot(const std::filesystem::path& file, const SealKey& key, const FoldState& fold) {
    Sealer sealer(key);
    files::SafeFile out(file.string());
    out.write(kMagic);
    // Sealed under the fold's own machine, which ReadSnapshot passes back as the machine it
    // expects.
    out.write(sealer.seal(EncodeFold(fold), Associated(fold.sync.self)));
    return out.commit();
}

std::optional<FoldState> ReadSnapshot(const std::filesystem::path& file, const SealKey& key, const MachineId& machine) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Opened at the end so tellg gives the size; a failed tellg of -1 becomes an empty buffer,
    // which the header check then refuses.
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    const std::string_view magic = kMagic;
    if (bytes.compare(0, magic.size(), magic) != 0) return std::nullopt;
    std::string plain;
    Sealer sealer(key);
    if (!sealer.unseal(std::string_view(bytes).substr(magic.size()), Associated(machine), plain)) return std::nullopt;
    std::optional<FoldState> fold = DecodeFold(plain);
    // A fold that unsealed and decoded is still refused if its merge names another machine as
    // itself.
    if (!fold || fold->sync.self != machine) return std::nullopt;
    return fold;
}

} // namespace qs::sync
