#pragma once
// The machines' files in the sync folder. Each machine appends, sealed, to a
// file of its own, `qingsong-<machine id>.qslog`, and only reads the others':
// a sync tool never sees two machines write one file.
//
// A file is a header (the format, the machine's id and the origin of the key
// it is sealed under) and then frames: a length and a sealed payload (the
// machine's name first, then its messages in sequence order). A frame cut
// short (a file half copied, or truncated) or one that fails its seal ends
// the reading of that file there; what follows is read at a later exchange,
// when the whole file has arrived. Nothing is ever read from a frame that
// did not open.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/core/Machine.h"
#include "sync/core/Message.h"
#include "sync/core/Outcome.h"
#include "sync/core/SyncKey.h"

namespace qs::sync {

// What tells one book's files in the folder from another's: the end of
// their names, their first bytes and what their frames are sealed with. A
// reader of one book never takes another book's file for one of its own (nor
// for a copy of one): its first bytes differ.
struct LogFormat {
    std::string suffix = ".qslog";
    std::string magic = std::string("QSSYNC\x01\n", 8); // 8 bytes
    std::string sealedFor = "qingsong-sync ";
};

std::string LogFileName(const MachineId& machine);
std::string LogFileName(const MachineId& machine, const LogFormat& format);

// The name a sync tool's conflict copy (or a copy made by hand) was made
// from: `a.sync-conflict-20261213-101010-ABCDEFG.qslog`, `a (1).qslog`,
// `a(1).qslog`, `a (conflicted copy 2026-12-13 101010).qslog`, `a (冲突副本).qslog`
// … give `a.qslog`. Empty when `name` is no such copy.
std::string OriginalOfCopy(const std::string& name);

// What a read found in one file of the folder, besides its messages.
enum class FileNote {
    Copy,          // a copy of a machine's file (a sync tool's conflict copy): merged, then ignored
    TornTail,      // ends in a frame cut short: the rest comes with a later exchange
    Damaged,       // a frame failed its seal or made no message: read up to it
    OtherPassword, // sealed under another account password: not read
    Gone,          // the file of a machine read before is not there any more
};

struct FileNotice {
    std::string file;
    MachineId machine;
    FileNote note;
};

// Where the reading of a file stopped: the end of its last whole frame.
struct ReadPosition {
    MachineId machine;
    KeyOrigin origin;
    std::uint64_t offset = 0;
    std::uint64_t sequence = 0; // of the last message before it
    std::string name;           // the machine's
};

struct FolderRead {
    // The messages of the other machines' files and copies since the last
    // confirmed read, as they lie (the same message may come more than
    // once, in any order).
    std::vector<Message> messages;
    std::map<MachineId, std::string> names;
    std::vector<FileNotice> notices;
    std::map<std::string, ReadPosition> positions; // by file name
};

class SyncFolder {
public:
    // `key` from OpenSyncKey; `password` derives the key of a file that was
    // sealed under another salt (two machines that made the folder's key
    // file at once).
    SyncFolder(std::filesystem::path folder, Machine self, SyncKey key, std::string password, LogFormat format = {});

    // Makes this machine's file hold `own`, this machine's messages in
    // sequence order from 1: appends those it lacks and syncs. A file that
    // is missing (deleted), ends torn or is no longer what this machine
    // wrote is written anew, whole. On failure nothing of `own` is lost: the
    // next publish writes what this one could not.
    //
    // A file that holds more of this machine's messages than `own` (its
    // records were restored from a backup) is left as it is: OwnFileAhead,
    // and ownAhead() gives the messages to merge back (PlanMerge takes them
    // like the others') before this machine writes anything new.
    Outcome publish(const std::vector<Message>& own);
    const std::vector<Message>& ownAhead() const { return ownAhead_; }
    // How many messages the last publish wrote (all of them when it wrote
    // the file anew).
    std::size_t appended() const { return appended_; }

    // Reads every other machine's file (and every copy) from where the last
    // confirmed read stopped; a file that no longer holds a frame there (a
    // machine wrote it anew) is read from its start. This machine's own
    // file and its copies are never read back as news.
    FolderRead read(Outcome& outcome);
    // Takes note that what `read` brought is safely merged: the next read
    // starts after it. Without it the next read brings the same again.
    void confirm(const FolderRead& read);
    // Forgets where each file was read to, which files were seen and what
    // this machine's own file was known to hold: the next read and publish
    // go as a new session's would (the records were put back from a copy).
    void startOver();

    const std::filesystem::path& folder() const { return folder_; }

private:
    Outcome rewrite(const std::vector<Message>& own);
    // The frames of the machine's name (when given) and of `own` from
    // `from` on, sealed with one key schedule.
    std::string frames(std::optional<std::string_view> name, const std::vector<Message>& own, std::size_t from);
    const SyncKey* keyFor(const KeyOrigin& origin);

    std::filesystem::path folder_;
    Machine self_;
    LogFormat format_;
    SyncKey key_;
    std::string password_;
    std::vector<SyncKey> otherKeys_;
    std::vector<KeyOrigin> refusedOrigins_;
    // What this session knows its own file holds: its size and how many
    // messages. Unknown (nullopt) until looked at.
    std::optional<std::uintmax_t> ownSize_;
    std::uint64_t ownWritten_ = 0;
    std::size_t appended_ = 0;
    std::vector<Message> ownAhead_;
    std::map<std::string, MachineId> filesSeen_;
    std::map<std::string, ReadPosition> positions_;
};

} // namespace qs::sync
