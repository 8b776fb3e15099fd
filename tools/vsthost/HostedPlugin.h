// One VST 2 plug-in instance loaded by the test host, with the host side of the
// interface: the library, the effect, its lifecycle and the host callback.
//
// The callback may be called from any thread (a plug-in can run its own message
// thread), so everything it touches is atomic or guarded by a mutex, and every
// call is recorded in a log that the commands can print.
#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <memory>
#include <string>
#include <vector>

namespace vsthost
{
struct HostSettings
{
    int iHostVersion = 2400;      // the answer to audioMasterVersion
    bool bTraceCallbacks = false; // print every callback to stderr as it arrives
    bool bKeepLoaded = false;     // never unmap the library, so leak reports can name its code
};

enum class CallbackThread
{
    main,  // the thread that loaded the plug-in
    audio, // a thread that processes audio
    other  // any other thread, e.g. the plug-in's own message thread
};

struct CallbackRecord
{
    int iOpcode;
    int iIndex;
    VstIntPtr value;
    float fOpt;
    CallbackThread thread;
};

class HostContext;

class HostedPlugin
{
public:
    // Loads the library, finds its entry point (VSTPluginMain, else main) and
    // asks it for an effect. On failure returns null and a one-line reason.
    static std::unique_ptr<HostedPlugin> load (const std::string& sPath, const HostSettings& settings,
                                               std::string& sError);

    // Suspends and closes the effect if needed, then unloads the library.
    ~HostedPlugin();

    HostedPlugin (const HostedPlugin&) = delete;
    HostedPlugin& operator= (const HostedPlugin&) = delete;

    AEffect* getEffect() const { return mpEffect; }
    VstIntPtr dispatch (int iOpcode, int iIndex = 0, VstIntPtr value = 0, void* pPtr = nullptr, float fOpt = 0.0f);

    // effOpen, then effSetSampleRate, effSetBlockSize and effSetProcessPrecision.
    // Without bAnnounceBlockSize the plug-in is never told a block size (the
    // host still answers audioMasterGetBlockSize with iBlockSize).
    void open (double dSampleRate, int iBlockSize, bool bAnnounceBlockSize = true);
    // effMainsChanged 1 and effStartProcess; suspend undoes both in reverse.
    void resume();
    void suspend();
    // Suspends if needed, then effClose. The destructor does this as well.
    void close();
    bool isResumed() const { return mbResumed; }
    double getSampleRate() const;
    int getBlockSize() const;

    // Runs one block through processReplacing (or the accumulating process of
    // an old plug-in, with outputs cleared first) and advances the transport.
    // Null channel pointers are passed on as they are.
    void processBlock (float** ppInputs, float** ppOutputs, int iFrames);
    // Marks the calling thread as an audio thread for the rest of its life.
    static void markAudioThread();

    std::string getEffectName();
    std::string getVendor();
    std::string getProduct();
    int getVendorVersion();
    int getInitialDelay() const { return mpEffect->initialDelay; }

    std::string getParameterName (int iIndex);
    // effGetParamDisplay followed, when the plug-in gives one, by a blank and effGetParamLabel.
    std::string getParameterText (int iIndex);
    float getParameter (int iIndex);
    void setParameter (int iIndex, float fValue);

    // The whole-plug-in state chunk (isPreset 0).
    bool getChunk (std::vector<char>& data, std::string& sError);
    bool setChunk (const std::vector<char>& data, std::string& sError);

    std::vector<CallbackRecord> getCallbackLog() const;
    int getIoChangedCount() const;
    int getIoChangedDelay() const;
    // The last size the plug-in asked for with audioMasterSizeWindow, once.
    bool takeRequestedEditorSize (int& iWidth, int& iHeight);

    static std::string opcodeName (int iOpcode);

private:
    HostedPlugin() = default;

    std::string msPath;
    void* mpLibrary = nullptr;
    AEffect* mpEffect = nullptr;
    std::shared_ptr<HostContext> mContext;
    bool mbNeedsClose = false;
    bool mbOpen = false;
    bool mbResumed = false;
};
} // namespace vsthost
