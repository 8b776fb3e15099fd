/*
 * Turns three older preset layouts into one byte image that the getters then read by instance and
 * code. The overloads taking a file load its bytes, hand them to the overload taking memory, and
 * decide whether to raise the alert. The memory overloads check sizes before they write, so
 * refused data leaves the object as it was. A successful read sets formatVersion, on which
 * fieldOffset and the text getters depend, so no field may be addressed before it is set. A
 * missing field passes through the lookups as -1 and becomes a normalised value only in
 * getLevelValue.
 */
#include "presets/BinaryPreset.h"

#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/SharedHelpers.h"
#include "platform/FileReplacement.h"
#include "platform/MessageBoxes.h"
#include "presets/Preset.h"

#include <vector>

namespace
{
// The exact size that readBinaryVdr consumes for kind 1: 2 bytes of product and kind, then 1 + 6 +
// 32 + 104.
constexpr int kKind1Size = 145;
constexpr int kKind2Size = 1617;
// Less than the 352 bytes readPvm consumes (20 of head, then 166 for each of two instances). A
// file of 204 bytes ends after the second instance's name and the two integers behind it; its
// remaining fields read as 0.
constexpr int kPvmMinimumSize = 204;
// readPresetFile consumes 146 bytes. The minimum covers the name, the two integers after it and
// the next eight integers; later ones may be absent and then read as 0.
constexpr int kPresetMinimumSize = 50;
constexpr int kOldNameLength = 10;

// Reads a file's bytes in order; everything after the end reads as 0.
class ByteReader
{
public:
    // Keeps a reference, so the memory block must outlive the reader.
    explicit ByteReader (const juce::MemoryBlock& data) : mData (data) {}

    juce::uint8 byte()
    {
        // The position moves on even past the end, so a short file never stops a reader halfway.
        // Callers have to check the size beforehand.
        const auto b = miPosition < mData.getSize() ? (juce::uint8)mData[miPosition] : (juce::uint8)0;
        ++miPosition;
        return b;
    }

    // A 32-bit little-endian integer.
    juce::int32 integer()
    {
        // Built up unsigned, because the fourth byte is shifted into the sign bit. The bytes 3C 00
        // 00 00 give 60, and four FF bytes give -1.
        juce::uint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (juce::uint32)byte() << (8 * i);
        return (juce::int32)v;
    }

    void skip (size_t bytes) { miPosition += bytes; }

private:
    const juce::MemoryBlock& mData;
    size_t miPosition = 0;
};

void alertUnreadable (const juce::File& file)
{
    writeLogAlways (gsLogText, "Cannot read preset file: %s", file.getFullPathName().toRawUTF8());
    platform::showMessageBoxAsync ("Preset", "Cannot read file: " + file.getFullPathName());
}

bool loadFile (const juce::File& file, juce::MemoryBlock& data)
{
    return platform::readFileContent (file, data);
}

// Narrows a file integer to an image byte by dropping the upper 24 bits: 100 stays 100, 256
// becomes 0, and 200 becomes -56, which the getters then treat as no value.
juce::int8 lowByte (juce::int32 v)
{
    return (juce::int8) (juce::uint8) (v & 0xff);
}
} // namespace

BinaryPreset::BinaryPreset()
{
    clear();
}

void BinaryPreset::clear()
{
    // Bytes that no reader writes afterwards stay -1 and so read as missing. Only readPresetFile
    // calls this itself; the other readers leave bytes they do not fill as they were, so an object
    // used for a second file keeps old values there unless the caller clears it first.
    untouched = true;
    image.fill ((juce::int8)-1);
    image[0] = 3;
    image[1] = 8;
    product = -1;
    formatVersion = -1;
}

