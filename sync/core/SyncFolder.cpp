#include "sync/core/SyncFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <regex>

#include "files/SafeFile.h"
#include "sync/core/Bytes.h"

namespace qs::sync {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMagicBytes = 8;
constexpr char kLogPrefix[] = "qingsong-";
constexpr char kNameFrame = 'N';
constexpr char kMessageFrame = 'M';
// No frame comes near this; a length beyond it is a damaged frame.
constexpr std::uint32_t kLargestFrame = 16u << 20;
// Nor a header this one.
constexpr std::uint32_t kLargestHeader = 4096;
// A file larger than this is not read (no machine writes one).
constexpr std::uintmax_t kLargestFile = std::uintmax_t(2) << 30;

struct Header {
    MachineId machine;
    KeyOrigin origin;
};

std::string HeaderBytes(std::string_view magic, const MachineId& machine, const KeyOrigin& origin) {
    ByteWriter body;
    body.text(machine);
    body.text(origin.salt);
    body.u32(origin.parameters.passes);
    body.u32(origin.parameters.memoryKiB);
    body.u32(origin.parameters.lanes);
    body.text(origin.check);
    std::string text = body.take();
    ByteWriter out;
    out.raw(magic.substr(0, kMagicBytes));
    out.u32(static_cast<std::uint32_t>(text.size()));
    out.raw(text);
    return out.take();
}

// A file cut into its header and frames, nothing unsealed yet.
struct Frame {
    std::size_t start, end; // in the file
    std::string_view sealed;
};
struct Layout {
    std::optional<Header> header; // nothing: not a file of ours (or its header not all there)
    std::size_t headerEnd = 0;    // where the first frame (the machine's name) starts
    std::vector<Frame> frames;
    bool torn = false; // bytes after the last whole frame
};

// Lays out a file from its first bytes (`head`, for the header) and its bytes
// from `tailOffset` on (`tail`; the whole file when `tailOffset` is 0).
Layout Lay(std::string_view magic, std::string_view head, std::string_view tail, std::size_t tailOffset) {
    Layout layout;
    magic = magic.substr(0, kMagicBytes);
    if (head.size() < kMagicBytes) {
        layout.torn = !head.empty() && magic.substr(0, head.size()) == head;
        return layout;
    }
    if (head.substr(0, kMagicBytes) != magic) return layout;
    ByteReader in(head.substr(kMagicBytes));
    const std::uint32_t headerSize = in.u32();
    if (!in.ok() || headerSize > kLargestHeader || in.left() < headerSize) {
        layout.torn = true;
        return layout;
    }
    ByteReader reader(head.substr(kMagicBytes + 4, headerSize));
    Header header;
    header.machine = reader.text();
    header.origin.salt = reader.text();
    header.origin.parameters.passes = reader.u32();
    header.origin.parameters.memoryKiB = reader.u32();
    header.origin.parameters.lanes = reader.u32();
    header.origin.check = reader.text();
    if (!reader.ok() || !reader.atEnd() || !IsId(header.machine)) return layout;
    layout.header = header;
    layout.headerEnd = kMagicBytes + 4 + headerSize;
    std::size_t at = std::max(layout.headerEnd, tailOffset);
    const std::size_t fileEnd = tailOffset + tail.size();
    while (at < fileEnd) {
        ByteReader frame(tail.substr(at - tailOffset));
        const std::uint32_t size = frame.u32();
        if (!frame.ok() || size > kLargestFrame || frame.left() < size) {
            layout.torn = true;
            break;
        }
        layout.frames.push_back({at, at + 4 + size, tail.substr(at - tailOffset + 4, size)});
        at += 4 + size;
    }
    return layout;
}

Layout Lay(std::string_view magic, std::string_view bytes) { return Lay(magic, bytes, bytes, 0); }

// What is left of `in`, read in blocks (a stream's iterator reads a byte
// at a time, and a machine's file holds every change it made).
std::string Rest(std::ifstream& in) {
    std::string bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::string> ReadWhole(const fs::path& path, int& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errno;
        return std::nullopt;
    }
    return Rest(in);
}

// The first bytes of a file (enough for its header) into `head`, and its
// bytes from `offset` on into `tail` (from 0: the whole file, `head` being
// its first bytes). False when it cannot be read or is shorter than `offset`.
bool ReadFrom(const fs::path& path, std::size_t offset, std::string& head, std::string& tail) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::size_t headSize = kMagicBytes + 4 + kLargestHeader;
    if (offset == 0) {
        tail = Rest(in);
        head = tail.substr(0, headSize);
        return true;
    }
    head.assign(headSize, '\0');
    in.read(head.data(), static_cast<std::streamsize>(headSize));
    head.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(0, std::ios::end);
    if (static_cast<std::size_t>(in.tellg()) < offset) return false;
    in.seekg(static_cast<std::streamoff>(offset));
    tail = Rest(in);
    return true;
}

