#pragma once

#include <cstddef>

namespace Zarvek::Platform::Testing {

// Counts calls of the global operator new made between Start and Stop on any thread, so a
// test can check that a steady frame allocates nothing.
void StartCountingAllocations();
std::size_t StopCountingAllocations();

} // namespace Zarvek::Platform::Testing
