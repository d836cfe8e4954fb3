#pragma once

#include <functional>

// Tells the windows that the program is about to wait on the database
// (connecting, or a statement that may wait for a lock or a slow network),
// so they can show it before the one thread blocks. Nested waits count once.
using BusyHandler = std::function<void(bool busy)>;
void setBusyHandler(BusyHandler handler);

class BusyScope
{
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};