// The divisor with which getLevelValue normalises a raw byte. Codes not listed count as switches
// with a maximum of 1. The channel level (code 300) is not listed because getLevelValue converts
// it through the decibel table instead.
int BinaryPreset::getMaxRawValue (int code)
{
    switch (code)
    {
        case kCodeInputLevel:
        case kCodeOutputLevel:
            return 120;
        case 11:
            return 8;
        case 12:
            return 30;
        case 13:
        case 14:
        case 274:
        case 275:
        case 277:
        case 278:
        case 279:
        case 281:
        case 290:
        case 291:
        case 294:
        case 295:
        case 296:
        case 301:
            return 127;
        case 273:
            return 8;
        case 284:
        case 285:
        case 286:
        case 287:
        case 288:
            return 40;
        case 293:
        case 297:
            return 63;
        default:
            return 1;
    }
}

// The result can go straight into getRaw or getLevelValue: the -1 for a descriptor without a field
// is refused by fieldOffset and comes back as "no value".
int BinaryPreset::codeOfDescriptor (int d)
{
    switch (d)
    {
        case kDescInputLevel:
            return kCodeInputLevel;
        case kDescOutputLevel:
            return kCodeOutputLevel;
        case kDescPowerAmpOnOff:
            return 10;
        case kDescPowerAmpModel:
            return 11;
        case kDescPowerAmpVolume:
            return 12;
        case kDescPowerAmpPresence:
            return 13;
        case kDescPowerAmpDepth:
            return 14;
        case kDescPowerAmpCharacter:
            return 15;
        case kDescMikingOnOff:
            return 302;
        case kDescMikingMicrophone:
            return 273;
        case kDescMikingDistance:
            return 274;
        case kDescMikingCenter:
            return 275;
        case kDescMikingFrontBack:
            return 276;
        case kDescMikingPhasmir:
            return 277;
        case kDescMikingOverload:
            return 278;
        case kDescMikingDryWet:
            return 279;
        case kDescEqOnOff:
            return 280;
        case 21:
            return 284;
        case 22:
            return 285;
        case 23:
            return 286;
        case 24:
            return 287;
        case 25:
            return 288;
        case kDescExciterOnOff:
            return 289;
        case kDescExciterHighGain:
            return 290;
        case kDescExciterLowGain:
            return 291;
        case kDescCompOnOff:
            return 292;
        case kDescCompThreshold:
            return 293;
        case kDescCompRatio:
            return 294;
        case kDescCompAttack:
            return 295;
        case kDescCompRelease:
            return 296;
        case kDescCompMakeUp:
            return 297;
        case kDescChannelOnOff:
            return 307;
        case kDescChannelMute:
            return 304;
        case kDescChannelSolo:
            return 305;
        case kDescChannelVolume:
            return kCodeLevel;
        case kDescChannelPan:
            return kCodePan;
        default:
            return -1;
    }
}

// The one place where an instance and a code become an image index; -1 means there is no such
// byte. Callers that index the image directly must pass an instance and code known to be valid, as
// -1 cast to size_t would be a huge index.
int BinaryPreset::fieldOffset (int instance, int code) const
{
    if (!juce::isPositiveAndBelow (instance, kNumBlocks) || code < 0)
        return -1;
    // Code 300 of instance 1 lies at 1322 + 300 = 1622, or at 1624 in format version 4. The final
    // test matters for high codes in the last block, where the sum can pass the image's end.
    const int offset = kBlockSize * instance + code + (formatVersion == 4 ? 2 : 0);
    return offset < kImageSize ? offset : -1;
}

int BinaryPreset::getRaw (int instance, int code) const
{
    const int offset = fieldOffset (instance, code);
    return offset < 0 ? -1 : (int)image[(size_t)offset];
}

