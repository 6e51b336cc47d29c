// Counts allocations and mutex locks while a test processes. operator new is replaced for the
// whole process; locks are counted by a program that also links lock_counter.cpp.
// The replacement allocator pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/realtime_counter.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocationCount{0};
std::atomic<long> lockCount{0};
}  // namespace

namespace realtime_counter {
bool isCounting() { return counting.load(std::memory_order_relaxed); }
void countLock() { lockCount.fetch_add(1, std::memory_order_relaxed); }
void start() {
    allocationCount = 0;
    lockCount = 0;
    counting = true;
}
void stop() { counting = false; }
long allocations() { return allocationCount.load(); }
long locks() { return lockCount.load(); }
}  // namespace realtime_counter

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
