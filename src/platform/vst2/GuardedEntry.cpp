// The plug-in's VST 2 entry point. The framework's VST 2 adapter builds the
// effect (its own entry point is renamed for the plug-in target, see
// CMakeLists.txt); this file stands between it and the host and keeps away the
// calls the adapter does not survive:
//  - blocks longer than the announced block size, and output channels that
//    share one buffer or have none: the adapter then works in temporary buffers
//    of twice the announced size, allocated on the audio thread, and overruns
//    them. Such blocks are cut into announced-size parts, and shared or missing
//    outputs are processed into buffers of our own, allocated when the block
//    size is announced or the plug-in resumed, then copied out;
//  - null pointers for the opcodes that write through or read from one;
//  - block sizes of zero or less, negative frame counts, and processing after
//    the host has suspended the plug-in (the adapter's buffers are gone then).
// A well-behaved host's calls reach the adapter unchanged.
//
// The host keeps the adapter's own AEffect, whose fields the adapter goes on
// updating (latency, flags) and which it passes to the host callback. Only its
// function pointers and its object field change: object points to this
// instance's guard. The adapter's callbacks find the adapter through the object
// field of the effect they are handed and read nothing else from it, so the
// guard hands them a copy of the effect whose object is still the adapter.
//
// Faults are counted where they happen, the audio thread included, and written
// to the log later, from the host calls that come from its user-interface
// thread: each kind once per instance, with the total at effClose.

#include "core/Logging.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

extern "C"
{
    // The adapter's entry point, renamed (see CMakeLists.txt).
    AEffect* vandrelAdapterPluginMain (audioMasterCallback pHost);

    __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback pHost);
}