float BinaryPreset::getLevelValue (int instance, int code) const
{
    const int raw = getRaw (instance, code);
    if (raw < 0)
        return -1.0f;
    // With 127 as the maximum, neither 63 (0.496) nor 64 (0.504) divides to the exact centre, so
    // both are set to it.
    if (code == kCodePan && (raw == 63 || raw == 64))
        return 0.5f;
    if (code == kCodeLevel)
    {
        // The raw level is decibels plus 95: 95 is 0 dB, and 107 is 12 dB, which takes the last
        // step and gives 1.0. Values below the table's first entry give 0.
        const double dB = raw - 95;
        const double* table = gStepTableLevelDb;
        int index = 0;
        if (dB < table[0])
            index = 0;
        else if (dB >= 12.0)
            index = kNumSteps - 1;
        else
        {
            // Looks for the pair of table entries enclosing the value, which needs an ascending
            // table. The bound keeps i + 1 a valid index even if no pair matches.
            int i = 0;
            while (i < kNumSteps - 2 && !(table[i] <= dB && dB <= table[i + 1]))
                ++i;
            // Takes the nearer entry; at equal distance the lower one wins.
            index = (table[i + 1] - dB) < (dB - table[i]) ? i + 1 : i;
        }
        return (float)index / (float)(kNumSteps - 1);
    }
    return (float)raw / (float)getMaxRawValue (code);
}

juce::String BinaryPreset::readText (int offset, int maxLength) const
{
    // Only within the image and within the field's block.
    if (offset < 0 || offset >= kImageSize)
        return {};
    // A text without a terminating 0 stops at its length limit or at the block's end, whichever
    // comes first, so it never runs into the next instance.
    const int blockEnd = (offset / kBlockSize + 1) * kBlockSize;
    const int end = juce::jmin (offset + maxLength, blockEnd);
    int length = 0;
    while (offset + length < end && image[(size_t)(offset + length)] != 0)
        ++length;
    const auto* text = reinterpret_cast<const char*> (image.data() + offset);
    // Older programs wrote 8-bit text: UTF-8 when it is valid, else Latin-1.
    if (isWellFormedUtf8 (text, (size_t)length))
        return juce::String::fromUTF8 (text, length);
    // The extra element is the terminator that the UTF-32 pointer needs. Each byte passes through
    // uint8 so that E9 becomes U+00E9 instead of a sign-extended value.
    std::vector<juce::juce_wchar> latin ((size_t)length + 1, 0);
    for (int b = 0; b < length; ++b)
        latin[(size_t)b] = (juce::juce_wchar) (juce::uint8)text[b];
    return juce::String (juce::CharPointer_UTF32 (latin.data()));
}

int BinaryPreset::getCabinetName (int instance, juce::String& name) const
{
    // Kind 1 files supply only 32 name bytes, at codes 16 to 47. A bad instance gives an empty
    // name and a type of -1.
    name = readText (fieldOffset (instance, kCodeName), formatVersion == 1 ? 32 : 256);
    return getRaw (instance, kCodeCabinetType);
}

bool BinaryPreset::getImpulsePath (int instance, juce::String& path) const
{
    path.clear();
    // The path offset does not move with the format version, so fieldOffset is not used. From 310
    // to the block's end there are 1012 bytes, so readText cuts the limit of 1024 down to that. In
    // kind 1 the bytes 310 to 375 come from the file's field range and are not taken for a path.
    if (formatVersion >= 2 && juce::isPositiveAndBelow (instance, kNumBlocks))
        path = readText (kBlockSize * instance + kPathOffset, kMaxPathLength).replaceCharacter ('/', '\\');
    return path.isNotEmpty();
}

//==============================================================================
bool BinaryPreset::readBinaryVdr (const juce::File& file)
{
    juce::MemoryBlock data;
    if (!loadFile (file, data))
    {
        alertUnreadable (file);
        return false;
    }
    // Taken from the bytes themselves, since the memory overload leaves formatVersion unchanged
    // when it fails.
    const int kind = data.getSize() > 1 ? (int)(juce::uint8)data[1] : -1;
    const bool ok = readBinaryVdr (data, file.getFileName());
    // A failure of kind 3, of an unknown kind or of data under two bytes is only logged by the
    // memory overload, without an alert.
    if (!ok && (kind == 1 || kind == 2))
        alertUnreadable (file);
    return ok;
}

