// The host parameters: names, values, display texts and defaults, and how a
// host value reaches the channels' objects.
#include "core/VandrelProcess.h"

#include "core/Logging.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbRooms.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "dsp/VandrelSimulationHP.h"

#include <algorithm>
#include <cmath>

namespace
{
// Host values are stored between 0 and 1: a value beyond is held at the
// nearer end, and a value that is not a number is refused (false).
bool sanitiseHostValue (float& value)
{
    // The test for NaN must come first: every comparison with NaN is false, so jlimit would hand
    // it back unchanged. Infinities pass this test and are then held at 0 or 1.
    if (std::isnan (value))
        return false;
    value = juce::jlimit (0.0f, 1.0f, value);
    return true;
}
} // namespace

//==============================================================================
float VandrelProcess::defaultHostValue (int p)
{
    // A channel parameter's descriptor is shared by all channels, so the pan is the one default
    // that needs the channel number too.
    const int d = descriptorOfHostIndex (p);
    // Odd channels start hard right, so a new pair is spread left and right.
    if (d == kDescChannelPan)
        return channelOfHostIndex (p) % 2 == 0 ? 0.0f : 1.0f;
    return gParameterDescriptors[d].normalisedDefault;
}

// Channel parameters get their channel number as a suffix, counted from 0, so that names repeated
// in each channel's block stay distinct. Global names stay bare, and an index out of range gives
// an empty name.
const juce::String VandrelProcess::getParameterName (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return {};
    const juce::String name (gParameterDescriptors[descriptorOfHostIndex (p)].name);
    return p < kNumGlobalParams ? name : name + " " + juce::String (channelOfHostIndex (p));
}

float VandrelProcess::getParameter (int p)
{
    if (p < 0 || p >= kNumHostParams)
    {
        queueParameterTrace ({ParameterTrace::kGetOutOfRange, p, 0.0f});
        return 0.0f;
    }
    return mfVandrelParam[p];
}

float VandrelProcess::getParameterDefaultValue (int p)
{
    return p < 0 || p >= kNumHostParams ? 0.0f : defaultHostValue (p);
}

