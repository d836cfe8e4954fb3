#pragma once

// Registers the embedded pictures; safe to call any number of times.
void initResources();