bool BinaryPreset::readBinaryVdr (const juce::MemoryBlock& data, const juce::String& name)
{
    if (data.getSize() < 2)
    {
        writeLogAlways (gsLogText, "Binary preset too short: %s", name.toRawUTF8());
        return false;
    }
    ByteReader in (data);
    const int fileProduct = (juce::int8)in.byte();
    const int kind = in.byte();
    // Consumes the file in sequence, so the calls below must stay in file order. The target range
    // is not checked here; each branch keeps it inside the image.
    auto fill = [this, &in] (int from, int count)
    {
        for (int b = from; b < from + count; ++b)
            image[(size_t)b] = (juce::int8)in.byte();
    };

    if (kind == 1)
    {
        if (data.getSize() != (size_t)kKind1Size)
        {
            writeLogAlways (gsLogText, "Binary preset of kind 1 has %d bytes: %s", (int)data.getSize(),
                            name.toRawUTF8());
            return false;
        }
        // Code 0, codes 10 to 15, the 32-byte name and codes 272 to 375 follow each other without
        // gaps in the file. Image bytes 3 to 9, the instance count among them, are not supplied.
        image[0] = (juce::int8)in.byte();
        fill (10, 6);
        fill (16, 32);
        fill (272, 104);
        // The input and output levels of the head are copied from codes 299 and 300, so these
        // lines must follow the fill that loads that range.
        image[1] = image[299];
        image[2] = image[300];
        // The rest of block 0 and the same fields of block 1 read past the file's end.
        std::fill (image.begin() + 376, image.begin() + kBlockSize, (juce::int8)0);
        image[kBlockSize] = 0;
        std::fill (image.begin() + kBlockSize + 10, image.begin() + kBlockSize + 48, (juce::int8)0);
        std::fill (image.begin() + kBlockSize + 272, image.begin() + 2 * kBlockSize, (juce::int8)0);
    }
    else if (kind == 2)
    {
        if (data.getSize() != (size_t)kKind2Size)
        {
            writeLogAlways (gsLogText, "Binary preset of kind 2 has %d bytes: %s", (int)data.getSize(),
                            name.toRawUTF8());
            return false;
        }
        image[0] = (juce::int8)in.byte();
        // Runs from image byte 10 to 1614, across the block boundary: bytes from 1322 on are
        // instance 1's codes 0 to 292.
        fill (10, 1605);
    }
    else if (kind == 3)
    {
        if (data.getSize() < 12)
        {
            writeLogAlways (gsLogText, "Binary preset of kind 3 without a head: %s", name.toRawUTF8());
            return false;
        }
        // The count sits at code 3 of the head, behind the two leading bytes. Being signed, a byte
        // of 200 reads as -56 and is refused. Two instances need at least 2 + 2 x 1322 = 2646
        // bytes.
        const int count = (juce::int8)data[2 + kCodeInstanceCount];
        // The count is checked before any block is read.
        if (count < 1 || count > kNumBlocks || data.getSize() < (size_t)(2 + count * kBlockSize))
        {
            writeLogAlways (gsLogText, "Binary preset of kind 3 with %d instances in %d bytes refused: %s", count,
                            (int)data.getSize(), name.toRawUTF8());
            return false;
        }
        fill (0, 10);
        // The ten head bytes belong to block 0, so they are subtracted to end exactly at the last
        // stored block. Blocks beyond the count keep their former content.
        fill (10, count * kBlockSize - 10);
    }
    else
    {
        writeLogAlways (gsLogText, "Binary preset of unknown kind %d: %s", kind, name.toRawUTF8());
        return false;
    }

    untouched = false;
    product = fileProduct;
    formatVersion = kind;
    if (kind == 1 || kind == 2)
    {
        // Kinds 1 and 2 number the tube models differently from the image, so instance 0's model
        // is translated through the table. Values outside 0 to 7 stay as read; kind 3 needs no
        // translation.
        const int model = image[kCodeTubeModel];
        if (juce::isPositiveAndBelow (model, 8))
            image[kCodeTubeModel] = (juce::int8)gTubeModels[model].pairedIndex;
    }
    return true;
}

