/*
 * Ends the process through an installable handler, or else flushes every C stream and calls _Exit,
 * which skips destructors and atexit handlers.
 */
#include "session/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void endProgram()
{
    if (handler()) {
        handler()();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

void setProgramEndHandler(std::function<void()> h)
{
    handler() = std::move(h);
}
