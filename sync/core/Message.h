#pragma once
// One change carried between machines through the sync folder: who made it
// (the machine and its own running number), when (a hybrid logical clock
// stamp), what its machine had seen of the others when it was made (a
// version vector), which record and what changed (field by field, before and
// after), and an opaque slot for the history entry that goes with it.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs::sync {

// A machine's id and a record's id: 128 random bits as 32 lower-case
// hexadecimal characters.
using MachineId = std::string;
using RecordId = std::string;

// 32 hexadecimal characters from the system's random source.
std::string NewRandomId();
bool IsId(std::string_view text);

// A hybrid logical clock stamp: the wall time in milliseconds since 1970
// (not behind any stamp its machine has seen, up to kMostAhead) and a
// counter that orders stamps of one millisecond. A change made after seeing
// another has the greater stamp, whatever the two machines' clocks say,
// unless the other's clock ran more than kMostAhead ahead; the merge orders
// such a change after the one it had seen all the same.
struct Stamp {
    std::int64_t wall = 0;
    std::uint32_t counter = 0;
    auto operator<=>(const Stamp&) const = default;
};

// How far ahead of this machine's clock a stamp is followed. A clock set to
// local time but read as universal time (two systems on one disk) is off by
// up to 14 hours, the widest gap between time zones, and is followed like
// any clock hours apart. A clock more than a day ahead is broken (a flat
// battery, a year typed wrong): one stamp of it would otherwise carry every
// machine that sees it, and every stamp they make, as far ahead.
inline constexpr std::int64_t kMostAhead = 24 * 3'600'000;

// The clock of one machine. `wallNow` is the machine's own clock reading.
// Neither call takes the clock beyond wallNow + kMostAhead.
class HybridClock {
public:
    explicit HybridClock(Stamp last = {}) : last_(last) {}
    // The stamp of a change made now.
    Stamp tick(std::int64_t wallNow);
    // Takes note of a stamp received from another machine.
    void observe(Stamp received, std::int64_t wallNow);
    Stamp last() const { return last_; }

private:
    void bound(std::int64_t wallNow);

    Stamp last_;
};

// A message's place in its machine's file: the machine and its sequence
// number (1, 2, 3 … without gaps).
struct MessageKey {
    MachineId machine;
    std::uint64_t sequence = 0;
    auto operator<=>(const MessageKey&) const = default;
};

// The field whose change removes a record: a removal sets it to kRemoved, a
// record brought back (a removal undone, or the changed record kept in a
// conflict with a removal) sets it to "". It is none of the record's own
// fields: a record whose last such change removed it is gone, and its other
// fields keep their values for when it is brought back.
inline constexpr char kRemovedField[] = "\x01removed";
inline constexpr char kRemoved[] = "1";

struct FieldChange {
    std::string field;
    std::string before;
    std::string after;
    bool operator==(const FieldChange&) const = default;
};

struct Message {
    MachineId machine;
    std::uint64_t sequence = 0;
    Stamp stamp;
    // The last sequence number its machine had applied of each other machine.
    std::map<MachineId, std::uint64_t> seen;
    RecordId record;
    std::vector<FieldChange> changes;
    // Where the change came from on its machine (打卡, 导入, 手动 …).
    std::string source;
    // The history entry of the change, carried as it is.
    std::string payload;

    MessageKey key() const { return {machine, sequence}; }
    bool operator==(const Message&) const = default;
};

// Two messages by stamp, then machine, then sequence. Every machine sorts
// the same messages the same way. The merge orders by each message's place
// instead (Merge.h), which is its stamp unless a clock ran more than
// kMostAhead ahead.
bool AppliesBefore(const Message& a, const Message& b);

// Whether `later` was made after its machine had applied `earlier`.
bool HasSeen(const Message& later, const Message& earlier);

// Neither was made after seeing the other.
bool Concurrent(const Message& a, const Message& b);

class ByteWriter;

std::string Encode(const Message& message);
// What Encode gives, appended to `out`, and its size in bytes (to reserve
// room for many messages at once).
void EncodeTo(ByteWriter& out, const Message& message);
std::size_t EncodedSize(const Message& message);
// Nothing when the bytes are no message of this format.
std::optional<Message> Decode(std::string_view bytes);

} // namespace qs::sync
