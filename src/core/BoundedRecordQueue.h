// A fixed ring of small records that any number of threads add to without
// locking or allocating, and one thread takes from. A record added while the
// ring is full is dropped and counted. (A bounded queue after D. Vyukov: each
// cell carries a sequence number that tells its owner.)
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename Record, std::size_t Capacity>
class BoundedRecordQueue
{
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");
    static_assert (std::is_trivially_copyable_v<Record>, "records are copied as they are");

public:
    BoundedRecordQueue() noexcept
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            mCells[i].sequence.store (i, std::memory_order_relaxed);
    }

    // Any thread. False (and the record counted as dropped) when the ring is full.
    bool push (const Record& record) noexcept
    {
        std::size_t position = mEnqueue.load (std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = mCells[position & (Capacity - 1)];
            const std::size_t sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t)sequence - (std::intptr_t)position;
            if (difference == 0)
            {
                if (mEnqueue.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.record = record;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                mDropped.fetch_add (1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                position = mEnqueue.load (std::memory_order_relaxed);
            }
        }
    }

    // The one consuming thread. False when no record is there.
    bool pop (Record& record) noexcept
    {
        Cell& cell = mCells[mDequeue & (Capacity - 1)];
        const std::size_t sequence = cell.sequence.load (std::memory_order_acquire);
        if ((std::intptr_t)sequence - (std::intptr_t) (mDequeue + 1) < 0)
            return false;
        record = cell.record;
        cell.sequence.store (mDequeue + Capacity, std::memory_order_release);
        ++mDequeue;
        return true;
    }

    // How many records were dropped since the last call (the consuming thread).
    std::uint32_t takeDroppedCount() noexcept { return mDropped.exchange (0, std::memory_order_relaxed); }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence{0};
        Record record{};
    };

    std::array<Cell, Capacity> mCells;
    std::atomic<std::size_t> mEnqueue{0};
    std::size_t mDequeue = 0;
    std::atomic<std::uint32_t> mDropped{0};
};
