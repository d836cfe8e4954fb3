#include "db/BusyScope.h"

#include <vector>

namespace {
BusyHandler &handler()
{
    static BusyHandler h;
    return h;
}
// The reasons of the waits under way, outermost first.
std::vector<BusyReason> &reasons()
{
    static std::vector<BusyReason> r;
    return r;
}
} // namespace

void setBusyHandler(BusyHandler h)
{
    handler() = std::move(h);
}

BusyScope::BusyScope(BusyReason reason)
    : m_reason(reason)
{
    // A reopen inside a statement's wait says so; a wait inside a wait does
    // not repeat itself.
    const bool changes = reasons().empty() || reasons().back() != reason;
    reasons().push_back(reason);
    if (changes && handler())
        handler()(true, reason);
}

BusyScope::~BusyScope()
{
    reasons().pop_back();
    if (!handler())
        return;
    if (reasons().empty())
        handler()(false, m_reason);
    else if (reasons().back() != m_reason)
        handler()(true, reasons().back());
}
