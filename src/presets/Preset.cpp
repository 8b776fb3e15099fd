/*
 * Keeps one preset as normalised values and converts it to and from XML. Writing scales each value
 * to an integer with the maximum of its descriptor, and reading divides by the same maximum, with
 * -1 standing for a value that is not stored. readXml lays a document over the existing fields, so
 * it needs a fresh or reset record. It reads the header first because readInstance depends on
 * product and version, and it trims and pads the instance count last, when the instances are in
 * place.
 */
#include "presets/Preset.h"

#include "core/Logging.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "core/StoredPaths.h"
#include "platform/FileReplacement.h"

#include <cmath>

namespace
{
// The writer and the reader share these names, so changing one cuts off that field in presets
// already saved.
const char* const kTagProduct = "VDR_PRODUCT";
const char* const kTagVersion = "VDR_VERSION";
const char* const kTagInstanceCount = "VDR_NB_INST";
const char* const kTagPowerAmpLink = "VDR_LINK_PAMP";
const char* const kTagSoftMajor = "VDR_VER_SOFT_MAJ";
// The endings mislead: INT carries the middle version number, and MIN below carries the last one,
// the patch.
const char* const kTagSoftMinor = "VDR_VER_SOFT_INT";
const char* const kTagSoftPatch = "VDR_VER_SOFT_MIN";
const char* const kTagInstances = "INSTANCES";
const char* const kTagInstance = "INSTANCE";
const char* const kTagMode = "VDR_MODESIMU";
const char* const kTagName = "VDR_NOM_MESURE";
const char* const kTagPath = "VDR_IMPULSE_PATH";
const char* const kTagLink = "VDR_LINK";

// Element names match without regard to case, the first match winning;
// attribute names match exactly.
const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;
    return nullptr;
}

int intValueOf (const juce::XmlElement& element)
{
    // A missing attribute or text without a number gives 0, not -1, so it counts as a stored zero.
    return element.getStringAttribute ("value").getIntValue();
}

void readHeaderInt (const juce::XmlElement& root, const char* name, int& field)
{
    // A missing element leaves the field alone, which after a reset means -1.
    if (const auto* e = findChild (root, name))
        field = intValueOf (*e);
}

void addValue (juce::XmlElement& parent, const char* name, int value)
{
    parent.createNewChildElement (name)->setAttribute ("value", value);
}

void addText (juce::XmlElement& parent, const char* name, const juce::String& text)
{
    parent.createNewChildElement (name)->setAttribute ("value", text);
}

// The global rows in writing order: mode, input level, output level.
const int kGlobalWriteOrder[kNumGlobalParams] = {kDescArcadeMode, kDescInputLevel, kDescOutputLevel};
} // namespace

Preset::Preset()
{
    reset();
}

void Preset::reset()
{
    // Marks the record as empty; loadPreset refuses it until savePreset or readXml clears the
    // flag.
    untouched = true;
    for (int i = 0; i < kMaxChannels; ++i)
    {
        cabinetNames[i].clear();
        impulsePaths[i].clear();
        cabinetModes[i] = 0;
        for (int d = 0; d < kNumDescriptors; ++d)
            values[i][d] = gParameterDescriptors[d].normalisedDefault;
    }
    for (int k = 0; k < kNumGlobalParams; ++k)
        globals[k] = gParameterDescriptors[k].normalisedDefault;
    product = formatVersion = powerAmpLink = -1;
    softwareMajor = softwareMinor = softwarePatch = instanceCount = -1;
    for (auto& link : pairLinks)
        link = -1;
}

int Preset::rawOf (float value, int maxRaw)
{
    // With a maximum of 100, 0.256 gives 25.6 and is stored as 26, which reads back as 0.26. NaN,
    // infinity or a product beyond a million gives -1 before the rounding, which could not
    // represent it as an int. The reader skips -1 and keeps the default.
    const float product = (float)maxRaw * value;
    if (!std::isfinite (product) || std::abs (product) > 1.0e6f)
        return -1;
    return juce::roundToInt ((double)product);
}