namespace
{
// The adapter's block size until the host announces one.
constexpr int kAdapterDefaultBlockSize = 1024;
// Larger announced sizes are capped: blocks are then processed in parts of this size.
constexpr int kMaxBlockSize = 65536;
// The interface header has no name for this opcode (a parameter's properties).
constexpr int kEffGetParameterProperties = 56;

// How a null pointer makes an opcode unusable.
enum class NullRule
{
    ptr,         // ptr is null
    ptrWithSize, // ptr is null and value (a size) is not zero
    ptrOrValue   // ptr or value (both pointers) is null
};

struct NullPointerOpcode
{
    int iOpcode;
    const char* sName;
    NullRule rule;
};

// The opcodes whose pointer the adapter (or the processor behind it) writes
// through or reads, or whose meaning a null pointer changes: a null text for
// effString2Parameter would set the parameter from an empty string, a null
// parent window for effEditOpen would leave the editor without one.
// effSetSpeakerArrangement and effVendorSpecific check their pointers
// themselves and pass.
constexpr std::array<NullPointerOpcode, 20> kNullPointerOpcodes = {{
    {effSetProgramName, "effSetProgramName", NullRule::ptr},
    {effGetProgramName, "effGetProgramName", NullRule::ptr},
    {effGetParamLabel, "effGetParamLabel", NullRule::ptr},
    {effGetParamDisplay, "effGetParamDisplay", NullRule::ptr},
    {effGetParamName, "effGetParamName", NullRule::ptr},
    {effEditGetRect, "effEditGetRect", NullRule::ptr},
    {effEditOpen, "effEditOpen", NullRule::ptr},
    {effGetChunk, "effGetChunk", NullRule::ptr},
    {effSetChunk, "effSetChunk", NullRule::ptrWithSize},
    {effProcessEvents, "effProcessEvents", NullRule::ptr},
    {effString2Parameter, "effString2Parameter", NullRule::ptr},
    {effGetProgramNameIndexed, "effGetProgramNameIndexed", NullRule::ptr},
    {effGetInputProperties, "effGetInputProperties", NullRule::ptr},
    {effGetOutputProperties, "effGetOutputProperties", NullRule::ptr},
    {effGetEffectName, "effGetEffectName", NullRule::ptr},
    {effGetVendorString, "effGetVendorString", NullRule::ptr},
    {effGetProductString, "effGetProductString", NullRule::ptr},
    {effCanDo, "effCanDo", NullRule::ptr},
    {kEffGetParameterProperties, "effGetParameterProperties", NullRule::ptr},
    {effGetSpeakerArrangement, "effGetSpeakerArrangement", NullRule::ptrOrValue},
}};

int findNullPointerOpcode (int iOpcode, VstIntPtr value, const void* pPtr)
{
    for (std::size_t u = 0; u < kNullPointerOpcodes.size(); ++u)
    {
        const auto& entry = kNullPointerOpcodes[u];
        if (entry.iOpcode != iOpcode)
            continue;
        const bool bRefused = entry.rule == NullRule::ptr           ? pPtr == nullptr
                              : entry.rule == NullRule::ptrWithSize ? pPtr == nullptr && value != 0
                                                                    : pPtr == nullptr || value == 0;
        return bRefused ? static_cast<int> (u) : -1;
    }
    return -1;
}

// The faults other than null pointers, each counted and logged on its own.
enum Fault
{
    kFaultLongBlock,
    kFaultOwnOutputs,
    kFaultMissingInputs,
    kFaultNegativeFrames,
    kFaultSuspended,
    kFaultBadBlockSize,
    kFaultCappedBlockSize,
    kFaultNoMemory,
    kFaultCount
};

// A fault as the log describes it: the text, or the text around a number (the
// largest or the last value seen).
struct FaultText
{
    const char* sBefore;
    const char* sAfter;
};

constexpr std::array<FaultText, kFaultCount> kFaultTexts = {{
    {"blocks longer than the announced block size (up to ", " frames) were processed in parts of that size"},
    {"output channels sharing one buffer or without a buffer were processed through the plug-in's own buffers",
     nullptr},
    {"input channels without a buffer were read as silence", nullptr},
    {"a negative frame count (", ") was refused"},
    {"blocks sent while the plug-in was suspended were answered with silence", nullptr},
    {"block size ", " was refused; the previous one is kept"},
    {"block size ", " was capped at the largest size the plug-in takes"},
    {"no memory for buffers of ", " frames; blocks are processed in smaller parts"},
}};

class GuardedEffect
{
public:
    // Puts a guard between the host and the adapter's effect. Throws
    // std::bad_alloc, leaving the effect as it was.
    static void install (AEffect& effect)
    {
        auto* pGuard = new GuardedEffect (effect);
        effect.object = pGuard;
        effect.dispatcher = dispatchCallback;
        effect.setParameter = setParameterCallback;
        effect.getParameter = getParameterCallback;
        if (effect.process != nullptr)
            effect.process = accumulateCallback;
        if (effect.processReplacing != nullptr)
            effect.processReplacing = processCallback;
        if (effect.processDoubleReplacing != nullptr)
            effect.processDoubleReplacing = processDoubleCallback;
    }

private:
    template <typename Sample>
    using ProcessProc = void (*) (AEffect*, Sample**, Sample**, int);

    // This instance's buffers for one sample type: the outputs and missing
    // inputs the adapter gets in place of the host's, and the channel arrays
    // it is handed.
    template <typename Sample>
    struct OwnBuffers
    {
        std::vector<Sample> mInputs;
        std::vector<Sample> mOutputs;
        std::vector<Sample*> mInputPointers;
        std::vector<Sample*> mOutputPointers;
    };

    explicit GuardedEffect (const AEffect& effect)
        : mAdapterView (effect), mpAdapterDispatcher (effect.dispatcher), mpAdapterSetParameter (effect.setParameter),
          mpAdapterGetParameter (effect.getParameter), mpAdapterAccumulate (effect.process),
          mpAdapterProcess (effect.processReplacing), mpAdapterProcessDouble (effect.processDoubleReplacing),
          miNumInputs (std::max (effect.numInputs, 0)), miNumOutputs (std::max (effect.numOutputs, 0))
    {
        prepareBuffers (mFloatBuffers);
        prepareBuffers (mDoubleBuffers);
        if (growBuffers (kAdapterDefaultBlockSize) < kAdapterDefaultBlockSize)
            throw std::bad_alloc();
    }

    static GuardedEffect* from (AEffect* pEffect)
    {
        return pEffect != nullptr ? static_cast<GuardedEffect*> (pEffect->object) : nullptr;
    }

