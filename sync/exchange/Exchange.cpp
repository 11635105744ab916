#include "sync/exchange/Exchange.h"

#include "history/core/History.h"

namespace qs::sync {

struct Exchange::State {
    Outcome outcome;
};

std::optional<SyncSettings> ReadSettings(const std::filesystem::path&, Outcome& outcome) {
    outcome = {};
    return std::nullopt;
}

Outcome Join(RecordStore&, const std::filesystem::path&, const std::filesystem::path&, const std::string&,
             const std::string&) {
    return {Problem::FolderMissing, {}};
}

Outcome Leave(const std::filesystem::path&) { return {}; }

Exchange::Exchange(RecordStore&, std::filesystem::path, std::string) : state_(std::make_unique<State>()) {}
Exchange::~Exchange() = default;

ExchangeReport Exchange::run(std::int64_t) { return {}; }
std::vector<ConflictView> Exchange::openConflicts() { return {}; }
bool Exchange::resolve(const ConflictView&, Side) { return false; }
bool Exchange::resolve(const ConflictView&, const std::string&) { return false; }
std::string Exchange::machineName(const MachineId&) const { return {}; }
const Outcome& Exchange::lastOutcome() const { return state_->outcome; }

} // namespace qs::sync
