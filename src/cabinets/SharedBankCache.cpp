#include "cabinets/SharedBankCache.h"

#include <cstring>
#include <tuple>

bool SharedBankKey::operator<(const SharedBankKey& other) const noexcept
{
    return std::tie (miDataSize, muDataHash, msName, msPath) <
           std::tie (other.miDataSize, other.muDataHash, other.msName, other.msPath);
}

bool SharedBankKey::operator== (const SharedBankKey& other) const noexcept
{
    return miDataSize == other.miDataSize && muDataHash == other.muDataHash && msName == other.msName &&
           msPath == other.msPath;
}

//==============================================================================
SharedBankCache& SharedBankCache::getInstance()
{
    // Destroyed with the library's statics, when no processor (and so no
    // impulse thread) is left to ask for a copy. A copy let go of later frees
    // its samples without touching the cache: the map holds weak references only.
    static SharedBankCache cache;
    return cache;
}

juce::uint64 SharedBankCache::hashData (const void* data, size_t size) noexcept
{
    // Eight bytes at a time, each word mixed in with a full 64-bit avalanche,
    // so that any change of any byte changes the hash.
    auto mix = [] (juce::uint64 x) noexcept
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        x ^= x >> 31;
        return x;
    };

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::uint64 hash = 0x9e3779b97f4a7c15ull ^ (juce::uint64)size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        juce::uint64 word;
        std::memcpy (&word, bytes + i, 8);
        hash = mix (hash ^ mix (word + i));
    }
    juce::uint64 tail = 0;
    for (size_t shift = 0; i < size; ++i, shift += 8)
        tail |= (juce::uint64)bytes[i] << shift;
    return mix (hash ^ mix (tail + size));
}

void SharedBankCache::pruneLocked()
{
    for (auto it = mSlots.begin(); it != mSlots.end();)
    {
        // Copies of a slot are only taken under mMapLock, so a count of one
        // means no thread is loading it.
        if (it->second.use_count() == 1 && it->second->mBank.expired())
            it = mSlots.erase (it);
        else
            ++it;
    }
}

SharedBankCache::BankPtr SharedBankCache::acquire (const SharedBankKey& key, const Unpacker& unpack)
{
    std::shared_ptr<Slot> slot;
    {
        const std::lock_guard<std::mutex> lock (mMapLock);
        pruneLocked();
        auto& entry = mSlots[key];
        if (entry == nullptr)
            entry = std::make_shared<Slot>();
        slot = entry;
    }

    // Lock order: a slot's load lock, then mMapLock.
    const std::lock_guard<std::mutex> loading (slot->mLoadLock);
    {
        const std::lock_guard<std::mutex> lock (mMapLock);
        if (auto live = slot->mBank.lock())
            return live;
    }

    // Not make_shared: the samples go with the last user, not with the last
    // weak reference in the map.
    BankPtr made (unpack != nullptr ? unpack().release() : nullptr);
    if (made != nullptr)
    {
        const std::lock_guard<std::mutex> lock (mMapLock);
        slot->mBank = made;
    }
    return made;
}

SharedBankCache::Stats SharedBankCache::getStats() const
{
    Stats stats;
    const std::lock_guard<std::mutex> lock (mMapLock);
    for (const auto& entry : mSlots)
        if (const auto live = entry.second->mBank.lock())
        {
            ++stats.liveEntries;
            stats.liveBytes += live->mSamples.size() * sizeof (float);
        }
    return stats;
}
