/*
 * Loads a VST 2 plug-in library, drives its effect through the dispatcher and answers the calls
 * the plug-in makes back into the host. load runs the entry point and registers the effect;
 * hostCallback then looks up the HostContext for an effect pointer, logs the call and answers from
 * values that open, resume and processBlock store there. The usual order is load, open, resume,
 * processBlock, suspend, close, and the destructor closes an effect that is still open. The
 * registry, the load lock and the main thread's id are shared by all instances, so their access is
 * locked or limited to loading.
 */
#include "HostedPlugin.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace vsthost
{
namespace
{
    // VST 2.4's process level of a thread that is neither audio nor offline;
    // the interface header has no value for it.
    constexpr VstIntPtr kProcessLevelUser = 1;

    constexpr const char* kHostName = "vsthost";
    // Bounds the memory of one instance's log; record drops whatever comes after this many
    // entries.
    constexpr std::size_t kMaxLoggedCallbacks = 200000;
    constexpr std::size_t kStringBufferSize = 256;

    // Set per thread by markAudioThread. It decides both the thread kind in the log and the
    // process level the plug-in is told.
    thread_local bool tbAudioThread = false;

    using EntryPoint = AEffect* (*)(audioMasterCallback);
} // namespace

// What the host callback knows of one instance. Shared between the instance and
// any callback under way, so that a late callback never sees a destroyed one.
class HostContext
{
public:
    explicit HostContext (const HostSettings& settings) : mSettings (settings) {}

    // Plug-ins may call back from several threads at once, hence the lock. A full log keeps its
    // oldest entries and silently ignores new ones.
    void record (const CallbackRecord& entry)
    {
        std::lock_guard<std::mutex> lock (mLogMutex);
        if (mLog.size() < kMaxLoggedCallbacks)
            mLog.push_back (entry);
    }

    // Returns a copy made under the lock, so the caller can walk through it while callbacks go on
    // adding entries.
    std::vector<CallbackRecord> copyLog() const
    {
        std::lock_guard<std::mutex> lock (mLogMutex);
        return mLog;
    }

    // Constant after construction, so callbacks read it without a lock.
    const HostSettings mSettings;
    // These values are atomic because the host's threads write them while callbacks on other
    // threads read them, or the other way round. The initial 44100 and 512 are what a plug-in
    // hears if it asks before open.
    std::atomic<double> mdSampleRate{44100.0};
    std::atomic<int> miBlockSize{512};
    std::atomic<double> mdSamplePosition{0.0};
    // Grows with each audioMasterIOChanged and is never reset, so a caller detects a change by
    // comparing two readings.
    std::atomic<int> miIoChangedCount{0};
    std::atomic<int> miIoChangedDelay{0};
    // Marks a size request that has not been collected yet; takeRequestedEditorSize clears it.
    std::atomic<bool> mbSizeRequested{false};
    std::atomic<int> miRequestedWidth{0};
    std::atomic<int> miRequestedHeight{0};

private:
    mutable std::mutex mLogMutex;
    std::vector<CallbackRecord> mLog;
};

namespace
{
    // Effects and their contexts. A callback that arrives before its effect is
    // registered (the version query inside the entry point) belongs to the
    // instance being loaded; loads are serialised, so there is at most one.
    std::mutex gRegistryMutex;
    // Holds shared ownership, so a callback that has already looked up its context keeps it alive
    // after the instance erases its entry.
    std::map<const AEffect*, std::shared_ptr<HostContext>> gContexts;
    std::shared_ptr<HostContext> gLoadingContext;
    // Receives callbacks whose effect is unknown while no load is under way. They are answered
    // with the settings of the latest load, and stay out of every instance's log.
    std::shared_ptr<HostContext> gOrphanContext;
    // Held for the whole run of an entry point, unlike gRegistryMutex, which callbacks need during
    // that time.
    std::mutex gLoadMutex;
    // The thread of the first load that reaches its entry point counts as the main one; later
    // loads do not change it.
    std::thread::id gMainThread;

    // Looks for the exact effect first, then the instance being loaded, then the orphan context.
    // The result is null only before the first load has set up those contexts.
    std::shared_ptr<HostContext> findContext (const AEffect* pEffect)
    {
        std::lock_guard<std::mutex> lock (gRegistryMutex);
        auto it = gContexts.find (pEffect);
        if (it != gContexts.end())
            return it->second;
        if (gLoadingContext)
            return gLoadingContext;
        return gOrphanContext;
    }

    CallbackThread currentThreadKind()
    {
        // The audio mark is tested first, so a main thread that was marked is reported as audio.
        if (tbAudioThread)
            return CallbackThread::audio;
        return std::this_thread::get_id() == gMainThread ? CallbackThread::main : CallbackThread::other;
    }

    const char* threadName (CallbackThread thread)
    {
        switch (thread)
        {
            case CallbackThread::main:
                return "main";
            case CallbackThread::audio:
                return "audio";
            case CallbackThread::other:
                break;
        }
        return "other";
    }

    // strncpy fills the rest of the buffer with zeros, so the destination must really hold
    // uCapacity bytes, however short the text is.
    void copyString (void* pDestination, const char* sText, std::size_t uCapacity)
    {
        if (pDestination == nullptr)
            return;
        std::strncpy (static_cast<char*> (pDestination), sText, uCapacity - 1);
        static_cast<char*> (pDestination)[uCapacity - 1] = '\0';
    }

    // Answers 1 for yes, -1 for a definite no and 0 for strings that are in neither list, which
    // VST 2 takes as "don't know". The comparison is case sensitive.
    VstIntPtr canDo (const char* sWhat)
    {
        if (sWhat == nullptr)
            return 0;
        static const char* const kSupported[] = {"sendVstTimeInfo", "sizeWindow", "startStopProcess", "supplyIdle",
                                                 "acceptIOChanges"};
        static const char* const kRefused[] = {"sendVstEvents",       "sendVstMidiEvent", "receiveVstEvents",
                                               "receiveVstMidiEvent", "offline",          "openFileSelector",
                                               "closeFileSelector",   "editFile",         "shellCategory"};
        for (const char* s : kSupported)
            if (std::strcmp (s, sWhat) == 0)
                return 1;
        for (const char* s : kRefused)
            if (std::strcmp (s, sWhat) == 0)
                return -1;
        return 0;
    }

    // Derives all positions from the sample counter at a fixed 120 BPM in 4/4. The returned
    // pointer refers to the calling thread's own copy, which the next request on that thread
    // overwrites.
    VstTimeInfo* fillTimeInfo (const HostContext& context)
    {
        // One per thread, so that two threads asking at once each get a stable answer.
        thread_local VstTimeInfo info;
        std::memset (&info, 0, sizeof info);
        const double dTempo = 120.0;
        info.sampleRate = context.mdSampleRate.load();
        info.samplePos = context.mdSamplePosition.load();
        // At 44100 Hz, sample 110250 is 2.5 s, or 2.5e9 ns.
        info.nanoSeconds = info.samplePos / info.sampleRate * 1.0e9;
        info.tempo = dTempo;
        // Seconds times beats per second: 2.5 s at 120 BPM is quarter note 5.0.
        info.ppqPos = info.samplePos / info.sampleRate * dTempo / 60.0;
        // Rounds down to a multiple of four quarter notes, so position 5.0 lies in the bar that
        // starts at 4.0.
        info.barStartPos = std::floor (info.ppqPos / 4.0) * 4.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        // Tells the plug-in which fields may be read; a field filled in above without its flag
        // would count as invalid.
        info.flags =
            kVstTransportPlaying | kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
        return &info;
    }

    // Computes the result for one callback without logging it. pEffect may be null, as in calls
    // made from inside the entry point, so it is checked before use.
    VstIntPtr answer (HostContext& context, AEffect* pEffect, int iOpcode, int iIndex, VstIntPtr value, void* pPtr)
    {
        switch (iOpcode)
        {
            case audioMasterVersion:
                return context.mSettings.iHostVersion;
            case audioMasterGetSampleRate:
                // The opcode returns an integer, so a fractional rate loses its fraction here,
                // while fillTimeInfo reports it in full.
                return static_cast<VstIntPtr> (context.mdSampleRate.load());
            case audioMasterGetBlockSize:
                return context.miBlockSize.load();
            case audioMasterGetCurrentProcessLevel:
                // Judged by the calling thread's mark, so the same plug-in gets different answers
                // on the audio thread and elsewhere.
                return tbAudioThread ? static_cast<VstIntPtr> (kVstProcessLevelRealtime) : kProcessLevelUser;
            case audioMasterGetVendorString:
            case audioMasterGetProductString:
                copyString (pPtr, kHostName, 64);
                return 1;
            case audioMasterGetVendorVersion:
                return 1;
            case audioMasterCanDo:
                return canDo (static_cast<const char*> (pPtr));
            case audioMasterGetTime:
                return reinterpret_cast<VstIntPtr> (fillTimeInfo (context));
            case audioMasterTempoAt:
                // The unit is 1/10000 BPM, giving 1200000. It must agree with the tempo in
                // fillTimeInfo.
                return 120 * 10000;
            case audioMasterIOChanged:
                // The delay is stored before the counter rises, so a reader that sees the new
                // count also finds a delay at least that recent.
                context.miIoChangedDelay.store (pEffect != nullptr ? pEffect->initialDelay : 0);
                context.miIoChangedCount.fetch_add (1);
                return 1;
            case audioMasterSizeWindow:
                context.miRequestedWidth.store (iIndex);
                context.miRequestedHeight.store (static_cast<int> (value));
                // Set after both dimensions, because takeRequestedEditorSize reads them as soon as
                // it sees the flag.
                context.mbSizeRequested.store (true);
                return 1;
            case audioMasterAutomate:
                // Parameter changes made in the editor leave their trace in the log only; nothing
                // is stored in the context.
                return 0;
            case audioMasterBeginEdit:
            case audioMasterEndEdit:
            case audioMasterUpdateDisplay:
                return 1;
            default:
                return 0;
        }
    }

    // Entry point for every call from a plug-in, on whatever thread it chooses. The local
    // shared_ptr keeps the context alive until the call ends, even if the instance is destroyed
    // meanwhile.
    VstIntPtr VSTCALLBACK hostCallback (AEffect* pEffect, int iOpcode, int iIndex, VstIntPtr value, void* pPtr,
                                        float fOpt)
    {
        std::shared_ptr<HostContext> context = findContext (pEffect);
        // Without a context only the version query gets a real answer, taken from default
        // settings.
        if (!context)
            return iOpcode == audioMasterVersion ? HostSettings().iHostVersion : 0;
        CallbackThread thread = currentThreadKind();
        context->record ({iOpcode, iIndex, value, fOpt, thread});
        VstIntPtr result = answer (*context, pEffect, iOpcode, iIndex, value, pPtr);
        // Printed after the answer so that the line can show the result as well.
        if (context->mSettings.bTraceCallbacks)
        {
            std::string sDetail;
            if (iOpcode == audioMasterCanDo && pPtr != nullptr)
                sDetail = std::string (" \"") + static_cast<const char*> (pPtr) + "\"";
            else if (iOpcode == audioMasterIOChanged && pEffect != nullptr)
                sDetail = " initialDelay " + std::to_string (pEffect->initialDelay);
            std::fprintf (stderr, "vsthost: callback %s index %d value %ld opt %g%s -> %ld [%s]\n",
                          HostedPlugin::opcodeName (iOpcode).c_str(), iIndex, static_cast<long> (value),
                          static_cast<double> (fOpt), sDetail.c_str(), static_cast<long> (result), threadName (thread));
        }
        return result;
    }

    // True when pSymbol lies in the library of hLibrary itself rather than in
    // one of its dependencies (dlsym also searches those).
    bool symbolIsInLibrary (void* hLibrary, void* pSymbol)
    {
        struct link_map* pLibraryMap = nullptr;
        struct link_map* pSymbolMap = nullptr;
        Dl_info info;
        if (dlinfo (hLibrary, RTLD_DI_LINKMAP, &pLibraryMap) != 0)
            return false;
        if (dladdr1 (pSymbol, &info, reinterpret_cast<void**> (&pSymbolMap), RTLD_DL_LINKMAP) == 0)
            return false;
        return pSymbolMap == pLibraryMap;
    }

    void* findEntryPoint (void* hLibrary)
    {
        // The newer name is tried first. The ownership test matters for both names, since a main
        // exported by a dependency would otherwise be called as if it were the plug-in's entry
        // point.
        for (const char* sName : {"VSTPluginMain", "main"})
        {
            void* pSymbol = dlsym (hLibrary, sName);
            if (pSymbol != nullptr && symbolIsInLibrary (hLibrary, pSymbol))
                return pSymbol;
        }
        return nullptr;
    }
} // namespace

// Each failure fills sError and returns null, and the destructor of the half-built object then
// undoes exactly the steps already taken, as recorded in mpLibrary, mpEffect and mbNeedsClose.
std::unique_ptr<HostedPlugin> HostedPlugin::load (const std::string& sPath, const HostSettings& settings,
                                                  std::string& sError)
{
    std::unique_ptr<HostedPlugin> plugin (new HostedPlugin());
    plugin->msPath = sPath;
    plugin->mContext = std::make_shared<HostContext> (settings);
    const std::string sPrefix = "vsthost: " + sPath + ": ";

    // Checked ahead of dlopen only to give clearer messages for a missing file and a directory.
    struct stat status;
    if (stat (sPath.c_str(), &status) != 0)
    {
        sError = sPrefix + "no such file";
        return nullptr;
    }
    if (S_ISDIR (status.st_mode))
    {
        sError = sPrefix + "is a directory, not a plug-in library";
        return nullptr;
    }

    // A name without a slash would be looked up on the library path.
    std::string sLoadPath = sPath.find ('/') == std::string::npos ? "./" + sPath : sPath;
    // RTLD_NOW makes unresolved symbols fail here instead of at their first call, and RTLD_LOCAL
    // keeps the plug-in's symbols from serving libraries loaded later. With RTLD_NODELETE the code
    // stays mapped after dlclose.
    plugin->mpLibrary = dlopen (sLoadPath.c_str(), RTLD_NOW | RTLD_LOCAL | (settings.bKeepLoaded ? RTLD_NODELETE : 0));
    if (plugin->mpLibrary == nullptr)
    {
        const char* sReason = dlerror();
        sError = sPrefix + "cannot load the library: " + (sReason != nullptr ? sReason : "unknown error");
        return nullptr;
    }

    void* pEntry = findEntryPoint (plugin->mpLibrary);
    if (pEntry == nullptr)
    {
        sError = sPrefix + "not a VST 2 plug-in (no VSTPluginMain or main entry point)";
        return nullptr;
    }

    AEffect* pEffect = nullptr;
    {
        std::lock_guard<std::mutex> loadLock (gLoadMutex);
        {
            std::lock_guard<std::mutex> lock (gRegistryMutex);
            // A default-constructed id stands for no thread, so this holds only for the first load
            // that gets here.
            if (gMainThread == std::thread::id())
                gMainThread = std::this_thread::get_id();
            // Must be set before the entry point runs, because the plug-in calls back before its
            // effect pointer is known to the host.
            gLoadingContext = plugin->mContext;
            gOrphanContext = std::make_shared<HostContext> (settings);
        }
        // Called without gRegistryMutex, which hostCallback locks through findContext; holding it
        // here would deadlock on the first callback.
        pEffect = reinterpret_cast<EntryPoint> (pEntry) (hostCallback);
        std::lock_guard<std::mutex> lock (gRegistryMutex);
        gLoadingContext.reset();
        // Registered under the same lock that clears the loading context, so no callback can fall
        // between the two. The magic is checked first, and anything else is left out of the
        // registry.
        if (pEffect != nullptr && pEffect->magic == kEffectMagic)
            gContexts[pEffect] = plugin->mContext;
    }

    if (pEffect == nullptr)
    {
        sError =
            sPrefix + "the plug-in returned no effect (host version " + std::to_string (settings.iHostVersion) + "?)";
        return nullptr;
    }
    if (pEffect->magic != kEffectMagic)
    {
        char sMagic[16];
        std::snprintf (sMagic, sizeof sMagic, "0x%08x", static_cast<unsigned> (pEffect->magic));
        sError = sPrefix + "the entry point returned something that is not a VST 2 effect (magic " + sMagic +
                 ", expected 'VstP')";
        return nullptr;
    }
    // From here on the destructor removes the registry entry. On the earlier returns the pointer
    // stays null and there is none to remove.
    plugin->mpEffect = pEffect;
    if (pEffect->dispatcher == nullptr)
    {
        sError = sPrefix + "the effect has no dispatcher";
        return nullptr;
    }
    // Set only once a dispatcher is known to exist, because close calls through it. The failure
    // just below therefore still sends effClose.
    plugin->mbNeedsClose = true;
    // Limits of 64 channels each way and 1000000 parameters, inclusive, catch a damaged or misread
    // structure before its counts are used as loop bounds.
    if (pEffect->numInputs < 0 || pEffect->numInputs > 64 || pEffect->numOutputs < 0 || pEffect->numOutputs > 64 ||
        pEffect->numParams < 0 || pEffect->numParams > 1000000)
    {
        sError = sPrefix + "the effect has implausible channel or parameter counts";
        return nullptr;
    }
    return plugin;
}

// The order matters: effClose runs code in the library, so the library goes last. After close the
// effect is gone and mpEffect serves only as the key to erase, never to be dereferenced.
HostedPlugin::~HostedPlugin()
{
    if (mbNeedsClose)
        close();
    if (mpEffect != nullptr)
    {
        std::lock_guard<std::mutex> lock (gRegistryMutex);
        gContexts.erase (mpEffect);
    }
    if (mpLibrary != nullptr)
        dlclose (mpLibrary);
}

VstIntPtr HostedPlugin::dispatch (int iOpcode, int iIndex, VstIntPtr value, void* pPtr, float fOpt)
{
    return mpEffect->dispatcher (mpEffect, iOpcode, iIndex, value, pPtr, fOpt);
}

// Call once, before resume. A false bAnnounceBlockSize leaves the plug-in untold, though it can
// still learn the size by asking through audioMasterGetBlockSize.
void HostedPlugin::open (double dSampleRate, int iBlockSize, bool bAnnounceBlockSize)
{
    // Stored before effOpen, so that a plug-in asking for the rate or block size while it opens
    // gets the new values.
    mContext->mdSampleRate.store (dSampleRate);
    mContext->miBlockSize.store (iBlockSize);
    dispatch (effOpen);
    mbOpen = true;
    dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (dSampleRate));
    if (bAnnounceBlockSize)
        dispatch (effSetBlockSize, 0, iBlockSize);
    dispatch (effSetProcessPrecision, 0, kVstProcessPrecision32);
}