bool IsFolder(const fs::path& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string LogFileName(const MachineId& machine) { return LogFileName(machine, LogFormat()); }
std::string LogFileName(const MachineId& machine, const LogFormat& format) {
    return kLogPrefix + machine + format.suffix;
}

std::string OriginalOfCopy(const std::string& name) {
    // Each pattern keeps the original's stem (1) and extension (2).
    static const std::regex kPatterns[] = {
        // a.sync-conflict-20261213-101010-ABCDEFG.ext
        std::regex(R"(^(.+)\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}(\..*)?$)"),
        // a (1).ext, a(1).ext, a (2) (1).ext
        std::regex(R"(^(.+?)(?: ?\(\d+\))+(\..*)?$)"),
        // a (conflicted copy 2026-12-13 101010).ext, a (X's conflicted copy 2026-12-13).ext,
        // a (冲突副本 …).ext, a (conflict …).ext
        std::regex(R"(^(.+?) ?\((?:[^()]*conflicted copy|[^()]*冲突|conflict)[^()]*\)(\..*)?$)"),
        // a.conflict.ext, a_conflict-20261213-101010.ext, a_冲突副本.ext
        std::regex(R"(^(.+?)[._-](?:[Cc]onflict|冲突)[^.]*(\..*)?$)"),
        // a-DESKTOP-ABC.ext as a few clients name a copy by the machine: not
        // recognised by name; its header still says whose it is.
    };
    std::smatch match;
    for (const std::regex& pattern : kPatterns)
        if (std::regex_match(name, match, pattern)) return match[1].str() + match[2].str();
    return {};
}

SyncFolder::SyncFolder(fs::path folder, Machine self, SyncKey key, std::string password, LogFormat format)
    : folder_(std::move(folder)), self_(std::move(self)), format_(std::move(format)), key_(std::move(key)),
      password_(std::move(password)) {}

std::string SyncFolder::frames(std::optional<std::string_view> name, const std::vector<Message>& own,
                               std::size_t from) {
    Sealer sealer(key_.seal);
    const std::string associated = format_.sealedFor + self_.id;
    ByteWriter out;
    std::string plain;
    const auto frame = [&](char kind, std::string_view body) {
        plain.assign(1, kind);
        plain += body;
        const std::string sealed = sealer.seal(plain, associated);
        out.u32(static_cast<std::uint32_t>(sealed.size()));
        out.raw(sealed);
    };
    if (name) frame(kNameFrame, *name);
    for (std::size_t i = from; i < own.size(); ++i) frame(kMessageFrame, Encode(own[i]));
    return out.take();
}

Outcome SyncFolder::rewrite(const std::vector<Message>& own) {
    const fs::path path = folder_ / LogFileName(self_.id, format_);
    files::SafeFile file(path.string());
    const std::string bytes = HeaderBytes(format_.magic, self_.id, key_.origin) + frames(self_.name, own, 0);
    file.write(bytes);
    if (!file.commit()) {
        ownSize_.reset();
        return WriteFailure(file.error(), path.string());
    }
    ownSize_ = bytes.size();
    appended_ = own.size();
    ownWritten_ = own.size();
    return {};
}

Outcome SyncFolder::publish(const std::vector<Message>& own) {
    ownAhead_.clear();
    appended_ = 0;
    if (!IsFolder(folder_)) return {Problem::FolderMissing, folder_.string()};
    const fs::path path = folder_ / LogFileName(self_.id, format_);
    struct stat info;
    const bool present = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (!present || !ownSize_ || std::uintmax_t(info.st_size) != *ownSize_) {
        // Not as this session left it (or not looked at yet): find out how
        // much of `own` it holds, message by message, before appending.
        ownSize_.reset();
        int error = 0;
        auto bytes = present ? ReadWhole(path, error) : std::nullopt;
        if (!bytes) return rewrite(own);
        Layout layout = Lay(format_.magic, *bytes);
        if (!layout.header || layout.header->machine != self_.id || layout.header->origin != key_.origin ||
            layout.torn || layout.frames.empty())
            return rewrite(own);
        Sealer sealer(key_.seal);
        std::vector<Message> held;
        std::string plain;
        bool whole = !layout.torn;
        for (std::size_t i = 1; i < layout.frames.size() && whole; ++i) {
            std::optional<Message> message;
            if (sealer.unseal(layout.frames[i].sealed, format_.sealedFor + self_.id, plain) && !plain.empty() &&
                plain[0] == kMessageFrame)
                message = Decode(std::string_view(plain).substr(1));
            whole = message && message->sequence == held.size() + 1;
            if (whole) held.push_back(std::move(*message));
        }
        const std::size_t shared = std::min(held.size(), own.size());
        if (!std::equal(held.begin(), held.begin() + shared, own.begin())) return rewrite(own);
        ownAhead_.assign(held.begin() + shared, held.end());
        // Messages of this machine that its state lost (its records restored
        // from a backup): the others may have applied them, so they are
        // taken back before anything new is written under their numbers.
        if (!ownAhead_.empty()) return {Problem::OwnFileAhead, path.string()};
        if (!whole) return rewrite(own);
        ownSize_ = bytes->size();
        ownWritten_ = held.size();
    }
    if (ownWritten_ >= own.size()) return {};
    const std::string bytes = frames(std::nullopt, own, ownWritten_);
    if (!files::AppendDurably(path.string(), bytes)) {
        const int error = errno;
        ownSize_.reset();
        return WriteFailure(error, path.string());
    }
    *ownSize_ += bytes.size();
    appended_ = own.size() - ownWritten_;
    ownWritten_ = own.size();
    return {};
}

const SyncKey* SyncFolder::keyFor(const KeyOrigin& origin) {
    if (origin == key_.origin) return &key_;
    for (const SyncKey& key : otherKeys_)
        if (key.origin == origin) return &key;
    if (std::find(refusedOrigins_.begin(), refusedOrigins_.end(), origin) != refusedOrigins_.end()) return nullptr;
    auto key = DeriveSyncKey(password_, origin);
    if (!key || !Matches(*key, origin)) {
        refusedOrigins_.push_back(origin);
        return nullptr;
    }
    otherKeys_.push_back(std::move(*key));
    return &otherKeys_.back();
}

FolderRead SyncFolder::read(Outcome& outcome) {
    outcome = {};
    FolderRead result;
    if (!IsFolder(folder_)) {
        outcome = {Problem::FolderMissing, folder_.string()};
        return result;
    }
    std::error_code failure;
    std::vector<fs::path> paths;
    for (fs::directory_iterator it(folder_, failure), end; !failure && it != end; it.increment(failure)) {
        const std::string name = it->path().filename().string();
        // Hidden names are files being written (ours, or a sync tool's).
        if (!name.empty() && name[0] != '.' && it->is_regular_file(failure)) paths.push_back(it->path());
    }
    if (failure) {
        outcome = {Problem::FolderMissing, folder_.string() + ": " + failure.message()};
        return result;
    }
    std::sort(paths.begin(), paths.end());
    std::map<std::string, MachineId> filesNow;
    std::string plain, head, tail;
    // Reads one file from `offset` (0: whole); false when the place to
    // resume at holds no frame of it any more (the file was replaced).
    auto readFile = [&](const fs::path& path, const std::string& name, const ReadPosition* resume) {
        const std::size_t offset = resume ? resume->offset : 0;
        if (!ReadFrom(path, offset, head, tail)) return false;
        Layout layout = offset ? Lay(format_.magic, head, tail, offset) : Lay(format_.magic, tail);
        if (!layout.header) {
            if (layout.torn) result.notices.push_back({name, {}, FileNote::TornTail});
            return !resume;
        }
        const MachineId& machine = layout.header->machine;
        if (resume && (resume->machine != machine || resume->origin != layout.header->origin)) return false;
        if (machine == self_.id) return true;
        const bool copy = name != LogFileName(machine, format_);
        if (copy)
            result.notices.push_back({name, machine, FileNote::Copy});
        else
            filesNow[name] = machine;
        const SyncKey* key = keyFor(layout.header->origin);
        if (!key) {
            result.notices.push_back({name, machine, FileNote::OtherPassword});
            return true;
        }
        ReadPosition position{machine, layout.header->origin, std::max(layout.headerEnd, offset), 0, {}};
        if (resume) position.name = resume->name, position.sequence = resume->sequence;
        Sealer sealer(key->seal);
        bool damaged = false;
        std::vector<Message> messages;
        for (const Frame& frame : layout.frames) {
            damaged = !sealer.unseal(frame.sealed, format_.sealedFor + machine, plain) || plain.empty();
            if (!damaged && plain[0] == kNameFrame && frame.start == layout.headerEnd) {
                position.name = plain.substr(1);
            } else if (!damaged && plain[0] == kMessageFrame && frame.start > layout.headerEnd) {
                auto message = Decode(std::string_view(plain).substr(1));
                damaged = !message || message->machine != machine;
                // Resumed, the frame must hold the message after the last one read.
                if (!damaged && resume && frame.start == offset && message->sequence != resume->sequence + 1)
                    return false;
                if (!damaged) {
                    position.sequence = message->sequence;
                    messages.push_back(std::move(*message));
                }
            } else {
                damaged = true;
            }
            if (damaged && resume && frame.start == offset) return false;
            if (damaged) break;
            position.offset = frame.end;
        }
        for (Message& message : messages) result.messages.push_back(std::move(message));
        if (!position.name.empty()) result.names[machine] = position.name;
        if (damaged)
            result.notices.push_back({name, machine, FileNote::Damaged});
        else if (layout.torn)
            result.notices.push_back({name, machine, FileNote::TornTail});
        result.positions[name] = std::move(position);
        return true;
    };
    for (const fs::path& path : paths) {
        const std::string name = path.filename().string();
        std::error_code sizeFailure;
        if (fs::file_size(path, sizeFailure) > kLargestFile) continue;
        if (name == LogFileName(self_.id, format_)) continue; // this machine's own: never news
        auto resume = positions_.find(name);
        if (resume == positions_.end() || !readFile(path, name, &resume->second)) readFile(path, name, nullptr);
    }
    for (const auto& [name, machine] : filesSeen_)
        if (!filesNow.count(name)) result.notices.push_back({name, machine, FileNote::Gone});
    filesSeen_ = std::move(filesNow);
    return result;
}

void SyncFolder::confirm(const FolderRead& read) { positions_ = read.positions; }

void SyncFolder::startOver() {
    ownSize_.reset();
    ownWritten_ = 0;
    appended_ = 0;
    ownAhead_.clear();
    filesSeen_.clear();
    positions_.clear();
}

} // namespace qs::sync
