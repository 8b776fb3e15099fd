/*
 * Converts a plug-in instance's state to and from the binary chunk, in two stages on the way in.
 * parse turns the bytes into a Contents value without touching the processor, and applyContents
 * then carries it over in a fixed order: channel count, globals, channel values and cabinets,
 * links, window size, preset name, filters, trailer. write produces the same layout field by
 * field, so it and parse have to change together. The trailer is a zero-terminated XML text at the
 * end, which writeTrailer builds and readTrailer checks before use. Damaged values are limited or
 * left out and counted for the log.
 */
#include "core/StateChunk.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "core/StoredPaths.h"
#include "core/UserMessages.h"
#include "core/VandrelProcess.h"
#include "dsp/VandrelSimulationHP.h"
#include "presets/MainTreatment.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Number of leading host values in the trailer that readTrailer sets through setParameter; the
// values after them are written straight into mfVandrelParam.
constexpr int kNumTrailerGlobals = 3;

// The microphones of the old numbering, by their slot in the new one.
constexpr int kOldMicrophoneSlots[8] = {7, 0, 3, 4, 2, 6, 5, 1};

// Guards gMessageBoxHandler, which setMessageBoxHandler replaces and showMessageBox copies.
std::mutex gMessageBoxHandlerLock;
// While this is empty, messages go to showUserMessage.
StateChunk::MessageBoxHandler gMessageBoxHandler;

//==============================================================================
// Text bytes of a chunk: UTF-8 as written; anything else (an old chunk written
// in a Windows code page) is taken byte by byte so that nothing is lost.
juce::String decodeText (const juce::uint8* bytes, size_t length)
{
    // Both ways of decoding end at the first zero byte, so the result can be shorter than length.
    const auto* text = reinterpret_cast<const char*> (bytes);
    if (isWellFormedUtf8 (text, length))
        return juce::String::fromUTF8 (text, (int)length);

    // Each byte becomes the character with the same number, for example 0xE9 becomes U+00E9. Such
    // characters take at most two bytes in UTF-8, which is why length * 2 is enough to reserve.
    juce::String result;
    result.preallocateBytes (length * 2);
    for (size_t i = 0; i < length && bytes[i] != 0; ++i)
        result += juce::String::charToString ((juce::juce_wchar)bytes[i]);
    return result;
}

// Reads the binary part; every read checks that its bytes are there.
class ChunkReader
{
public:
    // The reader keeps only a pointer to the data, so the caller's bytes must outlive it.
    ChunkReader (const void* data, size_t size) : mpData (static_cast<const juce::uint8*> (data)), muSize (size) {}

    // Cannot wrap around: muPosition advances only after a check against this same value, so it
    // never passes muSize.
    size_t remaining() const { return muSize - muPosition; }
    const juce::uint8* current() const { return mpData + muPosition; }

    // On failure neither the value nor the position changes. readFloat relies on this too, since
    // it takes its four bytes through here.
    bool readInt (int& value)
    {
        if (remaining() < 4)
            return false;
        value = (int)juce::ByteOrder::littleEndianInt (current());
        muPosition += 4;
        return true;
    }

    bool readFloat (float& value)
    {
        int bits = 0;
        if (!readInt (bits))
            return false;
        // Copies the bit pattern, so NaN and infinity arrive as stored; toHostValue deals with
        // them later.
        std::memcpy (&value, &bits, sizeof value);
        return true;
    }

    // Any non-zero byte counts as true, although appendFlag writes only 0 and 1.
    bool readFlag (bool& value)
    {
        if (remaining() < 1)
            return false;
        value = mpData[muPosition++] != 0;
        return true;
    }

    // length is a number of bytes, not characters. The position moves by the full length even when
    // the decoded text ended early at a zero byte, which keeps the following fields in step.
    bool readText (int length, juce::String& text)
    {
        if (length < 0 || (size_t)length > remaining())
            return false;
        text = decodeText (current(), (size_t)length);
        muPosition += (size_t)length;
        return true;
    }

private:
    const juce::uint8* mpData;
    size_t muSize;
    size_t muPosition = 0;
};

void appendInt (juce::MemoryOutputStream& out, int value)
{
    out.writeInt (value); // little-endian
}

void appendFloat (juce::MemoryOutputStream& out, float value)
{
    out.writeFloat (value); // little-endian bit pattern
}

void appendFlag (juce::MemoryOutputStream& out, bool value)
{
    out.writeByte (value ? 1 : 0);
}

