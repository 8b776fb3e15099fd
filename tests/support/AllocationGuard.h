// Counts the heap allocations made through operator new on the calling thread
// while a guard exists. The test binaries replace the global operator new and
// delete with counting forms (AllocationGuard.cpp); counting only happens on a
// thread that holds a guard, so other threads allocate freely.
//
//     {
//         AllocationGuard guard;
//         engine.process (block, n, d, sizeIndex);
//         EXPECT_EQ (guard.getNumAllocations(), 0);
//     }
//
// Guards nest; each one counts from its own construction.
#pragma once

class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

    // operator new calls (every form) on this thread since this guard was built.
    long getNumAllocations() const noexcept;
    // operator delete calls with a non-null pointer on this thread since then.
    long getNumDeallocations() const noexcept;

private:
    long mStartAllocations;
    long mStartDeallocations;
};