//==============================================================================
bool BinaryPreset::readPvm (const juce::File& file)
{
    juce::MemoryBlock data;
    // Loading and parsing failures both raise the alert here, unlike in the binary .vdr reader.
    if (!loadFile (file, data) || !readPvm (data, file.getFileName()))
    {
        alertUnreadable (file);
        return false;
    }
    return true;
}

namespace
{
// The head of the .pvm and .preset layouts: levels 60, two instances, no link.
void writeFourthFormatHead (std::array<juce::int8, BinaryPreset::kImageSize>& image)
{
    // These indices are head codes 1 to 4 moved up by the two bytes of format version 4. The
    // levels of 60 out of 120 normalise to 0.5, and the count of 2 is what getInstanceCount
    // returns.
    image[3] = 60;
    image[4] = 60;
    image[5] = 2;
    image[6] = 0;
}

// For switches stored in the opposite sense to the image: 0 becomes 1, and any other value,
// negatives included, becomes 0. A switch missing from a short file therefore ends up as 1.
juce::int8 inverted (juce::int32 v)
{
    return v == 0 ? 1 : 0;
}

// Renumbers the old microphone index; anything outside 0 to 7 falls back to 0 without reading past
// the table.
juce::int8 oldMicrophone (juce::int32 v)
{
    return (juce::int8) (juce::isPositiveAndBelow (v, 8) ? Preset::kOldMicrophoneOrder[v] : 0);
}
} // namespace

bool BinaryPreset::readPvm (const juce::MemoryBlock& data, const juce::String& name)
{
    if (data.getSize() < (size_t)kPvmMinimumSize)
    {
        writeLogAlways (gsLogText, "Preset file too short: %s", name.toRawUTF8());
        return false;
    }
    ByteReader in (data);
    product = lowByte (in.integer());
    image[0] = (juce::int8)product;
    image[1] = 4;
    // Must be set before the first fieldOffset call below, which would otherwise place every field
    // two bytes too low.
    formatVersion = 4;
    // Integers read without being stored, here and below, keep the reader in step with the layout.
    in.integer();
    in.integer();
    image[2] = lowByte (in.integer());
    in.integer();
    writeFourthFormatHead (image);

    for (int i = 0; i < 2; ++i)
    {
        // Writes through fieldOffset's result unchecked; this holds because the instance is 0 or 1
        // and the codes used stay below 308.
        auto field = [this, i] (int code) -> juce::int8& { return image[(size_t)fieldOffset (i, code)]; };
        const int nameOffset = fieldOffset (i, kCodeName);
        // The file holds ten name bytes; the rest of the 256-byte field is zeroed, which also ends
        // a name that uses all ten. The field covers codes 16 to 271, just short of code 272.
        for (int b = 0; b < 256; ++b)
            image[(size_t)(nameOffset + b)] = b < kOldNameLength ? (juce::int8)in.byte() : (juce::int8)0;
        in.integer();
        in.integer();
        // Leaves the impulse path empty, as this layout has none. Code 307 lands on byte 309 here,
        // so the fill from 310 touches no field.
        std::fill_n (image.begin() + kBlockSize * i + kPathOffset, kBlockSize - kPathOffset, (juce::int8)0);
        field (304) = field (305) = field (306) = 0;
        field (307) = 1;

        auto next = [&in] { return in.integer(); };
        field (272) = lowByte (next());
        field (273) = oldMicrophone (next());
        field (274) = lowByte (next());
        field (275) = lowByte (next());
        field (276) = inverted (next());
        field (277) = lowByte (next());
        field (278) = lowByte (next());
        field (279) = lowByte (next());
        {
            const auto n = next();
            // One file integer is split into a switch and an index: 3 gives 1 and 2, 1 gives 1 and
            // 0, and 0 gives 0 and 0. A negative number goes through lowByte, so -1 stays "no
            // value".
            field (282) = n > 0 ? 1 : lowByte (n);
            field (283) = n > 0 ? lowByte (n - 1) : 0;
        }
        for (int code = 284; code <= 291; ++code)
            field (code) = code == 289 ? inverted (next()) : lowByte (next());
        field (292) = inverted (next());
        for (int code = 293; code <= 297; ++code)
            field (code) = lowByte (next());
        field (299) = lowByte (next());
        field (300) = lowByte (next());
        field (301) = lowByte (next());
        field (302) = inverted (next());
        field (303) = inverted (next());
        // Replaces the 0 set above with the file's value. From here on the file order departs from
        // the code order, so these reads cannot be sorted by code.
        field (304) = lowByte (next());
        field (10) = inverted (next());
        for (int code = 11; code <= 15; ++code)
            field (code) = lowByte (next());
        field (280) = inverted (next());
        field (281) = lowByte (next());
    }
    untouched = false;
    return true;
}