float Preset::valueOf (int raw, int maxRaw)
{
    // Does not limit the result: a raw 150 with a maximum of 100 gives 1.5, which
    // MainTreatment::setClamped later replaces by the default. maxRaw must not be 0.
    return (float)raw / (float)maxRaw;
}

std::unique_ptr<juce::XmlElement> Preset::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("VDR");
    addValue (*root, kTagProduct, product);
    addValue (*root, kTagVersion, formatVersion);
    for (int k : kGlobalWriteOrder)
        addValue (*root, gPresetTags[k].tag, rawOf (globals[k], gPresetTags[k].maxRawValue));
    addValue (*root, kTagInstanceCount, instanceCount);
    addValue (*root, kTagPowerAmpLink, powerAmpLink);
    addValue (*root, kTagSoftMajor, softwareMajor);
    addValue (*root, kTagSoftMinor, softwareMinor);
    addValue (*root, kTagSoftPatch, softwarePatch);

    auto* instances = root->createNewChildElement (kTagInstances);
    // A record that was never filled has a count of -1, so the loop does not run and the INSTANCES
    // element stays empty.
    for (int i = 0; i < juce::jmin (instanceCount, kMaxChannels); ++i)
    {
        auto* instance = instances->createNewChildElement (kTagInstance);
        instance->setAttribute ("ID", i);
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
        {
            // The cabinet's row has no single value; three elements for mode, name and path are
            // written in its place.
            if (d == kDescMikingCabinet)
            {
                addValue (*instance, kTagMode, cabinetModes[i]);
                addText (*instance, kTagName, cabinetNames[i]);
                addText (*instance, kTagPath, impulsePaths[i]);
                continue;
            }
            addValue (*instance, gPresetTags[d].tag, rawOf (values[i][d], gPresetTags[d].maxRawValue));
        }
        // Written with the even instance of a pair, so instance 2 carries pairLinks[1].
        if (i % 2 == 0)
            addValue (*instance, kTagLink, pairLinks[i / 2]);
    }
    return root;
}

bool Preset::saveXml (const juce::File& file) const
{
    const auto name = storedpath::fileNameOf (file.getFullPathName());
    writeLog (gsLogText, 1, "Preset::saveXml %s", name.toRawUTF8());
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    const auto text = toXml()->toString (format);
    const auto result = platform::replaceFileContent (file, text);
    if (result == platform::ReplaceResult::readOnly)
        writeLogAlways (gsLogText, "Preset file is read-only, not written: %s", file.getFullPathName().toRawUTF8());
    else if (result == platform::ReplaceResult::failed)
        writeLogAlways (gsLogText, "Preset file could not be written: %s", file.getFullPathName().toRawUTF8());
    writeLog (gsLogText, 1, "Preset::~saveXml %s", name.toRawUTF8());
    return result == platform::ReplaceResult::written;
}

bool Preset::readXml (const juce::File& file)
{
    writeLog (gsLogText, 1, "readXml %s", storedpath::fileNameOf (file.getFullPathName()).toRawUTF8());
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return false;
    juce::MemoryBlock content;
    if (!platform::readFileContent (file, content))
        return false;
    // Parsed completely before any field is set, so a file that cannot be read or parsed leaves
    // the record unchanged.
    const auto root = parseSafeXml (textFromFileBytes (content.getData(), content.getSize()));
    if (root == nullptr)
        return false;
    readXml (*root);
    return true;
}

