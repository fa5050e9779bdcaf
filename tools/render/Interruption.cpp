/*
 * Records SIGINT and SIGTERM in an atomic flag; the handler does nothing more, and nothing here
 * clears the flag again.
 */
#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace kvnb::render::interruption
{

namespace
{
    std::atomic<bool> flag { false };

    extern "C" void onSignal (int)
    {
        flag.store (true);
    }
}

void install()
{
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
}

bool requested() noexcept
{
    return flag.load();
}

} // namespace kvnb::render::interruption