// The counterpart of readInt followed by readText: the length in UTF-8 bytes, then the bytes
// without a terminating zero. An empty text is just the length 0.
void appendText (juce::MemoryOutputStream& out, const juce::String& text)
{
    const auto bytes = text.toRawUTF8();
    const auto length = (int)std::strlen (bytes);
    out.writeInt (length);
    out.write (bytes, (size_t)length);
}

// The words of a memory-block text form, little-endian, as floats. Only the
// words the text really carries are returned: a declared size beyond what the
// text holds does not invent values, and a size that could not be a trailer's
// is refused before the framework's decoder allocates it.
std::vector<float> decodeWords (const juce::String& source, int maxWords, bool& wellFormed)
{
    // wellFormed tells a text that could not be decoded from one that merely holds few words: both
    // may return an empty vector, but only the first leaves the flag false.
    std::vector<float> words;
    wellFormed = false;

    const auto text = source.trim();
    // The text form is a decimal byte count, a dot, then the encoded characters. Without a dot the
    // index is -1 and is refused below; allowing at most nine digits keeps the count within an
    // int.
    const int dot = text.indexOfChar ('.');
    const auto digits = text.substring (0, juce::jmax (0, dot));
    if (dot <= 0 || dot > 9 || !digits.containsOnly ("0123456789"))
        return words;
    const int declaredBytes = digits.getIntValue();
    if (declaredBytes > StateChunk::kMaxTrailerBytes)
        return words;

    // Every character from '+' to 'z' fills six bits in the framework's
    // decoder (others are passed over), so these are the bytes it fills.
    juce::int64 carriedChars = 0;
    // The count of characters limits the result as well as the declared size. With "400." followed
    // by 16 characters, 16 * 6 / 8 gives 12 bytes, so three words are returned and not one
    // hundred.
    for (auto p = text.getCharPointer() + dot + 1; !p.isEmpty(); ++p)
        if (*p >= '+' && *p <= 'z')
            ++carriedChars;
    const auto carriedBytes = juce::jmin ((juce::int64)declaredBytes, carriedChars * 6 / 8);

    juce::MemoryBlock block;
    if (!block.fromBase64Encoding (text))
        return words;
    wellFormed = true;

    // Divides down to whole words, so a partial word at the end is dropped. As carriedBytes is
    // never above declaredBytes, the loop below stays inside the decoded block.
    const auto numWords = (size_t)juce::jmin ((juce::int64)maxWords, carriedBytes / 4);
    words.resize (numWords);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    for (size_t i = 0; i < numWords; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (bytes + 4 * i);
        std::memcpy (&words[i], &bits, sizeof (float));
    }
    return words;
}

juce::String encodeWords (const RelaxedFloat* values, int count)
{
    // Writes the little-endian words that decodeWords reads back; the framework's encoder puts the
    // byte count and the dot in front.
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        appendFloat (out, values[i]);
    return out.getMemoryBlock().toBase64Encoding();
}

// The deepest element nesting of an XML text, counted without parsing it, so
// that a trailer nested deep enough to exhaust the parser's stack is refused.
// Comments, processing instructions, declarations and quoted attribute values
// are passed over.
int xmlNestingDepth (const juce::String& text)
{
    // For "<a><b/></a>" the depth goes to 1 at a, stays there at b because it closes itself, and
    // returns to 0 at the closing tag, so the result is 1. An element that closes itself does not
    // count as a level.
    int depth = 0, deepest = 0;
    auto p = text.getCharPointer();
    // Moves p just behind the next occurrence of end. When there is none, p stops at the end of
    // the text, which also ends the main loop.
    auto skipPast = [&p] (const char* end)
    {
        const auto length = (int)std::strlen (end);
        while (!p.isEmpty() && juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (end), length) != 0)
            ++p;
        for (int i = 0; i < length && !p.isEmpty(); ++i)
            ++p;
    };

    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        // p already stands behind the '<', so the patterns compared here start with the '!'.
        if (*p == '!' || *p == '?')
        {
            if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("!--"), 3) == 0)
                skipPast ("-->");
            else if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
                skipPast ("]]>");
            else
                skipPast (">");
            continue;
        }
        const bool closing = *p == '/';
        // To the end of the tag, stepping over quoted values.
        juce::juce_wchar quote = 0, previous = 0;
        while (!p.isEmpty())
        {
            const auto c = *p;
            ++p;
            if (quote != 0)
            {
                // Inside quotes only the matching quote character matters, so a '>' or '/' in an
                // attribute value neither ends the tag nor makes it look self-closing.
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
            // Holds the last character outside quotes before the '>', which is '/' for an element
            // that closes itself.
            previous = c;
        }
        // Stopping at 0 keeps surplus closing tags from driving the depth negative and hiding
        // later nesting.
        if (closing)
            depth = juce::jmax (0, depth - 1);
        else if (previous != '/')
            deepest = juce::jmax (deepest, ++depth);
    }
    return deepest;
}

