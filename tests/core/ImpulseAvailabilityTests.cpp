// Whether a channel has an impulse is written by its impulse thread and read
// by the block processing and the wait for impulses without a lock between
// them: every channel's flag is an atomic.
#include "core/VandrelProcess.h"

#include <atomic>
#include <type_traits>

static_assert (std::is_same_v<std::remove_extent_t<decltype (VandrelProcess::mbImpulseUnavailable)>, std::atomic<bool>>,
               "the impulse threads and the audio thread share these flags");
static_assert (std::extent_v<decltype (VandrelProcess::mbImpulseUnavailable)> == kMaxChannels);