void HostedPlugin::resume()
{
    if (mbResumed)
        return;
    // Every resume restarts the transport at zero, and does so before the plug-in is switched on
    // and can ask for the time.
    mContext->mdSamplePosition.store (0.0);
    dispatch (effMainsChanged, 0, 1);
    dispatch (effStartProcess);
    mbResumed = true;
}

void HostedPlugin::suspend()
{
    if (!mbResumed)
        return;
    // The reverse of resume: processing stops before the mains are switched off.
    dispatch (effStopProcess);
    dispatch (effMainsChanged, 0, 0);
    mbResumed = false;
}

// Suspends first if needed. Afterwards the effect must not be used again; clearing mbNeedsClose
// keeps a second call or the destructor from sending effClose twice.
void HostedPlugin::close()
{
    if (!mbNeedsClose)
        return;
    suspend();
    // effClose also frees an effect that was never opened.
    dispatch (effClose);
    mbNeedsClose = false;
    mbOpen = false;
}

double HostedPlugin::getSampleRate() const
{
    return mContext->mdSampleRate.load();
}

int HostedPlugin::getBlockSize() const
{
    return mContext->miBlockSize.load();
}

// Marks the calling thread, so it has to run on the audio thread itself. The mark applies to all
// instances and is not taken back.
void HostedPlugin::markAudioThread()
{
    tbAudioThread = true;
}

