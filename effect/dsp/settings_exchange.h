// Hands whole settings blocks from the parameter side to the audio thread without a lock and
// without allocating, for any number of parameter threads (a host's user interface and its
// automation) and one audio thread.
//
// Every change takes a ticket (`nextChange`) after its parameter value is stored and before
// the settings are computed, so a block computed under ticket t contains every change with a
// ticket up to t. A writer fills a free slot of its own and offers it; `latest` holds the
// newest offer as ticket and slot in one word, and an offer older than it is dropped. The audio
// thread takes the offered slot at a sub-block boundary by swapping it out of `latest`, copies
// it and frees it. Swapping one pointer to a double buffer would be simpler, but with two
// writers one of them could overwrite the buffer the other is publishing; slots owned by one
// writer at a time cannot tear.
//
// Cost (bench/settings_exchange_bench, CPU time on the build machine): designing a block's
// filters and dynamics about 1.4 us, publishing and taking it about 60 ns, and the audio
// thread's check when nothing changed about 1 ns per sub-block. A writer waits only while every
// slot is held by other writers, which takes more simultaneous writers than slots less two.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

template <typename Settings, int kSlots = 8>
class SettingsExchange {
    static_assert(kSlots >= 3 && kSlots < 255);

public:
    // Parameter side, any thread.
    std::uint64_t nextChange() { return tickets.fetch_add(1, std::memory_order_acq_rel) + 1; }

    void publish(const Settings& settings, std::uint64_t ticket) {
        const int slot = claimSlot();
        slots[static_cast<std::size_t>(slot)].settings = settings;
        const std::uint64_t offer = (ticket << 8) | static_cast<std::uint64_t>(slot);
        std::uint64_t current = latest.load(std::memory_order_acquire);
        for (;;) {
            if ((current >> 8) >= ticket) {  // a newer block is already offered or taken
                release(slot);
                return;
            }
            if (latest.compare_exchange_weak(current, offer, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                if ((current & 0xff) != kNone) release(static_cast<int>(current & 0xff));
                return;
            }
        }
    }

    // Audio thread (or while it is stopped): copies the newest offer into `into`. False when
    // nothing new was offered.
    bool take(Settings& into) {
        std::uint64_t current = latest.load(std::memory_order_acquire);
        while ((current & 0xff) != kNone) {
            const std::uint64_t taken = (current & ~std::uint64_t{0xff}) | kNone;
            if (latest.compare_exchange_weak(current, taken, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                const int slot = static_cast<int>(current & 0xff);
                into = slots[static_cast<std::size_t>(slot)].settings;
                release(slot);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::uint64_t kNone = 0xff;

    int claimSlot() {
        for (;;) {
            for (int slot = 0; slot < kSlots; ++slot) {
                bool expected = false;
                if (slots[static_cast<std::size_t>(slot)].busy.compare_exchange_strong(
                        expected, true, std::memory_order_acquire, std::memory_order_relaxed))
                    return slot;
            }
            std::this_thread::yield();
        }
    }
    void release(int slot) { slots[static_cast<std::size_t>(slot)].busy.store(false, std::memory_order_release); }

    struct Slot {
        std::atomic<bool> busy{false};
        Settings settings;
    };
    std::array<Slot, kSlots> slots{};
    std::atomic<std::uint64_t> latest{kNone};
    std::atomic<std::uint64_t> tickets{0};
};
