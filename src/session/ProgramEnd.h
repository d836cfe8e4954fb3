#pragma once

#include <functional>

// Ends the process at once, without further events or clean-up. Tests
// replace the handler to observe the end instead.
void endProgram();
void setProgramEndHandler(std::function<void()> handler);