void HostedPlugin::processBlock (float** ppInputs, float** ppOutputs, int iFrames)
{
    // The older process adds to the outputs instead of overwriting them, so they must start at
    // zero. This also yields silence when the effect offers neither function. Null channel
    // pointers are skipped.
    for (int c = 0; iFrames > 0 && ppOutputs != nullptr && c < mpEffect->numOutputs; ++c)
        if (ppOutputs[c] != nullptr)
            std::memset (ppOutputs[c], 0, sizeof (float) * static_cast<std::size_t> (iFrames));
    if (mpEffect->processReplacing != nullptr)
        mpEffect->processReplacing (mpEffect, ppInputs, ppOutputs, iFrames);
    else if (mpEffect->process != nullptr)
        mpEffect->process (mpEffect, ppInputs, ppOutputs, iFrames);
    // Advanced after the call, so during a block the plug-in sees the position of its first
    // sample. With blocks of 512 the third block sees 1024. Load and store are two steps, so only
    // one thread may process at a time.
    if (iFrames > 0)
        mContext->mdSamplePosition.store (mContext->mdSamplePosition.load() + iFrames);
}

namespace
{
    // Strips spaces and tabs at both ends, as some plug-ins pad their names: "  Gain " becomes
    // "Gain", and a text of blanks alone becomes empty.
    std::string trimmed (const char* sText)
    {
        std::string s (sText);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.pop_back();
        std::size_t uStart = s.find_first_not_of (" \t");
        return uStart == std::string::npos ? std::string() : s.substr (uStart);
    }
} // namespace