// Builds the text from the stored host value, not from the audio value, so in Arcade mode a
// simulation parameter shows what the host holds and not what the Arcade control made of it.
const juce::String VandrelProcess::getParameterText (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return {};

    const int d = descriptorOfHostIndex (p);
    const int c = channelOfHostIndex (p);
    const auto& descriptor = gParameterDescriptors[d];
    const float stored = mfVandrelParam[p];
    // The cases below turn x into array and table indexes, so it is forced into 0..1 here, with
    // NaN read as 0.
    const float x = juce::jlimit (0.0f, 1.0f, std::isnan (stored) ? 0.0f : stored);
    const juce::String unit (descriptor.unit);
    auto onOff = [x] { return juce::String (x > 0.5f ? "On" : "Off"); };
    auto percent = [x] { return juce::String (roundHalfEven (100.0 * x)) + " %"; };

    switch (d)
    {
        case kDescInputLevel:
        case kDescOutputLevel:
        {
            // The text comes from the decibels that applyParameterValue worked out, not from x,
            // and is rounded to a multiple of the descriptor's step: with a step of 0.5, 3.3 dB
            // would read 3.5 dB.
            const double db = d == kDescInputLevel ? mfInputLevelDb : mfOutputLevelDb;
            return juce::String (roundHalfEven (db / descriptor.step) * descriptor.step, 1) + " dB";
        }
        case kDescArcadeMode:
            // The value 0.5 itself reads as Simu, because only what lies above the middle counts
            // as Arcade.
            return x > 0.5f ? "Arcade" : "Simu";
        case kDescPowerAmpOnOff:
        case kDescMikingOnOff:
        case kDescEqOnOff:
        case kDescExciterOnOff:
        case kDescCompOnOff:
        case kDescReverbOnOff:
        case kDescEqBandOn0:
        case kDescEqBandOn0 + 1:
        case kDescEqBandOn0 + 2:
        case kDescEqBandOn0 + 3:
        case kDescEqBandOn0 + 4:
        case kDescEqBandOn0 + 5:
        case kDescChannelOnOff:
        case kDescChannelMute:
        case kDescChannelSolo:
            return onOff();
        case kDescPowerAmpModel:
            // Eight equal slices: 0.625 gives model 5. The upper bound matters for x = 1 alone,
            // where 8 * x is 8, one past the last model.
            return gTubeModels[juce::jmin (7, (int)(8.0f * x))].name;
        case kDescPowerAmpVolume:
        case kDescEqGain0 + 1:
        case kDescEqGain0 + 2:
        case kDescEqGain0 + 3:
        case kDescEqGain0 + 4:
        case kDescEqGain0 + 5:
        case kDescCompThreshold:
        case kDescCompMakeUp:
            // A straight line from the descriptor's minimum at 0 to its maximum at 1, shown as a
            // whole number.
            return juce::String (roundHalfEven (descriptor.minimum + x * (descriptor.maximum - descriptor.minimum))) +
                   " " + unit;
        case kDescPowerAmpCharacter:
            return x > 0.5f ? "Pentode" : "Triode";
        case kDescMikingCabinet:
            return getCabinetNameForIndex (c, cabinetIndexFromValue (x));
        case kDescMikingMicrophone:
        {
            // The lock is held until the returned string has been built from the slot, so the name
            // cannot be replaced while it is being read.
            const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
            return mMicSlots[c][juce::jmin (7, (int)(8.0f * x))].name;
        }
        case kDescMikingFrontBack:
            return x > 0.5f ? "Back" : "Front";
        case kDescEqMode:
        {
            // Thirds of the range: 0 gives Guitar, 0.5 gives 1 and so Bass. At x = 1 the floor is
            // 3, which falls into Parametric with 2.
            const int mode = (int)std::floor (3.0f * x);
            return mode == 0 ? "Guitar" : (mode == 1 ? "Bass" : "Parametric");
        }
        case kDescCompRatio:
        case kDescCompAttack:
        case kDescCompRelease:
        case kDescEqFreq0:
        case kDescChannelVolume:
        {
            // These parameters are not linear: the value picks one of the steps of a table, 127 *
            // x rounded, and the table holds the number to show. An x of 0.5 gives 63.5 before
            // rounding. The inverse, a step divided by 127, is what the write-back methods and
            // applyArcadeLevel store.
            const double* table = getParameterStepTable (d);
            const int step = juce::jlimit (0, kNumSteps - 1, roundHalfEven (127.0 * x));
            return juce::String (table[step], 1) + " " + unit;
        }
        case kDescReverbRoom:
            // At x = 1 the rounding gives 9, which is held at 8, the last name.
            return gReverbRoomNames[juce::jmin (8, roundHalfEven (9.0 * x))];
        case kDescChannelPan:
        {
            // The pan runs from -63 to 63: x = 1 shows 63 R, and the centre, 0.5, shows 0 L
            // because only values above zero are marked R.
            const double g = 126.0 * x - 63.0;
            return juce::String (roundHalfEven (g)) + (g > 0.0 ? " R" : " L");
        }
        default:
            return percent();
    }
}

// Host indexes hold the global parameters first, then one block of kParamsPerChannel for each
// channel. Channel 0 therefore uses the descriptor number itself, and each later channel is
// shifted by whole blocks. The range check is left to setParameter, which also runs the links.
void VandrelProcess::setChannelParameter (int channel, int d, float value)
{
    setParameter (d + kParamsPerChannel * channel, value);
}

float VandrelProcess::getChannelParameter (int channel, int d)
{
    return getParameter (d + kParamsPerChannel * channel);
}

