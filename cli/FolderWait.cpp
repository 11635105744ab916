/*
 * Retries a take of the folder that does not itself wait, sleeping between tries in growing steps,
 * until some other answer comes or the bound runs out.
 */
#include "cli/FolderWait.h"

#include <algorithm>
#include <thread>

namespace qs::cli {

Guard WaitForFolder(const TakeGuard& takeGuard, const std::string& folder, std::chrono::milliseconds bound,
                    const std::function<void()>& onWait) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + bound;
    // Short steps first: most holders are a punch of a few tens of milliseconds.
    std::chrono::milliseconds step{5};
    for (bool waited = false;; waited = true) {
        const Guard found = takeGuard(folder);
        if (found != Guard::AnotherCommand) return found;
        const auto now = Clock::now();
        if (now >= deadline) return found;
        if (!waited && onWait) onWait();
        // The sleep is cut to the time left, so the last try comes right at the deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
        // Doubles up to a 100 ms cap: 5, 10, 20, 40, 80, then 100 ms.
        step = std::min(step * 2, std::chrono::milliseconds(100));
    }
}

} // namespace qs::cli