    // ------------------------------------------------------------ callbacks

    static VstIntPtr dispatchCallback (AEffect* pEffect, int iOpcode, int iIndex, VstIntPtr value, void* pPtr,
                                       float fOpt)
    {
        GuardedEffect* pGuard = from (pEffect);
        if (pGuard == nullptr)
            return 0;
        if (iOpcode != effClose)
            return pGuard->dispatch (iOpcode, iIndex, value, pPtr, fOpt);
        // The adapter deletes itself, and the effect with it.
        pGuard->reportFaults (true);
        VstIntPtr result = pGuard->mpAdapterDispatcher (&pGuard->mAdapterView, iOpcode, iIndex, value, pPtr, fOpt);
        delete pGuard;
        return result;
    }

    static void setParameterCallback (AEffect* pEffect, int iIndex, float fValue)
    {
        if (GuardedEffect* pGuard = from (pEffect))
            pGuard->mpAdapterSetParameter (&pGuard->mAdapterView, iIndex, fValue);
    }

    static float getParameterCallback (AEffect* pEffect, int iIndex)
    {
        GuardedEffect* pGuard = from (pEffect);
        return pGuard != nullptr ? pGuard->mpAdapterGetParameter (&pGuard->mAdapterView, iIndex) : 0.0f;
    }

    // The adapter sets no accumulating process; should it ever, it is passed through.
    static void accumulateCallback (AEffect* pEffect, float** ppInputs, float** ppOutputs, int iFrames)
    {
        if (GuardedEffect* pGuard = from (pEffect))
            pGuard->mpAdapterAccumulate (&pGuard->mAdapterView, ppInputs, ppOutputs, iFrames);
    }

    static void processCallback (AEffect* pEffect, float** ppInputs, float** ppOutputs, int iFrames)
    {
        if (GuardedEffect* pGuard = from (pEffect))
            pGuard->process (ppInputs, ppOutputs, iFrames, pGuard->mpAdapterProcess, pGuard->mFloatBuffers);
    }

    static void processDoubleCallback (AEffect* pEffect, double** ppInputs, double** ppOutputs, int iFrames)
    {
        if (GuardedEffect* pGuard = from (pEffect))
            pGuard->process (ppInputs, ppOutputs, iFrames, pGuard->mpAdapterProcessDouble, pGuard->mDoubleBuffers);
    }

    // ------------------------------------------------------------ dispatcher

    VstIntPtr dispatch (int iOpcode, int iIndex, VstIntPtr value, void* pPtr, float fOpt)
    {
        const int iRefused = findNullPointerOpcode (iOpcode, value, pPtr);
        if (iRefused >= 0)
        {
            noteNullPointer (static_cast<std::size_t> (iRefused));
            return 0;
        }
        switch (iOpcode)
        {
            case effSetBlockSize:
                return setBlockSize (iIndex, value, pPtr, fOpt);
            case effMainsChanged:
                reportFaults (false);
                return mainsChanged (iIndex, value, pPtr, fOpt);
            case effOpen:
            case effEditIdle:
            case effEditClose:
                reportFaults (false);
                break;
            default:
                break;
        }
        return forward (iOpcode, iIndex, value, pPtr, fOpt);
    }

    VstIntPtr forward (int iOpcode, int iIndex, VstIntPtr value, void* pPtr, float fOpt)
    {
        return mpAdapterDispatcher (&mAdapterView, iOpcode, iIndex, value, pPtr, fOpt);
    }

    // The announced size becomes the largest part the adapter is given. While
    // the plug-in runs it keeps the size it prepared for until it resumes again,
    // and our buffers stay as they are, as the audio thread may be using them.
    VstIntPtr setBlockSize (int iIndex, VstIntPtr value, void* pPtr, float fOpt)
    {
        if (value <= 0)
        {
            noteFault (kFaultBadBlockSize, static_cast<long> (value));
            return 0;
        }
        if (value > kMaxBlockSize)
        {
            noteFault (kFaultCappedBlockSize, static_cast<long> (value));
            value = kMaxBlockSize;
        }
        const int iSize = static_cast<int> (value);
        if (!mbAdapterProcessing.load())
            miPartSize.store (growBuffers (iSize));
        miAnnouncedSize = iSize;
        return forward (effSetBlockSize, iIndex, value, pPtr, fOpt);
    }