// The interface's nominal string sizes are small and many plug-ins write past
// them, so every query gets a generous zeroed buffer.
std::string HostedPlugin::getEffectName()
{
    char s[kStringBufferSize] = {};
    dispatch (effGetEffectName, 0, 0, s);
    // The plug-in may have filled the buffer to its last byte, so the end is set again before the
    // text is read as a C string.
    s[kStringBufferSize - 1] = '\0';
    return trimmed (s);
}

std::string HostedPlugin::getVendor()
{
    char s[kStringBufferSize] = {};
    dispatch (effGetVendorString, 0, 0, s);
    s[kStringBufferSize - 1] = '\0';
    return trimmed (s);
}

std::string HostedPlugin::getProduct()
{
    char s[kStringBufferSize] = {};
    dispatch (effGetProductString, 0, 0, s);
    s[kStringBufferSize - 1] = '\0';
    return trimmed (s);
}

int HostedPlugin::getVendorVersion()
{
    return static_cast<int> (dispatch (effGetVendorVersion));
}

std::string HostedPlugin::getParameterName (int iIndex)
{
    char s[kStringBufferSize] = {};
    dispatch (effGetParamName, iIndex, 0, s);
    s[kStringBufferSize - 1] = '\0';
    return trimmed (s);
}

// Joins value and unit, which come from two separate queries: "-6.0" and "dB" give "-6.0 dB". If
// one of them is empty the other stands alone, without a space.
std::string HostedPlugin::getParameterText (int iIndex)
{
    char sDisplay[kStringBufferSize] = {};
    char sLabel[kStringBufferSize] = {};
    dispatch (effGetParamDisplay, iIndex, 0, sDisplay);
    dispatch (effGetParamLabel, iIndex, 0, sLabel);
    sDisplay[kStringBufferSize - 1] = '\0';
    sLabel[kStringBufferSize - 1] = '\0';
    std::string sText = trimmed (sDisplay);
    std::string sUnit = trimmed (sLabel);
    if (!sUnit.empty())
        sText += (sText.empty() ? "" : " ") + sUnit;
    return sText;
}

