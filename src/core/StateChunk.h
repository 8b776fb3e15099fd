// The host state chunk: the opaque block in which the host keeps the whole
// state of one processor inside its project, written by getStateInformation
// and read back by setStateInformation.
//
// The chunk is a little-endian binary part, whose layout grew over the
// plug-in's versions and is read by the version in its first word, followed by
// an XML trailer ("extraStateInfo") that carries the raw parameter arrays.
//
// Reading first parses the whole binary part into Contents, checking every
// field against the bytes that are there, and only then applies it through the
// processor's own operations (channel count, setParameter, cabinet restore), so
// that every side effect of a change happens again. A chunk that is cut short,
// carries an impossible version or count, or is otherwise malformed is logged
// and leaves the processor as it was. A trailer that does not parse is logged
// and ignored; the binary part stays applied.
#pragma once

#include "core/ParameterTables.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class VandrelProcess;

class StateChunk
{
public:
    // Versions at which the layout changed (packed major, minor, patch).
    static constexpr int kLastVersionWithoutChannelBlocks = 0x20016;
    static constexpr int kLastVersionWithoutPresetName = 0x30001;
    static constexpr int kFirstVersionWithNewMicrophones = 0x30200;
    static constexpr int kLastVersionWithoutFilters = 0x30210;
    static constexpr int kFirstVersionWithValueCounts = 0x30300;

    // Value counts implied by the layouts without header counts.
    static constexpr int kOldGlobalCount = 2;
    static constexpr int kOldChannelValueCount = 38;

    // A preset name longer than this ends the restore where it stands.
    static constexpr int kMaxPresetNameBytes = 100;

    // Limits that no chunk of this plug-in comes near; beyond them the chunk
    // is taken for corrupt.
    static constexpr int kMaxValueCount = 4096;
    static constexpr int kMaxStoredChannels = 1 << 20;
    static constexpr int kMaxTrailerBytes = 1 << 20;
    static constexpr int kMaxTrailerDepth = 32;

    // The binary part as read, field by field.
    struct Channel
    {
        std::vector<float> values; // the stored values of descriptors G to G + C - 1
        bool pairLinked = false;   // meaningful for even channels only
        juce::String cabinetPath;  // empty: the default cabinet
    };

    struct Contents
    {
        int version = 0;
        int storedChannelCount = 0; // as stored, may exceed 20
        int numGlobals = 0;         // G
        int numChannelValues = 0;   // C
        std::vector<float> globals;
        bool powerAmpLinked = false;

        bool hasChannelBlocks = false;
        std::vector<Channel> channels; // the first 20 blocks; later ones are read past

        bool hasGuiSize = false;
        int guiSize = 0;

        bool hasPresetName = false;
        bool presetNameTooLong = false; // the restore ends after the GUI size
        juce::String presetName;

        bool hasFilters = false;
        bool typeFilters[3] = {};
        bool locationFilters[2] = {};
        juce::String searchText;

        juce::MemoryBlock trailer; // whatever follows the binary part
    };

    // Parses a chunk; false with a reason when it is malformed.
    static bool parse (const void* data, size_t size, Contents& contents, juce::String& error);

    // The whole chunk of a processor, appended to destination.
    static void write (VandrelProcess& processor, juce::MemoryBlock& destination);
    // Restores a processor from a chunk (any thread the host uses for it).
    static void restore (VandrelProcess& processor, const void* data, int sizeInBytes);

    // The XML trailer: its text in UTF-8 and one zero byte.
    static juce::MemoryBlock writeTrailer (VandrelProcess& processor);
    static void readTrailer (VandrelProcess& processor, const juce::MemoryBlock& trailer);

    // Shows the notice of a chunk with more channels than an instance has.
    // Tests replace it; by default an asynchronous message box on the message thread.
    using MessageBoxHandler = std::function<void (const juce::String& title, const juce::String& text)>;
    static void setMessageBoxHandler (MessageBoxHandler handler);
};