    VstIntPtr mainsChanged (int iIndex, VstIntPtr value, void* pPtr, float fOpt)
    {
        if (value == 0)
        {
            VstIntPtr result = forward (effMainsChanged, iIndex, value, pPtr, fOpt);
            mbAdapterProcessing.store (false);
            return result;
        }
        // A second resume without a suspend leaves our buffers alone: the audio
        // thread may be using them. Parts smaller than the adapter prepared for are safe.
        if (!mbAdapterProcessing.load())
            miPartSize.store (growBuffers (miAnnouncedSize));
        VstIntPtr result = forward (effMainsChanged, iIndex, value, pPtr, fOpt);
        mbFirstBlockPending.store (true);
        mbAdapterProcessing.store (true);
        return result;
    }

    // ------------------------------------------------------------ audio

    // The adapter processes while it is resumed, and on the first block after
    // it was created or resumed (it resumes itself for hosts that never send
    // effMainsChanged); after a suspend it has no buffers left.
    bool adapterCanProcess() const { return mbAdapterProcessing.load() || mbFirstBlockPending.load(); }

    void noteBlockProcessed()
    {
        if (mbFirstBlockPending.exchange (false))
            mbAdapterProcessing.store (true);
    }

    template <typename Sample>
    void process (Sample** ppInputs, Sample** ppOutputs, int iFrames, ProcessProc<Sample> pAdapterProcess,
                  OwnBuffers<Sample>& own)
    {
        if (iFrames < 0)
        {
            noteFault (kFaultNegativeFrames, iFrames);
            return;
        }
        if (!adapterCanProcess())
        {
            noteFault (kFaultSuspended, iFrames);
            for (int c = 0; ppOutputs != nullptr && c < miNumOutputs; ++c)
                if (ppOutputs[c] != nullptr)
                    std::fill_n (ppOutputs[c], iFrames, Sample (0));
            return;
        }
        const bool bOwnOutputs = needsOwnOutputs (ppOutputs);
        const bool bMissingInputs = hasMissingInputs (ppInputs);
        const int iPartSize = miPartSize.load();
        if (!bOwnOutputs && !bMissingInputs && iFrames <= iPartSize)
        {
            pAdapterProcess (&mAdapterView, ppInputs, ppOutputs, iFrames);
            noteBlockProcessed();
            return;
        }
        if (iFrames > iPartSize)
            noteFault (kFaultLongBlock, iFrames);
        if (bOwnOutputs)
            noteFault (kFaultOwnOutputs, 0);
        if (bMissingInputs)
            noteFault (kFaultMissingInputs, 0);

        for (int iDone = 0; iDone < iFrames;)
        {
            const int iPart = std::min (iPartSize, iFrames - iDone);
            const auto uPart = static_cast<std::size_t> (iPart);
            for (int c = 0; c < miNumInputs; ++c)
            {
                auto uChannel = static_cast<std::size_t> (c);
                Sample* pHost = ppInputs != nullptr ? ppInputs[c] : nullptr;
                if (pHost != nullptr)
                    own.mInputPointers[uChannel] = pHost + iDone;
                else
                {
                    // Refilled for every part: the adapter may process in place in an input channel.
                    own.mInputPointers[uChannel] = own.mInputs.data() + uChannel * muCapacity;
                    std::fill_n (own.mInputPointers[uChannel], uPart, Sample (0));
                }
            }
            for (int c = 0; c < miNumOutputs; ++c)
            {
                auto uChannel = static_cast<std::size_t> (c);
                own.mOutputPointers[uChannel] =
                    bOwnOutputs ? own.mOutputs.data() + uChannel * muCapacity : ppOutputs[c] + iDone;
            }
            pAdapterProcess (&mAdapterView, own.mInputPointers.data(), own.mOutputPointers.data(), iPart);
            noteBlockProcessed();
            // In channel order, so that where channels share a buffer the last one's samples stay.
            for (int c = 0; bOwnOutputs && ppOutputs != nullptr && c < miNumOutputs; ++c)
                if (ppOutputs[c] != nullptr)
                    std::copy_n (own.mOutputPointers[static_cast<std::size_t> (c)], uPart, ppOutputs[c] + iDone);
            iDone += iPart;
        }
    }