// A stored value as a host value: non-finite values are left out and others
// kept within 0..1, so that a damaged chunk cannot push a parameter out of range.
bool toHostValue (float stored, float& value, int& corrected)
{
    // Returns false with value untouched, so the caller skips the parameter and it keeps what it
    // had. A finite value outside the range is used at the nearer limit instead: 1.5 becomes 1.
    // Both cases add one to corrected.
    if (!std::isfinite (stored))
    {
        ++corrected;
        return false;
    }
    value = juce::jlimit (0.0f, 1.0f, stored);
    if (value != stored)
        ++corrected;
    return true;
}

void showMessageBox (const juce::String& title, const juce::String& text)
{
    // The handler is copied under the lock and called after its release, so a handler that itself
    // calls setMessageBoxHandler does not deadlock.
    StateChunk::MessageBoxHandler handler;
    {
        const std::lock_guard<std::mutex> lock (gMessageBoxHandlerLock);
        handler = gMessageBoxHandler;
    }
    if (handler)
    {
        handler (title, text);
        return;
    }
    showUserMessage (title, text);
}

// Audio impulse files (WAV, AIFF) are aligned when they are read; a changed
// alignment needs them read again.
void reloadAudioImpulses (VandrelProcess& processor)
{
    for (int c = 0; c < processor.miNumChannels; ++c)
    {
        // A channel without a simulation engine has no impulse to read again.
        auto* engine = processor.mpSimulation[(size_t)c].get();
        if (engine == nullptr)
            continue;
        const int type = engine->getCabinet().CabType;
        if (type == kCabTypeWav || type == kCabTypeAiff)
            engine->reloadImpulse();
    }
}

juce::String firstBuiltInCabinetName()
{
    // The name is copied while the list is locked, so the result stays valid after the list
    // changes. An empty list gives an empty name.
    const juce::ScopedLock lock (gCabinetListLock);
    return gCabinetList.isEmpty() ? juce::String() : gCabinetList.getReference (0).CabName;
}