float HostedPlugin::getParameter (int iIndex)
{
    // An effect without this function reads as 0 for every index. The index is passed on
    // unchecked, so the caller keeps it within numParams.
    return mpEffect->getParameter != nullptr ? mpEffect->getParameter (mpEffect, iIndex) : 0.0f;
}

void HostedPlugin::setParameter (int iIndex, float fValue)
{
    if (mpEffect->setParameter != nullptr)
        mpEffect->setParameter (mpEffect, iIndex, fValue);
}

// The plug-in sets pData to memory of its own and returns the size in bytes. The bytes are copied
// at once, since that memory is not the host's to keep or free.
bool HostedPlugin::getChunk (std::vector<char>& data, std::string& sError)
{
    void* pData = nullptr;
    VstIntPtr size = dispatch (effGetChunk, 0, 0, &pData);
    if (size <= 0 || pData == nullptr)
    {
        // A missing flag does not stop the query; it is only mentioned as a likely reason once no
        // data has come back.
        sError = "vsthost: " + msPath + ": the plug-in gave no state chunk" +
                 ((mpEffect->flags & effFlagsProgramChunks) == 0 ? " (it does not set effFlagsProgramChunks)" : "");
        return false;
    }
    const char* pBytes = static_cast<const char*> (pData);
    data.assign (pBytes, pBytes + size);
    return true;
}