// Tells whether a descriptor counts in the current mode. setChannelAudioParameter uses this to
// decide if a new audio value is also written to the host value, so the settings of the mode not
// in use are kept.
bool VandrelProcess::isParameterActive (int d) const
{
    if (!juce::isPositiveAndBelow (d, kNumDescriptors))
        return false;
    switch (gParameterDescriptors[d].kind)
    {
        case kKindBothModes:
            return true;
        case kKindSimulationOnly:
            return !mbArcadeMode;
        case kKindArcadeOnly:
            return mbArcadeMode;
        default:
            return false;
    }
}

void VandrelProcess::setParameter (int p, float value)
{
    // Out-of-range indexes and values that are not numbers are ignored;
    // values outside 0..1 are held at its ends.
    if (p < 0 || p >= kNumHostParams || !sanitiseHostValue (value))
        return;

    // The value is applied to its own parameter first, since the links below read it back or
    // compare the others with it. They call applyParameterValue and not setParameter, otherwise
    // two linked channels would keep setting each other.
    applyParameterValue (p, value);

    // The other channel of a linked pair follows.
    const int d = descriptorOfHostIndex (p);
    // Channels 0 and 1 form pair 0, channels 2 and 3 pair 1. A global index gives a small negative
    // number here, which integer division turns into 0, so it looks like a member of pair 0 until
    // the test below sends it away.
    const int pair = (p - kNumGlobalParams) / (2 * kParamsPerChannel);
    if (mbPairLinked != nullptr && juce::isPositiveAndBelow (pair, kNumPairs) && mbPairLinked[(size_t)pair])
    {
        // From kDescChannelOnOff upwards the settings belong to one channel alone. This return
        // leaves the whole method, so with a linked pair such a change queues no trace either.
        if (p < kNumGlobalParams || d >= kDescChannelOnOff)
            return;
        // The even channel's partner lies one block higher, the odd channel's one block lower.
        const int partner = channelOfHostIndex (p) % 2 != 0 ? p - kParamsPerChannel : p + kParamsPerChannel;
        // A cabinet is applied even if the partner already holds the same value, because applying
        // it also makes the cabinet choice for that channel.
        if (getParameter (partner) != value || d == kDescMikingCabinet)
            applyParameterValue (partner, value);
    }

    // Linked power amplifiers share their settings.
    if (mbPowerAmpLinked && kPowerAmpDescriptors.contains (d))
    {
        const int own = channelOfHostIndex (p);
        // Read back after it was applied, so the other channels receive what was really stored.
        // Only the channels in use are reached.
        const float shared = getParameter (p);
        for (int i = 0; i < juce::jmin (miNumChannels, kMaxChannels); ++i)
            if (i != own)
                applyParameterValue (d + kParamsPerChannel * i, shared);
    }

    if (p < kNumTracedParameters)
        queueParameterTrace ({ParameterTrace::kSet, p, value});
}

void VandrelProcess::queueParameterTrace (const ParameterTrace& trace)
{
    // Hosts call from any thread, their audio threads included: the record
    // is queued without a lock or an allocation and written on the message
    // thread, at once when this is it.
    if (giLogLevel.load (std::memory_order_relaxed) < 2)
        return;
    // Traces that could not be queued are only counted; writeQueuedParameterTraces reports their
    // number.
    mParameterTraces.push (trace);
    if (juce::MessageManager::existsAndIsCurrentThread())
        writeQueuedParameterTraces();
}

// Empties the queue into the log. It runs from queueParameterTrace on the message thread and once
// more in the destructor, after the trace timer has stopped and before the file logger is
// released, so the last traces still reach the file.
void VandrelProcess::writeQueuedParameterTraces()
{
    ParameterTrace trace;
    while (mParameterTraces.pop (trace))
    {
        if (trace.kind == ParameterTrace::kSet)
            writeLog (gsLogText, 2, "    ~setParameter %i %s", trace.index, juce::String (trace.value).toRawUTF8());
        else
            writeLog (gsLogText, 2, "getParameter out of range");
    }
    if (const auto dropped = mParameterTraces.takeDroppedCount())
        writeLog (gsLogText, 2, "%u parameter traces were dropped (too many at once)", (unsigned)dropped);
}