//==============================================================================
void applyContents (VandrelProcess& processor, const StateChunk::Contents& contents)
{
    // Counts the corrections of the whole restore, so that one log line at the end reports them.
    int corrected = 0;
    // Has to be read before the globals are set, because setting them can change the mode; the
    // comparison further down decides whether the editor is rebuilt.
    const bool wasArcade = processor.mbArcadeMode;

    // A chunk from a version that allowed more channels: the extra ones are read
    // past and left out.
    const int stored = contents.storedChannelCount;
    if (stored > kMaxChannels)
    {
        const juce::String text = "Your project contains an instance of Orbalune that uses " + juce::String (stored) +
                                  " cabinets.\n Since version 4.3.6 the maximum number of cabinets per instance is "
                                  "limited to " +
                                  juce::String (kMaxChannels) +
                                  ".\n The extra cabinets will be ignored in order to load your DAW project.";
        writeLogAlways (gsLogText, "State chunk: %s", text.toRawUTF8());
        showMessageBox ("Unsupported number of cabinets", text);
    }

    // Channels come in pairs: an odd count takes the whole last pair.
    const int count = juce::jlimit (2, kMaxChannels, stored + (stored % 2));
    // 1 becomes 2 and 3 becomes 4, and anything above the limit ends at kMaxChannels. The count is
    // set first because the values and cabinets below are addressed by channel. With an odd count,
    // the added channel has no block in the chunk and gets no stored values.
    processor.setNumChannels (count, false);

    // Global values. A layout without the Arcade value predates Arcade mode:
    // it restores the full simulation.
    for (int i = 0; i < contents.numGlobals && i < kNumGlobalParams; ++i)
    {
        // The loop stops at the shorter of the two layouts, so a chunk with fewer globals leaves
        // the others as they are, apart from the Arcade value handled next.
        float value = 0.0f;
        if (toHostValue (contents.globals[(size_t)i], value, corrected))
            processor.setParameter (i, value);
    }
    if (contents.numGlobals <= kDescArcadeMode)
        processor.setParameter (kDescArcadeMode, 0.0f);

    // toHostValue has already limited the stored value to at most 1, so the exact comparison also
    // covers a stored value above 1.
    if (processor.mfVandrelParam[kDescArcadeMode] == 1.0f)
    {
        processor.setParameter (kDescArcadeMode, 1.0f);
        processor.convertChannelsForArcadeMode (true);
        processor.requestEditorRebuild();
        processor.saveConfig();
    }
    else if (wasArcade != processor.mbArcadeMode)
    {
        // The open editor shows the page of the other mode until it is rebuilt.
        processor.requestEditorRebuild();
    }

    // The links are set once every stored value is in place, so that each value
    // lands on its own channel instead of being spread over the linked ones.
    processor.mbPowerAmpLinked = false;
    // Rounds up, so three channels make two pairs. A chunk without channel blocks has no channels,
    // which gives (0 + 1) / 2 = 0 pairs and leaves the present pair links alone.
    const int restoredPairs = ((int)contents.channels.size() + 1) / 2;
    for (int k = 0; k < restoredPairs; ++k)
        processor.mbPairLinked[(size_t)k] = false;

    if (contents.hasChannelBlocks)
    {
        const bool oldMicrophones = contents.version < StateChunk::kFirstVersionWithNewMicrophones;
        for (size_t c = 0; c < contents.channels.size(); ++c)
        {
            const auto& channel = contents.channels[c];
            const int ci = (int)c;

            // Each stored value is descriptor j of this channel. Positions that
            // are no channel descriptor (position 2 of the layout with two
            // globals, positions past the last descriptor) are read past.
            for (size_t k = 0; k < channel.values.size(); ++k)
            {
                // The chunk's own number of globals is the offset here, not kNumGlobalParams,
                // because a channel's stored values continue the numbering where the stored
                // globals end.
                const int j = contents.numGlobals + (int)k;
                if (j < kNumGlobalParams || j >= kNumDescriptors || j == kDescMikingCabinet) // the cabinet step below
                    continue;
                float value = 0.0f;
                if (!toHostValue (channel.values[k], value, corrected))
                    continue;
                // The value is an eighth-step slot number. An old 0.25 gives slot 2, which the
                // table maps to 3, so 0.375 is set. An old 1.0 would give 8 and is limited to slot
                // 7, which maps to 1 and gives 0.125.
                if (j == kDescMikingMicrophone && oldMicrophones)
                    value = (float)kOldMicrophoneSlots[juce::jlimit (0, 7, (int)(value * 8.0f))] / 8.0f;
                processor.setParameter (hostIndexOf (ci, j), value);
            }

            // write stores an installed cabinet under a name ending in ".obl" and a user impulse
            // under its own path, so the extension tells the two apart. An empty path, as for a
            // channel without a selection, falls back to the first built-in cabinet.
            const auto& path = channel.cabinetPath;
            if (path.isEmpty())
                processor.restoreChannelCabinets (ci, firstBuiltInCabinetName(), true);
            else
                processor.restoreChannelCabinets (ci, path, storedpath::extensionOf (path) == ".obl");
        }

        processor.restartPreviewDownloads();
    }

    processor.mbPowerAmpLinked = contents.powerAmpLinked;
    // The flag sits with the first channel of each pair, as it does in the chunk. Index 2 * k
    // always exists, because restoredPairs is rounded up from the number of channels: with three
    // channels, the last pair reads index 2.
    for (int k = 0; k < restoredPairs; ++k)
        processor.mbPairLinked[(size_t)k] = contents.channels[(size_t)(2 * k)].pairLinked;
    {
        // The framework holds this lock while the audio callback runs, so the source channels do
        // not change in the middle of a block.
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.updateSpectraSourceChannels();
    }

    if (contents.hasGuiSize)
    {
        static constexpr float kRatios[3] = {0.5f, 0.75f, 1.0f};
        // Also refuses negative sizes, which would index before the start of kRatios.
        if (juce::isPositiveAndBelow (contents.guiSize, 3))
        {
            processor.miGuiSize = contents.guiSize;
            processor.mfGuiSizeRatio = kRatios[contents.guiSize];
        }
        else
        {
            writeLogAlways (gsLogText, "State chunk: GUI size %i is not one of 0, 1, 2 and is left out",
                            contents.guiSize);
        }
    }

    // An overlong preset name ends the restore: the filters and the trailer stay as they are,
    // while everything applied above is kept.
    bool trailerIsReached = true;
    if (contents.hasPresetName)
    {
        if (contents.presetNameTooLong)
        {
            writeLogAlways (gsLogText, "State chunk: the preset name is longer than %i bytes; the restore ends there",
                            StateChunk::kMaxPresetNameBytes);
            trailerIsReached = false;
        }
        else if (contents.presetName.isNotEmpty() && processor.mpMainTreatment != nullptr)
        {
            processor.mpMainTreatment->msPresetFile = contents.presetName;
        }
    }

    if (trailerIsReached)
    {
        if (contents.hasFilters)
        {
            auto& filter = processor.mFilterThread;
            for (int i = 0; i < 3; ++i)
                filter.setTypeFilter (i, contents.typeFilters[i]);
            for (int i = 0; i < 2; ++i)
                filter.setLocationFilter (i, contents.locationFilters[i]);
            filter.setSearchText (contents.searchText);
        }

        // Comes after the binary part on purpose: readTrailer relies on the channel count and the
        // globals being in place, and its values override the ones set above.
        if (contents.trailer.getSize() > 0)
            processor.readExtraStateInfo (contents.trailer);
    }

    // The browser shows the restored settings and selections.
    processor.mFilterThread.requestUpdate (true);

    if (corrected > 0)
        writeLogAlways (gsLogText, "State chunk: %i stored values were not finite or outside 0..1 and were corrected",
                        corrected);
}
} // namespace