//==============================================================================
bool BinaryPreset::readPresetFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (!loadFile (file, data) || !readPresetFile (data, file.getFileName()))
    {
        alertUnreadable (file);
        return false;
    }
    return true;
}

bool BinaryPreset::readPresetFile (const juce::MemoryBlock& data, const juce::String& name)
{
    if (data.getSize() < (size_t)kPresetMinimumSize)
    {
        writeLogAlways (gsLogText, "Preset file too short: %s", name.toRawUTF8());
        return false;
    }
    // Comes after the size check and before everything else: instance 1 receives only a few fields
    // below, and its others must read as missing.
    clear();
    ByteReader in (data);
    image[0] = 1;
    image[1] = 4;
    product = 1;
    formatVersion = 4;
    writeFourthFormatHead (image);

    auto field = [this] (int instance, int code) -> juce::int8& { return image[(size_t)fieldOffset (instance, code)]; };
    const int nameOffset = fieldOffset (0, kCodeName);
    for (int b = 0; b < 256; ++b)
        image[(size_t)(nameOffset + b)] = b < kOldNameLength ? (juce::int8)in.byte() : (juce::int8)0;
    std::fill_n (image.begin() + kPathOffset, kBlockSize - kPathOffset, (juce::int8)0);
    in.integer();
    in.integer();

    auto plain = [&] (int code) { field (0, code) = lowByte (in.integer()); };
    auto flipped = [&] (int code) { field (0, code) = inverted (in.integer()); };
    plain (272);
    field (0, 273) = oldMicrophone (in.integer());
    plain (274);
    plain (275);
    flipped (276);
    plain (278);
    plain (279);
    in.integer();
    // The codes are listed in the order of the file's integers, which differs from that of .pvm;
    // moving one would shift every value after it.
    for (int code : {290, 291, 293, 294, 295, 296, 297, 298})
        plain (code);
    flipped (302);
    flipped (303);
    for (int code : {299, 300, 304, 277})
        plain (code);
    {
        const auto n = in.integer();
        field (0, 282) = n > 0 ? 1 : lowByte (n);
        field (0, 283) = n > 0 ? lowByte (n - 1) : 0;
    }
    flipped (289);
    flipped (292);
    for (int code = 284; code <= 288; ++code)
        plain (code);
    flipped (280);
    plain (281);
    // Set after the file's integers are read, so code 304 ends at 0 whatever the file held.
    field (0, 304) = field (0, 305) = field (0, 306) = 0;
    field (0, 307) = 1;
    // The layout supplies no pan, so the centre value is set, which getLevelValue reports as
    // exactly 0.5.
    field (0, 301) = 63;

    // The second instance is a silent padding one.
    const int secondName = fieldOffset (1, kCodeName);
    std::fill_n (image.begin() + secondName, 256, (juce::int8)0);
    std::fill_n (image.begin() + kBlockSize + kPathOffset, kBlockSize - kPathOffset, (juce::int8)0);
    field (1, 301) = 63;
    // Code 307 is the channel's on/off switch; the head counts two instances, and this one stays
    // off.
    field (1, 307) = 0;

    untouched = false;
    return true;
}