bool HostedPlugin::setChunk (const std::vector<char>& data, std::string& sError)
{
    // Here the flag is a condition, unlike in getChunk.
    if ((mpEffect->flags & effFlagsProgramChunks) == 0)
    {
        sError = "vsthost: " + msPath + ": the plug-in takes no state chunk (it does not set effFlagsProgramChunks)";
        return false;
    }
    // The plug-in may keep the pointer only for the length of the call; hand it
    // a copy it may read freely.
    std::vector<char> copy (data);
    dispatch (effSetChunk, 0, static_cast<VstIntPtr> (copy.size()), copy.data());
    // True means that the chunk was handed over; the plug-in's own answer is not evaluated.
    return true;
}

std::vector<CallbackRecord> HostedPlugin::getCallbackLog() const
{
    return mContext->copyLog();
}

int HostedPlugin::getIoChangedCount() const
{
    return mContext->miIoChangedCount.load();
}

int HostedPlugin::getIoChangedDelay() const
{
    return mContext->miIoChangedDelay.load();
}

// Reports a request once: exchange reads and clears the flag in one step, so two callers cannot
// both take it. Without a request the arguments are left untouched. Several requests between two
// calls yield the latest size.
bool HostedPlugin::takeRequestedEditorSize (int& iWidth, int& iHeight)
{
    if (!mContext->mbSizeRequested.exchange (false))
        return false;
    iWidth = mContext->miRequestedWidth.load();
    iHeight = mContext->miRequestedHeight.load();
    return true;
}

