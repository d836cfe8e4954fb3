#pragma once

#include <functional>

// Tells the windows that the program is about to wait on the database, and
// why, so they can show it before the one thread blocks. Nested waits count
// once, with the reason of the outermost.
enum class BusyReason {
    Connecting, // opening a connection (or opening it again)
    Waiting,    // a statement that may wait for a lock or a slow network
};
using BusyHandler = std::function<void(bool busy, BusyReason reason)>;
void setBusyHandler(BusyHandler handler);

class BusyScope
{
public:
    explicit BusyScope(BusyReason reason = BusyReason::Waiting);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    BusyReason m_reason;
};