    template <typename Sample>
    bool needsOwnOutputs (Sample** ppOutputs) const
    {
        if (ppOutputs == nullptr)
            return miNumOutputs > 0;
        for (int c = 0; c < miNumOutputs; ++c)
        {
            if (ppOutputs[c] == nullptr)
                return true;
            for (int d = 0; d < c; ++d)
                if (ppOutputs[d] == ppOutputs[c])
                    return true;
        }
        return false;
    }

    template <typename Sample>
    bool hasMissingInputs (Sample** ppInputs) const
    {
        for (int c = 0; c < miNumInputs; ++c)
            if (ppInputs == nullptr || ppInputs[c] == nullptr)
                return true;
        return false;
    }

    // ------------------------------------------------------------ buffers

    template <typename Sample>
    void prepareBuffers (OwnBuffers<Sample>& own)
    {
        own.mInputPointers.assign (static_cast<std::size_t> (miNumInputs), nullptr);
        own.mOutputPointers.assign (static_cast<std::size_t> (miNumOutputs), nullptr);
    }

    // Makes room for parts of iFrames and returns the part size there is room
    // for: iFrames, or less when memory ran out. Called off the audio thread
    // only, while the adapter is not processing.
    int growBuffers (int iFrames)
    {
        const auto uFrames = static_cast<std::size_t> (iFrames);
        if (uFrames > muCapacity)
        {
            const auto uInputs = static_cast<std::size_t> (miNumInputs);
            const auto uOutputs = static_cast<std::size_t> (miNumOutputs);
            try
            {
                std::vector<float> floatInputs (uInputs * uFrames), floatOutputs (uOutputs * uFrames);
                std::vector<double> doubleInputs (uInputs * uFrames), doubleOutputs (uOutputs * uFrames);
                mFloatBuffers.mInputs.swap (floatInputs);
                mFloatBuffers.mOutputs.swap (floatOutputs);
                mDoubleBuffers.mInputs.swap (doubleInputs);
                mDoubleBuffers.mOutputs.swap (doubleOutputs);
                muCapacity = uFrames;
            }
            catch (const std::bad_alloc&)
            {
                noteFault (kFaultNoMemory, iFrames);
            }
        }
        return static_cast<int> (std::min (uFrames, muCapacity));
    }

    // ------------------------------------------------------------ log

    // Counts a fault; a kind not yet in the log is written at the next report.
    void noteFault (Fault fault, long iValue)
    {
        auto uFault = static_cast<std::size_t> (fault);
        mFaultCounts[uFault].fetch_add (1, std::memory_order_relaxed);
        if (fault == kFaultLongBlock)
        {
            long iLargest = mFaultValues[uFault].load (std::memory_order_relaxed);
            while (iValue > iLargest &&
                   !mFaultValues[uFault].compare_exchange_weak (iLargest, iValue, std::memory_order_relaxed))
            {
            }
        }
        else
            mFaultValues[uFault].store (iValue, std::memory_order_relaxed);
        if (!mbFaultReported[uFault].load (std::memory_order_relaxed))
            mbFaultsPending.store (true);
    }

    void noteNullPointer (std::size_t uOpcode)
    {
        mNullPointerCounts[uOpcode].fetch_add (1, std::memory_order_relaxed);
        if (!mbNullPointerReported[uOpcode].load (std::memory_order_relaxed))
            mbFaultsPending.store (true);
    }