// Used for the trace output. An opcode not listed here is shown by number, so 1234 becomes
// "opcode1234".
std::string HostedPlugin::opcodeName (int iOpcode)
{
    switch (iOpcode)
    {
        case audioMasterAutomate:
            return "audioMasterAutomate";
        case audioMasterVersion:
            return "audioMasterVersion";
        case audioMasterCurrentId:
            return "audioMasterCurrentId";
        case audioMasterWantMidi:
            return "audioMasterWantMidi";
        case audioMasterGetTime:
            return "audioMasterGetTime";
        case audioMasterProcessEvents:
            return "audioMasterProcessEvents";
        case audioMasterTempoAt:
            return "audioMasterTempoAt";
        case audioMasterIOChanged:
            return "audioMasterIOChanged";
        case audioMasterSizeWindow:
            return "audioMasterSizeWindow";
        case audioMasterGetSampleRate:
            return "audioMasterGetSampleRate";
        case audioMasterGetBlockSize:
            return "audioMasterGetBlockSize";
        case audioMasterGetCurrentProcessLevel:
            return "audioMasterGetCurrentProcessLevel";
        case audioMasterGetVendorString:
            return "audioMasterGetVendorString";
        case audioMasterGetProductString:
            return "audioMasterGetProductString";
        case audioMasterGetVendorVersion:
            return "audioMasterGetVendorVersion";
        case audioMasterVendorSpecific:
            return "audioMasterVendorSpecific";
        case audioMasterCanDo:
            return "audioMasterCanDo";
        case audioMasterUpdateDisplay:
            return "audioMasterUpdateDisplay";
        case audioMasterBeginEdit:
            return "audioMasterBeginEdit";
        case audioMasterEndEdit:
            return "audioMasterEndEdit";
        default:
            return "opcode" + std::to_string (iOpcode);
    }
}
} // namespace vsthost
