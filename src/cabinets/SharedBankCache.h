// One read-only copy of an unpacked impulse bank for every impulse thread that
// plays the same cabinet. Twenty channels of one cabinet hold one 1.5 MB copy
// instead of twenty.
//
// An entry is keyed by the cabinet's name and path and by the size and a hash
// of the data it was unpacked from, so a file changed under the same name gets
// an entry of its own: every load reads and hashes the data, and only
// identical bytes share a copy. A forced reload reads the data again: when it
// changed, the new copy serves later users while earlier users keep theirs;
// when it did not, the copy of those same bytes is still exact and is shared.
//
// Entries are reference-counted: the cache holds only weak references, so a
// copy is freed as soon as the last thread using it loads something else or
// is destroyed, and its key is dropped at the next look-up.
//
// Threads: any impulse thread. The map is guarded by mMapLock; a bank is
// unpacked under its key's own load lock, so threads asking for the same
// cabinet wait for one unpacking while other cabinets unpack beside it. The
// audio thread never comes here.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// An unpacked bank: per kernel 64 impulses of 1992 samples, kernel-major,
// with the loader result of its unpacking and the running check sums at its end.
struct SharedImpulseBank
{
    std::vector<float> mSamples;
    int miResult = 0;
    juce::int32 miSumA = 0;
    juce::int32 miSumB = 0;
};

struct SharedBankKey
{
    juce::String msName;
    juce::String msPath;
    juce::int64 miDataSize = 0;
    juce::uint64 muDataHash = 0;

    bool operator<(const SharedBankKey& other) const noexcept;
    bool operator== (const SharedBankKey& other) const noexcept;
};

class SharedBankCache
{
public:
    using BankPtr = std::shared_ptr<const SharedImpulseBank>;
    using Unpacker = std::function<std::unique_ptr<SharedImpulseBank>()>;

    SharedBankCache() = default;
    SharedBankCache (const SharedBankCache&) = delete;
    SharedBankCache& operator= (const SharedBankCache&) = delete;

    // The cache of the process.
    static SharedBankCache& getInstance();

    // The live copy for key, or the one unpack makes (which then serves later
    // users of key). Null when unpack gives nothing; exceptions of unpack
    // pass through.
    BankPtr acquire (const SharedBankKey& key, const Unpacker& unpack);

    struct Stats
    {
        int liveEntries = 0;
        size_t liveBytes = 0;
    };
    Stats getStats() const;

    // 64-bit hash of a block of data for the key.
    static juce::uint64 hashData (const void* data, size_t size) noexcept;

private:
    struct Slot
    {
        std::mutex mLoadLock;                         // held while the key's bank is unpacked
        std::weak_ptr<const SharedImpulseBank> mBank; // guarded by mMapLock
    };

    // Drops keys whose copy is gone and that no thread is loading; mMapLock held.
    void pruneLocked();

    mutable std::mutex mMapLock;
    std::map<SharedBankKey, std::shared_ptr<Slot>> mSlots;
};
