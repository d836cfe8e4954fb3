#include "db/BusyScope.h"

namespace {
BusyHandler &handler()
{
    static BusyHandler h;
    return h;
}
int depth = 0;
} // namespace

void setBusyHandler(BusyHandler h)
{
    handler() = std::move(h);
}

BusyScope::BusyScope()
{
    if (depth++ == 0 && handler())
        handler()(true);
}

BusyScope::~BusyScope()
{
    if (--depth == 0 && handler())
        handler()(false);
}