//==============================================================================
bool StateChunk::parse (const void* data, size_t size, Contents& contents, juce::String& error)
{
    // Starting from a fresh value keeps nothing of an earlier parse. When false is returned,
    // contents may be partly filled and is not meant to be applied.
    contents = Contents();
    if (data == nullptr || size == 0)
    {
        error = "the chunk is empty";
        return false;
    }

    ChunkReader in (data, size);
    // Always returns false, so that each failed read can set the error and leave in one statement.
    auto truncated = [&error] (const char* where)
    {
        error = juce::String ("the chunk ends inside ") + where;
        return false;
    };

    if (!in.readInt (contents.version) || !in.readInt (contents.storedChannelCount))
        return truncated ("its header");
    // A packed version takes three bytes, so 4.4.4 is 0x040404 and nothing above 0xFFFFFF can be
    // one.
    if (contents.version <= 0 || contents.version > 0xFFFFFF)
    {
        error = "unknown version 0x" + juce::String::toHexString (contents.version);
        return false;
    }
    // Counts above kMaxChannels are accepted up to this limit, because applyContents reports them
    // and leaves the extra channels out.
    if (contents.storedChannelCount <= 0 || contents.storedChannelCount > kMaxStoredChannels)
    {
        error = "impossible channel count " + juce::String (contents.storedChannelCount);
        return false;
    }

    // Older chunks do not store their counts, so these stand for them. Newer ones overwrite both,
    // and the limit on each is checked before any vector is sized by it; a count of 0 passes.
    contents.numGlobals = kOldGlobalCount;
    contents.numChannelValues = kOldChannelValueCount;
    if (contents.version >= kFirstVersionWithValueCounts)
    {
        if (!in.readInt (contents.numGlobals) || !in.readInt (contents.numChannelValues))
            return truncated ("its header");
        if (!juce::isPositiveAndNotGreaterThan (contents.numGlobals, kMaxValueCount) ||
            !juce::isPositiveAndNotGreaterThan (contents.numChannelValues, kMaxValueCount))
        {
            error = "impossible value counts " + juce::String (contents.numGlobals) + " and " +
                    juce::String (contents.numChannelValues);
            return false;
        }
    }

    contents.globals.resize ((size_t)contents.numGlobals);
    for (auto& value : contents.globals)
        if (!in.readFloat (value))
            return truncated ("the global values");
    if (!in.readFlag (contents.powerAmpLinked))
        return truncated ("the power-amp link");

    // A complete chunk of that age ends here. hasChannelBlocks stays false, so applyContents
    // restores only the channel count, the globals and the power-amp link.
    if (contents.version <= kLastVersionWithoutChannelBlocks)
        return true;

    contents.hasChannelBlocks = true;
    const int kept = juce::jmin (contents.storedChannelCount, kMaxChannels);
    contents.channels.resize ((size_t)kept);
    for (int c = 0; c < contents.storedChannelCount; ++c)
    {
        // Channels beyond the kept ones are decoded into this throwaway object, since their bytes
        // have to be consumed for the window size and later fields to be read from the right
        // place.
        Channel skipped;
        auto& channel = c < kept ? contents.channels[(size_t)c] : skipped;
        channel.values.resize ((size_t)contents.numChannelValues);
        for (auto& value : channel.values)
            if (!in.readFloat (value))
                return truncated ("a channel's values");
        // Only even channels carry a link byte, one for each pair, matching the same test in
        // write.
        if (c % 2 == 0 && !in.readFlag (channel.pairLinked))
            return truncated ("a pair link");
        int length = 0;
        if (!in.readInt (length))
            return truncated ("a cabinet path");
        // A length of zero or below counts as an empty path. A length greater than the bytes left
        // fails in readText.
        if (length > 0 && !in.readText (length, channel.cabinetPath))
            return truncated ("a cabinet path");
    }

    if (!in.readInt (contents.guiSize))
        return truncated ("the GUI size");
    contents.hasGuiSize = true;

    if (contents.version > kLastVersionWithoutPresetName)
    {
        int length = 0;
        if (!in.readInt (length))
            return truncated ("the preset name");
        contents.hasPresetName = true;
        // Tested before readText, so an absurd length is treated as an overlong name and not as a
        // truncated chunk. Parsing still succeeds, but with the length in doubt nothing behind it
        // can be located.
        if (length > kMaxPresetNameBytes)
        {
            contents.presetNameTooLong = true;
            return true;
        }
        if (length > 0 && !in.readText (length, contents.presetName))
            return truncated ("the preset name");
    }

    if (contents.version > kLastVersionWithoutFilters)
    {
        for (auto& flag : contents.typeFilters)
            if (!in.readFlag (flag))
                return truncated ("the browser filters");
        for (auto& flag : contents.locationFilters)
            if (!in.readFlag (flag))
                return truncated ("the browser filters");
        int length = 0;
        if (!in.readInt (length))
            return truncated ("the search text");
        if (length > 0 && !in.readText (length, contents.searchText))
            return truncated ("the search text");
        // Set only after all the fields have been read, so the flag stands for a complete set of
        // filters.
        contents.hasFilters = true;
    }

    // The trailer has no length of its own: whatever is left belongs to it, and nothing left means
    // no trailer.
    if (in.remaining() > 0)
        contents.trailer.append (in.current(), in.remaining());
    return true;
}

