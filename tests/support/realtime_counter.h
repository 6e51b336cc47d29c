// Allocations (operator new) and mutex locks in this process while counting is on. The plug-in
// resolves both through the process, so its own are counted too. A test program that uses it
// links tests/support/realtime_counter.cpp and exports its symbols (ENABLE_EXPORTS).
#pragma once

namespace realtime_counter {
void start();
void stop();
long allocations();
long locks();
// For lock_counter.cpp.
bool isCounting();
void countLock();
}  // namespace realtime_counter
