/*
 * Gives each message a fixed binary layout and reads it back, checks ids, runs the hybrid logical
 * clock, and answers the ordering and causality questions between two messages. Encode reserves
 * EncodedSize bytes, then EncodeTo writes the fields in order. Decode reads them in that same
 * order and refuses any malformed result. Both HybridClock::tick and HybridClock::observe call
 * bound first, so the stored stamp never runs more than kMostAhead past wallNow.
 */
#include "sync/core/Message.h"

#include <algorithm>
#include <tuple>

#include "crypto/Sealing.h"
#include "sync/core/Bytes.h"

namespace qs::sync {
namespace {

// The leading byte of every encoded message; Decode refuses any other value.
constexpr std::uint8_t kFormat = 1;
// Bounds that no honest message comes near; a message beyond them is refused.
constexpr std::uint32_t kMostMachines = 4096;
constexpr std::uint32_t kMostChanges = 4096;

// Absent means none of that machine's messages were seen, and 0 stands for that because sequences
// start at 1.
std::uint64_t SeenOf(const Message& message, const MachineId& machine) {
    auto found = message.seen.find(machine);
    return found == message.seen.end() ? 0 : found->second;
}

} // namespace

std::string NewRandomId() { return RandomHex(16); }

bool IsId(std::string_view text) {
    if (text.size() != 32) return false;
    // Every character looked at, without a branch for each: ids are checked
    // for every message read.
    bool hex = true;
    for (char c : text) hex &= (c >= '0' && c <= '9') | (c >= 'a' && c <= 'f');
    return hex;
}

// For example, last {1000,3} with wallNow 1000 gives {1000,4}, and with wallNow 1005 it gives
// {1005,0}.
Stamp HybridClock::tick(std::int64_t wallNow) {
    bound(wallNow);
    if (wallNow > last_.wall)
        last_ = {wallNow, 0};
    else
        ++last_.counter;
    return last_;
}

void HybridClock::observe(Stamp received, std::int64_t wallNow) {
    bound(wallNow);
    // A stamp from a clock far ahead is followed only as far as the bound.
    if (received.wall > wallNow + kMostAhead) received = {wallNow + kMostAhead, 0};
    // The new wall is the latest of the three, and the counter goes on from whichever sources hold
    // it. For example, last {1000,2}, received {1000,5} and wallNow 900 give {1000,6}.
    const std::int64_t wall = std::max({last_.wall, received.wall, wallNow});
    if (wall == last_.wall && wall == received.wall)
        last_.counter = std::max(last_.counter, received.counter) + 1;
    else if (wall == last_.wall)
        ++last_.counter;
    else if (wall == received.wall)
        last_.counter = received.counter + 1;
    else
        last_.counter = 0;
    last_.wall = wall;
}

void HybridClock::bound(std::int64_t wallNow) {
    // A clock that was ahead itself and was set right: its stamps go on from
    // the bound, not from where the wrong clock left them.
    if (last_.wall > wallNow + kMostAhead) last_ = {wallNow + kMostAhead, 0};
}

// Stamp's defaulted comparison orders by wall and then counter, so ties fall to machine and then
// sequence.
bool AppliesBefore(const Message& a, const Message& b) {
    return std::tie(a.stamp, a.machine, a.sequence) < std::tie(b.stamp, b.machine, b.sequence);
}

// A machine applies its own messages in sequence, so a higher sequence has seen every lower one.
// Across machines, seen {M: 4} covers M's messages 1 to 4.
bool HasSeen(const Message& later, const Message& earlier) {
    if (later.machine == earlier.machine) return later.sequence > earlier.sequence;
    return SeenOf(later, earlier.machine) >= earlier.sequence;
}

bool Concurrent(const Message& a, const Message& b) { return !HasSeen(a, b) && !HasSeen(b, a); }

std::size_t EncodedSize(const Message& message) {
    // Mirrors EncodeTo: each text counts as 4 plus its length, so every change adds three 4-byte
    // prefixes (the 12).
    std::size_t size = 1 + 4 + message.machine.size() + 8 + 8 + 4 + 4;
    for (const auto& [machine, sequence] : message.seen) size += 4 + machine.size() + 8;
    size += 4 + message.record.size() + 4;
    for (const FieldChange& change : message.changes)
        size += 12 + change.field.size() + change.before.size() + change.after.size();
    return size + 4 + message.source.size() + 4 + message.payload.size();
}

void EncodeTo(ByteWriter& out, const Message& message) {
    out.u8(kFormat);
    out.text(message.machine);
    out.u64(message.sequence);
    out.u64(static_cast<std::uint64_t>(message.stamp.wall));
    out.u32(message.stamp.counter);
    out.u32(static_cast<std::uint32_t>(message.seen.size()));
    for (const auto& [machine, sequence] : message.seen) {
        out.text(machine);
        out.u64(sequence);
    }
    out.text(message.record);
    out.u32(static_cast<std::uint32_t>(message.changes.size()));
    for (const FieldChange& change : message.changes) {
        out.text(change.field);
        out.text(change.before);
        out.text(change.after);
    }
    out.text(message.source);
    out.text(message.payload);
}

std::string Encode(const Message& message) {
    ByteWriter out;
    out.reserve(EncodedSize(message));
    EncodeTo(out, message);
    return out.take();
}

std::optional<Message> Decode(std::string_view bytes) {
    ByteReader in(bytes);
    if (in.u8() != kFormat) return std::nullopt;
    Message message;
    message.machine.assign(in.view());
    message.sequence = in.u64();
    message.stamp.wall = static_cast<std::int64_t>(in.u64());
    message.stamp.counter = in.u32();
    const std::uint32_t machines = in.u32();
    if (machines > kMostMachines) return std::nullopt;
    // Stops early once the reader fails, so a truncated count does not go on reading.
    for (std::uint32_t i = 0; i < machines && in.ok(); ++i) {
        const std::string_view machine = in.view();
        // A repeated machine is dropped by emplace. The size check below catches it, because the
        // map ends up with fewer entries than were read.
        message.seen.emplace_hint(message.seen.end(), machine, in.u64());
    }
    message.record.assign(in.view());
    const std::uint32_t changes = in.u32();
    // Each change takes 12 bytes or more.
    if (changes > kMostChanges || changes > in.left() / 12) return std::nullopt;
    message.changes.resize(changes);
    for (FieldChange& change : message.changes) {
        change.field.assign(in.view());
        change.before.assign(in.view());
        change.after.assign(in.view());
    }
    message.source.assign(in.view());
    message.payload.assign(in.view());
    // Refuses the message unless every byte was consumed, all ids are well formed, the sequence is
    // nonzero, seen had no duplicates, and seen does not name the message's own machine.
    if (!in.ok() || !in.atEnd() || !IsId(message.machine) || !IsId(message.record) || message.sequence == 0 ||
        message.seen.size() != machines || message.seen.count(message.machine))
        return std::nullopt;
    for (const auto& [machine, sequence] : message.seen)
        if (!IsId(machine)) return std::nullopt;
    return message;
}

} // namespace qs::sync