//==============================================================================
void StateChunk::write (VandrelProcess& processor, juce::MemoryBlock& destination)
{
    // Appends to what destination already holds. The block has its final size only once the stream
    // has been destroyed at the end of this function.
    juce::MemoryOutputStream out (destination, true);
    const int numChannels = juce::jlimit (0, kMaxChannels, processor.miNumChannels);

    appendInt (out, processor.miPackedVersion);
    appendInt (out, numChannels);
    // Storing both counts lets parse step over a layout with other numbers of values. It reads
    // them only for versions from kFirstVersionWithValueCounts on.
    appendInt (out, kNumGlobalParams);
    appendInt (out, kParamsPerChannel);
    for (int i = 0; i < kNumGlobalParams; ++i)
        appendFloat (out, processor.mfVandrelParam[i]);
    appendFlag (out, processor.mbPowerAmpLinked);

    // The channels' selections, as the browser's lock keeps them consistent.
    std::vector<CabinetListItem> selected;
    {
        // The view holds the browser's lock for this scope only; the paths are built afterwards
        // from the copies.
        auto view = processor.mFilterThread.lockResults();
        for (int c = 0; c < numChannels; ++c)
            selected.push_back (processor.mCabSelected[c]);
    }

    const auto cabinetFolder = gsCabinetFolder.get();
    for (int c = 0; c < numChannels; ++c)
    {
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
            appendFloat (out, processor.mfVandrelParam[hostIndexOf (c, d)]);
        if (c % 2 == 0)
            appendFlag (out, processor.mbPairLinked[(size_t)(c / 2)]);

        // An installed or store cabinet is stored as its data file in the
        // cabinet folder, a user impulse as the file's own path.
        const auto& item = selected[(size_t)c];
        // Stays empty for a cabinet without a name, which a restore turns into the first built-in
        // cabinet. Without a known cabinet folder, the bare file name is stored.
        juce::String path;
        if (item.isCabinet)
        {
            if (item.name.isNotEmpty())
                path = cabinetFolder.isNotEmpty()
                           ? juce::File (cabinetFolder).getChildFile (item.name + ".obl").getFullPathName()
                           : item.name + ".obl";
        }
        else
        {
            path = item.path;
        }
        appendText (out, path);
    }

    appendInt (out, processor.miGuiSize);
    const auto presetFile =
        processor.mpMainTreatment != nullptr ? processor.mpMainTreatment->getPresetFile() : juce::String();
    // Only the file name is kept, so the chunk does not depend on the folder the preset was in.
    appendText (out, storedpath::fileNameOf (presetFile));

    auto& filter = processor.mFilterThread;
    // Three type flags, two location flags and then the search text, in the order parse reads
    // them.
    for (int i = 0; i < 3; ++i)
        appendFlag (out, filter.getTypeFilter (i));
    for (int i = 0; i < 2; ++i)
        appendFlag (out, filter.getLocationFilter (i));
    appendText (out, filter.getSearchText());

    // Must stay the last thing written, because parse takes all remaining bytes as the trailer. A
    // new binary field belongs before it, behind a version test in parse.
    const auto trailer = processor.writeExtraStateInfo();
    out.write (trailer.getData(), trailer.getSize());
}

