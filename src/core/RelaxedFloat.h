// A float shared between host threads, the message thread and the audio
// thread without a lock: every read and write is a relaxed atomic access, so
// a reader sees either the old or the new value, never a torn one, and the
// compiler keeps each access. Arrays of it stand where plain float arrays of
// parameter values would, and read and assign like floats.
#pragma once

#include <atomic>

class RelaxedFloat
{
public:
    RelaxedFloat() noexcept = default;
    RelaxedFloat (float value) noexcept : mValue (value) {}
    RelaxedFloat (const RelaxedFloat& other) noexcept : mValue (other.load()) {}

    RelaxedFloat& operator= (float value) noexcept
    {
        store (value);
        return *this;
    }
    RelaxedFloat& operator= (const RelaxedFloat& other) noexcept
    {
        store (other.load());
        return *this;
    }

    operator float() const noexcept { return load(); }
    float load() const noexcept { return mValue.load (std::memory_order_relaxed); }
    void store (float value) noexcept { mValue.store (value, std::memory_order_relaxed); }

private:
    std::atomic<float> mValue{0.0f};
};

static_assert (sizeof (RelaxedFloat) == sizeof (float) && std::atomic<float>::is_always_lock_free,
               "parameter arrays keep the layout of float arrays");