    // Writes each kind of fault the first time it is seen, and when closing the
    // totals of those seen more than once. Never called on the audio thread.
    void reportFaults (bool bClosing)
    {
        if (!mbFaultsPending.exchange (false) && !bClosing)
            return;
        const std::lock_guard<std::mutex> lock (mReportLock);
        char sText[200];
        for (std::size_t u = 0; u < kNullPointerOpcodes.size(); ++u)
        {
            if (!needsReport (mNullPointerCounts[u], mbNullPointerReported[u], bClosing))
                continue;
            std::snprintf (sText, sizeof sText, "%s with a null pointer was refused", kNullPointerOpcodes[u].sName);
            report (mNullPointerCounts[u], mbNullPointerReported[u], bClosing, sText);
        }
        for (std::size_t u = 0; u < kFaultCount; ++u)
        {
            if (!needsReport (mFaultCounts[u], mbFaultReported[u], bClosing))
                continue;
            const FaultText& text = kFaultTexts[u];
            if (text.sAfter == nullptr)
                std::snprintf (sText, sizeof sText, "%s", text.sBefore);
            else
                std::snprintf (sText, sizeof sText, "%s%ld%s", text.sBefore,
                               mFaultValues[u].load (std::memory_order_relaxed), text.sAfter);
            report (mFaultCounts[u], mbFaultReported[u], bClosing, sText);
        }
    }

    static bool needsReport (const std::atomic<unsigned>& count, const std::atomic<bool>& bReported, bool bClosing)
    {
        const unsigned uCount = count.load (std::memory_order_relaxed);
        return uCount > 0 && (!bReported.load() || (bClosing && uCount > 1));
    }

    static void report (const std::atomic<unsigned>& count, std::atomic<bool>& bReported, bool bClosing,
                        const char* sText)
    {
        const unsigned uCount = count.load (std::memory_order_relaxed);
        if (bClosing && uCount > 1)
            writeLogAlways (gsLogText, "VST 2 host: %s, %u times in all", sText, uCount);
        else
            writeLogAlways (gsLogText, "VST 2 host: %s", sText);
        bReported.store (true);
    }

    // ------------------------------------------------------------ state

    // What the adapter's callbacks are handed: the effect as it was, with the adapter as its object.
    AEffect mAdapterView;
    AEffectDispatcherProc mpAdapterDispatcher;
    AEffectSetParameterProc mpAdapterSetParameter;
    AEffectGetParameterProc mpAdapterGetParameter;
    AEffectProcessProc mpAdapterAccumulate;
    AEffectProcessProc mpAdapterProcess;
    AEffectProcessDoubleProc mpAdapterProcessDouble;
    const int miNumInputs;
    const int miNumOutputs;

    // The last block size announced, and the largest part the adapter gets.
    int miAnnouncedSize = kAdapterDefaultBlockSize;
    std::atomic<int> miPartSize{kAdapterDefaultBlockSize};
    // Mirrors of the adapter's own state: resumed, and its first block since created or resumed still to come.
    std::atomic<bool> mbAdapterProcessing{false};
    std::atomic<bool> mbFirstBlockPending{true};

    std::size_t muCapacity = 0;
    OwnBuffers<float> mFloatBuffers;
    OwnBuffers<double> mDoubleBuffers;

    std::mutex mReportLock;
    std::atomic<bool> mbFaultsPending{false};
    std::array<std::atomic<unsigned>, kNullPointerOpcodes.size()> mNullPointerCounts{};
    std::array<std::atomic<bool>, kNullPointerOpcodes.size()> mbNullPointerReported{};
    std::array<std::atomic<unsigned>, kFaultCount> mFaultCounts{};
    std::array<std::atomic<long>, kFaultCount> mFaultValues{};
    std::array<std::atomic<bool>, kFaultCount> mbFaultReported{};
};
} // namespace

AEffect* VSTPluginMain (audioMasterCallback pHost)
{
    if (pHost == nullptr)
    {
        writeLogAlways (gsLogText, "VST 2 host: the entry point was called without a host callback");
        return nullptr;
    }
    AEffect* pEffect = vandrelAdapterPluginMain (pHost);
    if (pEffect == nullptr)
        return nullptr;
    try
    {
        GuardedEffect::install (*pEffect);
    }
    catch (const std::bad_alloc&)
    {
        writeLogAlways (gsLogText, "VST 2 host: out of memory while creating the plug-in");
        pEffect->dispatcher (pEffect, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }
    return pEffect;
}