void StateChunk::restore (VandrelProcess& processor, const void* data, int sizeInBytes)
{
    // Lives until the function returns, so it covers both the parsing and the applying.
    const ScopedLoadingFlag loading (processor);

    Contents contents;
    juce::String error;
    // Parsing is finished before the processor is touched, so a chunk that fails leaves the
    // present state as it was. A size of zero or below skips parse and leaves error empty, hence
    // the text filled in below.
    if (sizeInBytes <= 0 || !parse (data, (size_t)juce::jmax (0, sizeInBytes), contents, error))
    {
        if (error.isEmpty())
            error = "the chunk is empty";
        writeLogAlways (gsLogText, "State chunk of %i bytes not restored: %s", sizeInBytes, error.toRawUTF8());
        return;
    }
    // A newer version is only logged, not refused, and is read by the same rules.
    if (contents.version > processor.miPackedVersion)
        writeLogAlways (gsLogText, "State chunk of the newer version 0x%X read as this version's layout",
                        (unsigned)contents.version);

    applyContents (processor, contents);
}

//==============================================================================
juce::MemoryBlock StateChunk::writeTrailer (VandrelProcess& processor)
{
    juce::XmlElement root ("extraStateInfo");
    root.setAttribute ("version", processor.miPackedVersion);
    auto* globals = root.createNewChildElement ("global-parameters");
    // The alignment mode is a global and not a member of the processor, but it is saved with each
    // instance's state.
    globals->createNewChildElement ("user-ir-offset")->setAttribute ("value", giUserImpulseAlignMode.load());

    auto* hostValues = globals->createNewChildElement ("vandrel-parameters");
    hostValues->setAttribute ("parametersCount", kNumHostParams);
    hostValues->addTextElement (encodeWords (processor.mfVandrelParam, kNumHostParams));

    auto* audioValues = globals->createNewChildElement ("audio-parameters");
    audioValues->setAttribute ("instancesCount", kMaxChannels);
    audioValues->setAttribute ("parametersCount", kNumDescriptors);
    // Passes the two-dimensional array as one run of values, channel after channel, which is the
    // order the nested loops in readTrailer follow.
    audioValues->addTextElement (encodeWords (&processor.mfAudioParam[0][0], kMaxChannels * kNumDescriptors));

    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine());
    // The byte count leaves out the terminating zero, which is appended separately below and ends
    // the text for readTrailer.
    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.append ("", 1); // the terminating zero byte
    return block;
}