// The way for the plugin's own code to change a value: JUCE's call runs setParameter and then
// informs the listeners, the host among them, which a plain setParameter does not do. JUCE marks
// the call as deprecated, hence the silenced warning.
void VandrelProcess::setParameterThroughHost (int p, float value)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    setParameterNotifyingHost (p, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// Applies one value to one parameter, without links or trace. setParameter comes through here, but
// so do the linked channels, the write-back methods and the Arcade make-up, so the index and value
// are checked again.
void VandrelProcess::applyParameterValue (int p, float value)
{
    if (p < 0 || p >= kNumHostParams || !sanitiseHostValue (value))
        return;

    if (p < kNumGlobalParams)
    {
        // An unchanged global value ends here. Channel values have no such shortcut further down,
        // because writeBackEqualizerBands applies stored values again on purpose.
        if (mfVandrelParam[p] == value)
            return;
        mfVandrelParam[p] = value;
        if (p == kDescInputLevel)
        {
            // The range is -12 to +12 dB: 0.5 gives 0 dB and a gain of 1, while 1 gives 12 dB and
            // a gain of about 3.98. Only the target is set here.
            mfInputLevelDb = -12.0f + 24.0f * value;
            mfInputGainTarget = (float)std::pow (10.0, mfInputLevelDb / 20.0);
        }
        else if (p == kDescOutputLevel)
        {
            mfOutputLevelDb = -12.0f + 24.0f * value;
            mfOutputGainTarget = (float)std::pow (10.0, mfOutputLevelDb / 20.0);
        }
        else
        {
            // Changing the mode only switches the flag: no channel value is sent again from here.
            mbArcadeMode = roundHalfEven (value) != 0;
        }
        return;
    }

    // Stored before anything is passed on, because the Arcade helpers read their controls back
    // through getParameter and must find the new value.
    mfVandrelParam[p] = value;
    const int c = channelOfHostIndex (p);
    const int d = descriptorOfHostIndex (p);
    // A channel not in use keeps the host value but gets no audio value from here.
    if (c >= miNumChannels)
        return;

    switch (gParameterDescriptors[d].kind)
    {
        case kKindBothModes:
            setChannelAudioParameter (c, d, value);
            break;
        case kKindSimulationOnly:
            // In Arcade mode a simulation value is stored for the host and goes no further, since
            // the Arcade controls drive those audio values then.
            if (!mbArcadeMode)
                setChannelAudioParameter (c, d, value);
            break;
        case kKindArcadeOnly:
            if (mbArcadeMode)
                applyArcadeControl (c, d, value);
            break;
        default:
            break;
    }
}

// The Arcade controls act only by being mapped onto the simulation
// parameters of their channel.
void VandrelProcess::applyArcadeControl (int c, int d, float x)
{
    // Each target is set directly on the channel's audio value, so the mapping neither follows
    // links nor queues traces.
    auto set = [this, c] (int target, float value) { setChannelAudioParameter (c, target, value); };
    switch (d)
    {
        case kDescArcadeInstrument:
            applyArcadeInstrument (c, roundHalfEven (x) == 0);
            break;
        case kDescArcadePowerAmp:
            // Only exactly 0 switches the amplifier off; any other position switches it on and is
            // also its volume. The level follows, because its compensation depends on this
            // control.
            set (kDescPowerAmpOnOff, x != 0.0f ? 1.0f : 0.0f);
            set (kDescPowerAmpVolume, x);
            applyArcadeLevel (c);
            break;
        case kDescArcadeDistance:
            set (kDescMikingDistance, x);
            set (kDescReverbOnOff, 1.0f);
            set (kDescReverbDryWet, x); // the room grows with the distance
            break;
        case kDescArcadeTone:
            // The control runs against its target: tone 1 puts the centre at 0.
            set (kDescMikingCenter, 1.0f - x);
            break;
        case kDescArcadeContour:
            // The same gain goes to both bands, so 0.5 puts each in the middle of its range, and
            // the fader is then corrected for the change in loudness.
            set (kDescEqGain0 + 1, x);
            set (kDescEqGain0 + 5, x);
            applyArcadeLevel (c);
            break;
        case kDescArcadeHarmonics:
            set (kDescExciterOnOff, 1.0f);
            set (kDescExciterHighGain, x);
            // The low gain follows at about two thirds of the high one: x = 0.6 gives 0.6 and
            // 0.402.
            set (kDescExciterLowGain, 0.67f * x);
            // The overload depends on both harmonics and destroy, so either control has it worked
            // out again from the two stored values.
            applyArcadeOverload (c);
            break;
        case kDescArcadeDestroy:
            applyArcadeOverload (c);
            break;
        case kDescArcadeCompression:
            applyArcadeCompressor (c, x);
            applyArcadeMakeUp (c, x);
            break;
        case kDescArcadeLevel:
            applyArcadeLevel (c);
            break;
        default:
            break;
    }
}

void VandrelProcess::applyArcadeInstrument (int c, bool guitar)
{
    // Guitar: tube model 5 and the guitar equaliser; bass: model 4 and the bass one.
    setChannelAudioParameter (c, kDescPowerAmpModel, guitar ? 0.625f : 0.5f);
    // A value of 0.5 lies in the middle third of the mode's range. Setting the mode also makes the
    // equaliser's bands be written back.
    setChannelAudioParameter (c, kDescEqMode, guitar ? 0.0f : 0.5f);
}

void VandrelProcess::applyArcadeCompressor (int c, float x)
{
    setChannelAudioParameter (c, kDescCompOnOff, x != 0.0f ? 1.0f : 0.0f);
    // More compression means a lower threshold: the value falls from 42/63 at x = 0 to 7/63 at x =
    // 1.
    setChannelAudioParameter (c, kDescCompThreshold, (42.0f - 35.0f * x) / 63.0f);
    // In steps of the 127 scale the ratio climbs from 10 to 127, while the attack below goes down
    // from 57 to 37.
    setChannelAudioParameter (c, kDescCompRatio, (117.0f * x + 10.0f) / 127.0f);
    setChannelAudioParameter (c, kDescCompAttack, ((1.0f - x) * 20.0f + 37.0f) / 127.0f);
}

void VandrelProcess::applyArcadeOverload (int c)
{
    const double h = getParameter (hostIndexOf (c, kDescArcadeHarmonics));
    const bool destroy = roundHalfEven (getParameter (hostIndexOf (c, kDescArcadeDestroy))) == 1;
    // Without destroy, harmonics cover only 0 to about 0.197; with it they cover the rest, from
    // 0.197 to 1, so the two ranges meet without overlapping. For harmonics of 0.5 the overload is
    // about 0.098 or 0.598.
    const double overload = destroy ? h * 0.8031496062992126 + 0.1968503937007874 : h * 0.1968503937007874;
    setChannelAudioParameter (c, kDescMikingOverload, (float)overload);
}

void VandrelProcess::applyArcadeMakeUp (int c, float x)
{
    // The make-up follows on the first two channels only.
    if (!juce::isPositiveAndBelow (c, 2))
        return;
    if (mbLoadingState)
    {
        // While a state loads, the control's jump is only noted as the new reference, so the
        // make-up gain is not moved by it.
        mfPrevArcadeCompression[c] = x;
        return;
    }
    // Under two steps of the 0 to 35 control the make-up stays, and the
    // next move is measured from the same place.
    const float delta = x - mfPrevArcadeCompression[c];
    if (35.0f * std::abs (delta) < 2.0f)
        return;
    // The make-up moves by a share of the change and not to a fixed place, so a setting made by
    // hand survives as an offset. Going from 0.4 to 0.5 is 3.5 steps of 35, enough to pass the
    // test, and adds 0.067. The result stays within 0 and 36/63.
    const float makeUp = juce::jlimit (0.0f, 36.0f / 63.0f, 0.67f * delta + mfAudioParam[c][kDescCompMakeUp]);
    applyParameterValue (hostIndexOf (c, kDescCompMakeUp), makeUp);
    mfPrevArcadeCompression[c] = x;
}

double VandrelProcess::arcadeLevelCompensationDb (int c)
{
    const double p = getParameter (hostIndexOf (c, kDescArcadePowerAmp));
    const double t = getParameter (hostIndexOf (c, kDescArcadeContour));
    // This is 6 dB times the amplifier, plus 6 dB times the contour's distance from its middle,
    // plus 2 dB once the amplifier is on. With both at 0.5 that makes 3 + 0 + 2 = 5 dB; with both
    // at 0 it is -3 dB, which raises the fader.
    return 0.2 * 30.0 * p + 0.15 * 40.0 * (t - 0.5) + (p != 0.0 ? 2.0 : 0.0);
}

void VandrelProcess::applyArcadeLevel (int c)
{
    // The louder the amplifier and the contour make the channel, the lower
    // its fader goes; through setParameter, as a host change would.
    const int levelStep =
        juce::jlimit (0, kNumSteps - 1, roundHalfEven (127.0 * getParameter (hostIndexOf (c, kDescArcadeLevel))));
    const double level = gStepTableLevelDb[levelStep];
    // The wanted decibels are turned back into a step of the volume table: a level of 0 dB with 5
    // dB of compensation looks for -5 dB. Dividing the step by 127 below makes it a host value.
    const int step = findParameterStep (kDescChannelVolume, level - arcadeLevelCompensationDb (c));
    setParameter (hostIndexOf (c, kDescChannelVolume), (float)step / 127.0f);
}

// Puts one value into a channel's audio parameters and tells the object concerned. Both host
// changes and the Arcade mapping end here. Global descriptors are refused, and any channel up to
// kMaxChannels is accepted, even one whose objects do not exist yet.
void VandrelProcess::setChannelAudioParameter (int channel, int d, float value)
{
    if (!juce::isPositiveAndBelow (channel, kMaxChannels) || d < kNumGlobalParams || d >= kNumDescriptors ||
        !sanitiseHostValue (value))
        return;

    // An inactive parameter reaches the audio value only.
    const auto c = (size_t)channel;
    const int p = hostIndexOf (channel, d);
    // Written before any object is told, because all of the parameterChanged calls below except
    // the exciter's carry the descriptor without the value.
    mfAudioParam[c][d] = value;
    if (isParameterActive (d) && mfVandrelParam[p] != value)
        mfVandrelParam[p] = value;

    // The channel's objects change between blocks, never during one.
    {
        // The lock must be re-entrant, as JUCE's CriticalSection is: the write-back methods called
        // below come back into this method on the same thread and take it again.
        const juce::ScopedLock lock (getCallbackLock());
        // Each pointer may be null when the channel's engines are not built, so each is tested
        // before use; the value itself is already stored.
        auto* powerAmp = mpPowerAmp[c].get();
        auto* engine = mpSimulation[c].get();
        auto* equalizer = mpEqualizer[c].get();
        auto* compressor = mpCompressor[c].get();
        auto* reverb = mpReverb[c].get();

        switch (d)
        {
            case kDescPowerAmpOnOff:
            case kDescPowerAmpModel:
            case kDescPowerAmpVolume:
            case kDescPowerAmpPresence:
            case kDescPowerAmpDepth:
            case kDescPowerAmpCharacter:
                if (d == kDescPowerAmpOnOff)
                    updateSpectraSourceChannels();
                if (powerAmp != nullptr)
                    powerAmp->parameterChanged (d);
                break;
            case kDescMikingOnOff:
                updateSpectraSourceChannels();
                if (engine != nullptr)
                    engine->parameterChanged (d);
                break;
            case kDescMikingCabinet:
                // Choosing copies the cabinet record and wakes the impulse
                // thread: a choice from another thread (a host automating from
                // its audio thread) is made by the message thread.
                if (isCabinetChoiceDeferredOnThisThread())
                    muDeferredCabinetChannels.fetch_or (1u << channel);
                else
                    applyCabinetValue (channel, value);
                break;
            case kDescMikingMicrophone:
            case kDescMikingDistance:
            case kDescMikingCenter:
            case kDescMikingFrontBack:
            case kDescMikingPhasmir:
            case kDescMikingOverload:
            case kDescMikingDryWet:
                if (engine != nullptr)
                    engine->parameterChanged (d);
                break;
            case kDescEqMode:
                if (equalizer != nullptr)
                {
                    // The equaliser must take the new mode first, since the write-back reads the
                    // band design from it. The nested calls concern other descriptors than the
                    // mode, so they do not lead back here.
                    equalizer->parameterChanged (d);
                    writeBackEqualizerBands (channel);
                }
                break;
            case kDescExciterOnOff:
            case kDescExciterHighGain:
            case kDescExciterLowGain:
                if (mpExciter[c] != nullptr)
                    mpExciter[c]->parameterChanged (d, value);
                break;
            case kDescCompOnOff:
            case kDescCompThreshold:
            case kDescCompRatio:
            case kDescCompAttack:
            case kDescCompRelease:
            case kDescCompMakeUp:
                if (compressor != nullptr)
                    compressor->parameterChanged (d);
                break;
            case kDescReverbOnOff:
            case kDescReverbDelay:
            case kDescReverbFeedback:
            case kDescReverbLowpass:
            case kDescReverbDryWet:
                if (reverb != nullptr)
                    reverb->parameterChanged (d);
                break;
            case kDescReverbRoom:
                if (reverb != nullptr)
                {
                    reverb->parameterChanged (d);
                    // The room number follows from the value as 9 * value rounded: 1/3 gives room
                    // 3. The reverb is told of the room before its three settings are written.
                    writeBackReverbRoom (channel, roundHalfEven (9.0 * value));
                }
                break;
            case kDescChannelOnOff:
                updateSpectraSourceChannels();
                break;
            default:
                // 18, 20 to 25 and 41 to 58: the equaliser; 59 to 67 and 69
                // to 72 are read by the block processing itself.
                if (equalizer != nullptr &&
                    (d == kDescEqOnOff || kEqGainDescriptors.contains (d) || kEqBandDescriptors.contains (d)))
                    equalizer->parameterChanged (d);
                break;
        }
    }

    // The browser's results lock is held by the filter thread for a whole
    // rescan, so the selection follows outside the callback lock.
    if (d == kDescMikingCabinet && !isCabinetChoiceDeferredOnThisThread())
        selectCabinetItemForValue (channel, value);

    // The miking values the engine took become the host values again.
    if ((d == kDescMikingOnOff || (d >= kDescMikingMicrophone && d <= kDescMikingDryWet)) &&
        (isParameterActive (d) || mbArcadeMode) && mfVandrelParam[p] != mfAudioParam[c][d])
        mfVandrelParam[p] = mfAudioParam[c][d];
}

// Copies the equaliser's current band design into the channel's host parameters after a mode
// change, so that the values match the new bands. Without an equaliser or a design nothing is
// changed.
void VandrelProcess::writeBackEqualizerBands (int channel)
{
    auto* equalizer = mpEqualizer[(size_t)channel].get();
    float frequency[6] = {}, q[6] = {};
    if (equalizer == nullptr || !equalizer->getBandDesign (frequency, q))
        return;

    auto apply = [this, channel] (int d, float value) { applyParameterValue (hostIndexOf (channel, d), value); };
    auto applyAgain = [this, channel] (int d)
    {
        const int p = hostIndexOf (channel, d);
        // Applies the value already stored, which changes no number but sends the setting through
        // the usual path again after the mode change.
        applyParameterValue (p, mfVandrelParam[p]);
    };
    for (int b = 0; b < kNumEqBands; ++b)
    {
        // The last band's table is searched in kilohertz, the others in hertz: 8000 Hz becomes 8
        // for the last band.
        const double hz = b == kNumEqBands - 1 ? frequency[b] / 1000.0 : (double)frequency[b];
        apply (kDescEqFreq0 + b, (float)findParameterStep (kDescEqFreq0 + b, hz) / 127.0f);
        applyAgain (kDescEqBandOn0 + b);
    }
    applyAgain (kDescEqLowType);
    // The four Q values sit at indexes 1 to 4 of the design. The steps are searched by 1/Q, so a Q
    // of 2 looks for 0.5; a Q of zero or less is passed over, which also avoids a division by
    // zero.
    for (int i = 0; i < 4; ++i)
        if (q[1 + i] > 0.0f)
            apply (kDescEqQ1 + i, (float)findParameterStep (kDescEqQ1 + i, 1.0 / q[1 + i]) / 127.0f);
    applyAgain (kDescEqHighType);
}

void VandrelProcess::writeBackReverbRoom (int channel, int room)
{
    auto* reverb = mpReverb[(size_t)channel].get();
    float values[3] = {};
    // Preset rooms hold their settings as percentages, so 40 becomes 0.4. Any other room number
    // asks the reverb for its custom room, and if there is none the three settings stay as they
    // are.
    if (juce::isPositiveAndBelow (room, kNumPresetReverbRooms))
    {
        const auto& record = gReverbRooms[room];
        values[0] = record.delay / 100.0f;
        values[1] = record.feedback / 100.0f;
        values[2] = record.lowpass / 100.0f;
    }
    else if (reverb == nullptr || !reverb->getCustomRoom (values))
    {
        return;
    }
    // The loop relies on the descriptors for delay, feedback and lowpass following one another in
    // the order of the values array.
    for (int i = 0; i < 3; ++i)
        applyParameterValue (hostIndexOf (channel, kDescReverbDelay + i), values[i]);
}

void VandrelProcess::setPreviewParam (int i, float value)
{
    if (i < 0 || i >= kNumPreviewParams || !sanitiseHostValue (value))
        return;

    // The preview shares the global levels; its Arcade value changes nothing.
    if (i < kNumGlobalParams)
    {
        // Only the stored number is written, so mbArcadeMode and with it the processing mode stay
        // as they were.
        if (i == kDescArcadeMode)
            mfVandrelParam[kDescArcadeMode] = value;
        else
            applyParameterValue (i, value);
        return;
    }

    {
        const juce::ScopedLock lock (getCallbackLock());
        // An unchanged value leaves the whole method, so it asks for no new impulse either.
        if (mfPreviewParam[i] == value)
            return;
        mfPreviewParam[i] = value;
        // Indexes up to 8 go to the preview's power amplifiers and the later ones to its
        // simulation. A cabinet value is only stored at this point.
        if (i <= 8)
        {
            for (auto& powerAmp : mpPreviewPowerAmp)
                if (powerAmp != nullptr)
                    powerAmp->parameterChanged (i);
        }
        else if (i != kDescMikingCabinet && mpPreviewSimulation != nullptr)
        {
            mpPreviewSimulation->parameterChanged (i);
        }
    }
    // The request takes the preview thread's lock, which a delivery holds:
    // asked after the callback lock is let go, so no block waits behind it.
    if (mpPreviewSimulation != nullptr && VandrelPreviewSimuHP::needsNewImpulse (i))
        mpPreviewSimulation->requestImpulse();
}

void VandrelProcess::logParameters()
{
    writeLogAlways (gsLogText, "**********************Params**********************");
    for (int p = 0; p < kNumHostParams; ++p)
    {
        const int c = channelOfHostIndex (p);
        // The channel blocks follow one another in rising order, so the first channel not in use
        // ends the list.
        if (c >= miNumChannels)
            break;
        const int d = descriptorOfHostIndex (p);
        // Host value first, audio value second. The two can differ, for example for simulation
        // settings while the Arcade controls drive the channel.
        writeLogAlways (gsLogText, "%i - %s : %f | %f", c, gParameterDescriptors[d].name, (double)mfVandrelParam[p],
                        (double)mfAudioParam[c][d]);
    }
    writeLogAlways (gsLogText, "**************************************************");
}