void Preset::readXml (const juce::XmlElement& root)
{
    untouched = false;
    readHeaderInt (root, kTagProduct, product);
    readHeaderInt (root, kTagVersion, formatVersion);
    for (int k = 0; k < kNumGlobalParams; ++k)
    {
        const auto* e = findChild (root, gPresetTags[k].tag);
        // A missing global becomes 0, whereas a stored -1 keeps the default and a missing instance
        // value keeps its own.
        if (e == nullptr)
        {
            globals[k] = 0.0f;
            continue;
        }
        const int raw = intValueOf (*e);
        if (raw != -1)
            globals[k] = valueOf (raw, gPresetTags[k].maxRawValue);
    }
    readHeaderInt (root, kTagInstanceCount, instanceCount);
    readHeaderInt (root, kTagPowerAmpLink, powerAmpLink);
    readHeaderInt (root, kTagSoftMajor, softwareMajor);
    readHeaderInt (root, kTagSoftMinor, softwareMinor);
    readHeaderInt (root, kTagSoftPatch, softwarePatch);

    const auto* instances = findChild (root, kTagInstances);
    if (instances == nullptr)
        return;
    for (auto* instance : instances->getChildIterator())
        readInstance (*instance);

    // The record holds 20 instances at most.
    if (instanceCount > kMaxChannels)
    {
        writeLogAlways (gsLogText, "Preset: %d instances, only %d kept", instanceCount, kMaxChannels);
        instanceCount = kMaxChannels;
    }
    // An odd count is padded to a whole pair with a silent instance.
    const int n = instanceCount;
    // The count was trimmed first, so an odd n is at most 19 and slot n exists. With a count of 3,
    // slot 3 loses its cabinet and is switched off, channels 2 and 3 are centred, and the count
    // becomes 4.
    if (n > 0 && n % 2 != 0)
    {
        cabinetNames[n].clear();
        impulsePaths[n].clear();
        values[n][kDescChannelOnOff] = 0.0f;
        values[n][kDescChannelPan] = 0.5f;
        values[n - 1][kDescChannelPan] = 0.5f;
        instanceCount = n + 1;
        product = kProductPadded;
    }
}

void Preset::readInstance (const juce::XmlElement& instance)
{
    const int id = instance.getStringAttribute ("ID").getIntValue();
    // The ID, not the position in the file, chooses the slot, so instances may come in any order.
    if (!juce::isPositiveAndBelow (id, kMaxChannels))
    {
        writeLogAlways (gsLogText, "Preset: instance ID %d ignored", id);
        return;
    }
    if (const auto* link = findChild (instance, kTagLink))
        pairLinks[id / 2] = intValueOf (*link);

    // Formats before 7 number the microphones differently. A missing version, -1, counts as one of
    // them.
    const bool remapMicrophone = formatVersion < 7;
    // Holds for versions 3.0.3 to 3.0.5 of product 1; presets from 3.0.2 or 3.0.6 are read as
    // stored.
    const bool invertFrontBack =
        product == 1 && softwareMajor == 3 && softwareMinor == 0 && softwarePatch >= 3 && softwarePatch <= 5;
    for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
    {
        if (d == kDescMikingCabinet)
            continue;
        const auto* e = findChild (instance, gPresetTags[d].tag);
        if (e == nullptr)
            continue;
        int raw = intValueOf (*e);
        // Must come before the conversions: the front/back inversion would turn -1 into 0, a real
        // value.
        if (raw == -1)
            continue;
        // Works on the raw number, before scaling, because the number is the index into the table
        // of eight. Numbers outside 0..7 pass unchanged.
        if (d == kDescMikingMicrophone && remapMicrophone && juce::isPositiveAndBelow (raw, 8))
            raw = kOldMicrophoneOrder[raw];
        if (d == kDescMikingFrontBack && invertFrontBack)
            raw = raw == 0 ? 1 : 0;
        values[id][d] = valueOf (raw, gPresetTags[d].maxRawValue);
    }

    const auto* name = findChild (instance, kTagName);
    cabinetNames[id] = name != nullptr ? name->getStringAttribute ("value") : juce::String();
    const auto* mode = findChild (instance, kTagMode);
    // Without a mode element the instance counts as a cabinet.
    cabinetModes[id] = mode != nullptr ? intValueOf (*mode) : 0;
    if (const auto* path = findChild (instance, kTagPath))
        impulsePaths[id] = path->getStringAttribute ("value");
}