void StateChunk::readTrailer (VandrelProcess& processor, const juce::MemoryBlock& trailer)
{
    if (trailer.getSize() == 0)
        return;
    if (trailer.getSize() > (size_t)kMaxTrailerBytes)
    {
        writeLogAlways (gsLogText, "State chunk: extra state information of %i bytes is too large and left out",
                        (int)juce::jmin ((size_t)INT32_MAX, trailer.getSize()));
        return;
    }

    // The text ends at its zero byte.
    const auto* bytes = static_cast<const char*> (trailer.getData());
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, trailer.getSize()));
    // A trailer without a zero byte is taken at its full length.
    const auto length = (int)(zero != nullptr ? zero - bytes : (std::ptrdiff_t)trailer.getSize());
    if (!isWellFormedUtf8 (bytes, (size_t)length))
    {
        writeLogAlways (gsLogText, "State chunk: extra state information is not UTF-8 text and is left out");
        return;
    }
    const auto text = juce::String::fromUTF8 (bytes, length);
    // Has to come before the parser, which could otherwise exhaust the stack on the very nesting
    // this is meant to refuse.
    if (xmlNestingDepth (text) > kMaxTrailerDepth)
    {
        writeLogAlways (gsLogText, "State chunk: extra state information is nested too deeply and is left out");
        return;
    }

    // The parser expands entities a document type declares, even ones that
    // refer to themselves without end; this plug-in never writes one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
    {
        writeLogAlways (gsLogText, "State chunk: extra state information declares a document type and is left out");
        return;
    }

    // Checked as every document from outside is before the framework's parser
    // sees it (it loops on some malformed texts).
    const auto root = parseSafeXml (text, kMaxTrailerDepth);
    if (root == nullptr)
    {
        writeLogAlways (gsLogText, "State chunk: extra state information does not parse and is left out");
        return;
    }

    // Without the user-ir-offset element nothing of the trailer is applied, not even the parameter
    // values. An element without its value attribute only leaves the mode alone.
    const auto* globals = root->getChildByName ("global-parameters");
    const auto* offset = globals != nullptr ? globals->getChildByName ("user-ir-offset") : nullptr;
    if (offset == nullptr)
        return;

    // Remembered so that impulses are read again at the end only if the mode really changed.
    const int previousAlignMode = giUserImpulseAlignMode.load();
    if (offset->hasAttribute ("value"))
    {
        const int mode = offset->getIntAttribute ("value");
        if (juce::isPositiveAndNotGreaterThan (mode, 2))
            giUserImpulseAlignMode = mode;
        else
            writeLogAlways (gsLogText, "State chunk: user impulse alignment %i is not one of 0, 1, 2 and is left out",
                            mode);
    }

    int corrected = 0;
    // The cabinet values of the channels in use stay as the cabinet step found
    // them: the stored index names a list position of the saving session, not
    // of this one. Channels beyond the count had no cabinet step and take
    // their stored values as they are, like every other value of theirs.
    const int numChannels = processor.miNumChannels;
    auto isRestoredCabinet = [numChannels] (int channel, int descriptor)
    { return descriptor == kDescMikingCabinet && channel < numChannels; };
    // Globals are tested first, because they belong to no channel and the two index functions are
    // meant for channel parameters.
    auto isCabinetValue = [&] (int hostIndex)
    {
        return hostIndex >= kNumGlobalParams &&
               isRestoredCabinet (channelOfHostIndex (hostIndex), descriptorOfHostIndex (hostIndex));
    };

    if (const auto* hostValues = globals->getChildByName ("vandrel-parameters"))
    {
        // The stored count is limited to the parameters that exist, so p below never leaves
        // mfVandrelParam. A missing attribute counts as 0 and restores nothing.
        const int count = juce::jlimit (0, kNumHostParams, hostValues->getIntAttribute ("parametersCount", 0));
        bool wellFormed = false;
        const auto words = decodeWords (hostValues->getAllSubText(), count, wellFormed);
        if (!wellFormed)
            writeLogAlways (gsLogText,
                            "State chunk: \"vandrel-parameters\" is not a memory block text and is left out");
        // The text may carry fewer words than its count claims; parameters beyond them keep the
        // values of the binary part.
        const int available = juce::jmin (count, (int)words.size());
        for (int p = 0; p < available; ++p)
        {
            float value = 0.0f;
            // The cabinet test comes first, so a skipped cabinet value is not counted as corrected
            // even when it is out of range.
            if (isCabinetValue (p) || !toHostValue (words[(size_t)p], value, corrected))
                continue;
            // The globals carry derived state (levels, mode); the binary part
            // has set them through setParameter already, so a stored value that
            // differs is set the same way.
            if (p < kNumTrailerGlobals)
            {
                if (processor.mfVandrelParam[p] != value)
                    processor.setParameter (p, value);
                continue;
            }
            // Written directly, without setParameter, so a value lands on this one parameter and
            // is not spread over linked channels; the links are already set again by now.
            processor.mfVandrelParam[p] = value;
        }
    }

    if (const auto* audioValues = globals->getChildByName ("audio-parameters"))
    {
        const int instances = juce::jlimit (0, kMaxChannels, audioValues->getIntAttribute ("instancesCount", 0));
        const int count = juce::jlimit (0, kNumDescriptors, audioValues->getIntAttribute ("parametersCount", 0));
        bool wellFormed = false;
        const auto words = decodeWords (audioValues->getAllSubText(), instances * count, wellFormed);
        if (!wellFormed)
            writeLogAlways (gsLogText, "State chunk: \"audio-parameters\" is not a memory block text and is left out");
        size_t next = 0;
        // The words lie instance by instance. With a count of 10, word 13 is descriptor 3 of
        // instance 1. next advances for skipped values too, which keeps the later ones in place,
        // and the loops run dry when the words end.
        for (int i = 0; i < instances; ++i)
            for (int k = 0; k < count && next < words.size(); ++k, ++next)
            {
                float value = 0.0f;
                if (!isRestoredCabinet (i, k) && toHostValue (words[next], value, corrected))
                    processor.mfAudioParam[i][k] = value;
            }
    }

    if (corrected > 0)
        writeLogAlways (gsLogText,
                        "State chunk: %i extra state values were not finite or outside 0..1 and were corrected",
                        corrected);

    // The cabinet step read the impulses under the previous mode. Reading them again waits until
    // all values are in place, so it happens at most once in each call.
    if (giUserImpulseAlignMode.load() != previousAlignMode)
        reloadAudioImpulses (processor);
}

void StateChunk::setMessageBoxHandler (MessageBoxHandler handler)
{
    // Passing an empty handler brings back showUserMessage.
    const std::lock_guard<std::mutex> lock (gMessageBoxHandlerLock);
    gMessageBoxHandler = std::move (handler);
}
