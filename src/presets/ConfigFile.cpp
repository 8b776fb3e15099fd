// The global configuration file "Vandrel Orbalune.cfg" in the product folder:
// read by every processor when it is built, rewritten whenever one of its
// settings changes (the last writer wins).
#include "presets/ConfigFile.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "core/VandrelProcess.h"
#include "platform/FileReplacement.h"
#include "platform/PluginLibrary.h"
#include "presets/MainTreatment.h"

namespace
{
constexpr const char* kConfigFileName = "Vandrel Orbalune.cfg";

// Element names are matched without regard to case, the first match winning.
const juce::XmlElement* findElement (const juce::XmlElement& root, const char* name)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;
    return nullptr;
}

// The result ends with a separator, the form in which both default folders are passed on.
juce::String folderPath (const juce::String& makerFolder, const char* name)
{
    return juce::File (makerFolder).getChildFile (name).getFullPathName() + juce::File::getSeparatorString();
}

} // namespace

// Maps the stored size index to its scale. Any index other than 0 or 1 gives full size, so no
// range check is needed.
float guiSizeRatioOf (int index)
{
    return index == 0 ? 0.5f : (index == 1 ? 0.75f : 1.0f);
}

// Only parses; loadConfig applies the result. An optional setting stays empty when its element is
// absent, which tells loadConfig to keep the current value. Attribute names, unlike element names,
// are matched by case, so "Value" and "value" must stay spelled as saveConfig writes them.
ConfigSettings readConfigSettings (const juce::XmlElement& root)
{
    ConfigSettings settings;
    if (const auto* e = findElement (root, "PresetFolder"))
        settings.presetFolder = e->getStringAttribute ("Path");
    if (const auto* e = findElement (root, "UserImpulses"))
        settings.userImpulseFolder = e->getStringAttribute ("Path");
    if (const auto* e = findElement (root, "UpdateAlerts"))
        settings.updateAlerts = e->getBoolAttribute ("Value", false);
    // Out-of-range levels are clamped, so 7 becomes 3 and -1 becomes 0.
    if (const auto* e = findElement (root, "CreateTrace"))
        settings.logLevel = juce::jlimit (0, 3, e->getIntAttribute ("Value", 0));
    if (const auto* e = findElement (root, "ConvertArcadeAlerts"))
        settings.convertArcadeAlerts = e->getBoolAttribute ("Value", false);
    if (const auto* e = findElement (root, "ShowWelcomeVendariaWindow"))
        settings.showWelcomeVendariaWindow = e->getIntAttribute ("value", 0) != 0;
    if (const auto* e = findElement (root, "UserIROffet"))
        settings.userImpulseAlignMode = e->getIntAttribute ("value", 1);
    if (const auto* e = findElement (root, "GUISize"))
    {
        // Only the three scales count; anything else is the smallest.
        const double ratio = e->getDoubleAttribute ("value", 0.0);
        // Exact comparison works because 0.75 and 1.0 have exact binary forms and saveConfig
        // writes them as "0.75" and "1". A value of 0.8 gives index 0.
        settings.guiSize = ratio == 0.75 ? 1 : (ratio == 1.0 ? 2 : 0);
    }
    const auto* arcade = findElement (root, "ArcadeMode");
    // Without the element the mode is off, but an element lacking its attribute turns it on.
    settings.arcadeMode = arcade != nullptr && arcade->getBoolAttribute ("value", true);
    return settings;
}

juce::File VandrelProcess::getConfigFile()
{
    return juce::File (gsProductDataFolder.get()).getChildFile (kConfigFileName);
}

// Applies defaults first and then whatever the file supplies, so each early return after that
// point leaves usable folders. Without a main treatment nothing is loaded at all.
void VandrelProcess::loadConfig()
{
    if (mpMainTreatment == nullptr)
        return;

    // A named object, so it lives until the function returns by any path, including the parameter
    // change at the end.
    const ScopedLoadingFlag loading (*this);
    const auto maker = gsMakerFolder.get();
    const auto defaultImpulses = folderPath (maker, "Impulses");
    const auto defaultPresets = folderPath (maker, "Presets");

    // An older file beside the plug-in moves to the product folder.
    const auto file = getConfigFile();
    const auto oldFile = platform::getPluginLibraryFile().getParentDirectory().getChildFile (kConfigFileName);
    // A file already in the product folder wins, and the old one then stays where it is. If the
    // move fails, the existence test below ends loading with the defaults.
    if (oldFile.existsAsFile() && !file.exists())
        oldFile.moveFileTo (file);

    // Set before the file is looked at, since a missing, unreadable or malformed file returns
    // early below.
    mpMainTreatment->setPresetFolder (defaultPresets);
    setUserImpulseFolder (defaultImpulses);

    if (!file.existsAsFile())
        return;
    // A read-only file is read as it is; saving it later is refused and logged.
    if (platform::isReadOnlyFile (file))
        writeLogAlways (gsLogText, "The configuration file is read-only: %s", file.getFullPathName().toRawUTF8());
    // Read from one handle: another instance may be renaming a new file over it.
    juce::MemoryBlock content;
    // A failed read and a failed parse both end as a null root, so one test covers them.
    const auto root = platform::readFileContent (file, content)
                          ? parseSafeXml (textFromFileBytes (content.getData(), content.getSize()))
                          : nullptr;
    if (root == nullptr)
        return;

    const auto settings = readConfigSettings (*root);
    // Dereferences the optional without a check, so it may be called only once the setting is
    // known to be present. The absolute-path test comes first because juce::File expects absolute
    // paths. A folder since deleted or on an absent drive yields the default.
    auto existingFolderOr = [] (const std::optional<juce::String>& path, const juce::String& fallback)
    { return juce::File::isAbsolutePath (*path) && juce::File (*path).isDirectory() ? *path : fallback; };
    if (settings.presetFolder)
        mpMainTreatment->setPresetFolder (existingFolderOr (settings.presetFolder, defaultPresets));
    if (settings.userImpulseFolder)
        setUserImpulseFolder (existingFolderOr (settings.userImpulseFolder, defaultImpulses));
    // Follows the choice between the file's folder and the default, so that the scan and the
    // filter thread work from the final folder.
    scanUserImpulseFolder();
    mFilterThread.setUserImpulseFolder (msUserImpulseFolder);

    if (settings.updateAlerts)
        mbUpdateAlerts = *settings.updateAlerts;
    if (settings.logLevel)
        giLogLevel = *settings.logLevel;
    if (settings.convertArcadeAlerts)
        mbConvertArcadeAlerts = *settings.convertArcadeAlerts;
    // Assigned without a test, unlike the optional settings around it: readConfigSettings always
    // supplies a value.
    mbShowWelcomeVendariaWindow = settings.showWelcomeVendariaWindow;
    if (settings.userImpulseAlignMode)
        giUserImpulseAlignMode = *settings.userImpulseAlignMode;
    if (settings.guiSize)
    {
        // Index and ratio must change together, because saveConfig derives the stored size from
        // the ratio alone.
        miGuiSize = *settings.guiSize;
        mfGuiSizeRatio = guiSizeRatioOf (miGuiSize);
    }

    const bool arcadeOn = settings.arcadeMode;
    // The parameter is set in both cases, while the mode itself is switched here only when the
    // file asks for it.
    setParameterThroughHost (kDescArcadeMode, arcadeOn ? 1.0f : 0.0f);
    if (arcadeOn)
        setArcadeMode (true, true);
}

// Builds the whole document from the current state rather than editing the old file, so elements
// not created here do not survive a save. Returns true only when the new content has replaced the
// file.
bool VandrelProcess::saveConfig()
{
    juce::XmlElement root ("Orbalune");
    root.setAttribute ("Version", giVersionMajor);
    root.setAttribute ("SubVersion", giVersionMinor);
    root.setAttribute ("SubSubVersion", giVersionPatch);

    // A folder that no longer exists is left out, and the next load then keeps its default. The
    // null test is needed because saving, unlike loading, goes on without a main treatment.
    if (mpMainTreatment != nullptr && juce::File (mpMainTreatment->getPresetFolder()).isDirectory())
        root.createNewChildElement ("PresetFolder")->setAttribute ("Path", mpMainTreatment->getPresetFolder());
    if (juce::File::isAbsolutePath (msUserImpulseFolder) && juce::File (msUserImpulseFolder).isDirectory())
        root.createNewChildElement ("UserImpulses")->setAttribute ("Path", msUserImpulseFolder);
    root.createNewChildElement ("UpdateAlerts")->setAttribute ("Value", mbUpdateAlerts ? 1 : 0);
    root.createNewChildElement ("ConvertArcadeAlerts")->setAttribute ("Value", mbConvertArcadeAlerts ? 1 : 0);
    root.createNewChildElement ("ShowWelcomeVendariaWindow")
        ->setAttribute ("value", mbShowWelcomeVendariaWindow ? 1 : 0);
    root.createNewChildElement ("UserIROffet")->setAttribute ("value", giUserImpulseAlignMode.load());
    // Written as fixed text, so that reading it back gives exactly the numbers readConfigSettings
    // compares with. Any ratio other than 0.5 or 0.75 is saved as full size.
    root.createNewChildElement ("GUISize")->setAttribute (
        "value", mfGuiSizeRatio == 0.5f ? "0.5" : (mfGuiSizeRatio == 0.75f ? "0.75" : "1"));
    root.createNewChildElement ("ArcadeMode")->setAttribute ("value", mbArcadeMode ? 1 : 0);

    // Written beside the old file and renamed over it, so a failed write
    // keeps the old file and two instances saving at once leave one whole file.
    const auto file = getConfigFile();
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    const auto result = platform::replaceFileContent (file, root.toString (format));
    if (result == platform::ReplaceResult::readOnly)
        writeLogAlways (gsLogText, "The configuration file is read-only, not saved: %s",
                        file.getFullPathName().toRawUTF8());
    else if (result == platform::ReplaceResult::failed)
        writeLogAlways (gsLogText, "The configuration file could not be saved: %s", file.getFullPathName().toRawUTF8());
    // Both logged outcomes return false, so the caller can tell that the settings were not stored.
    return result == platform::ReplaceResult::written;
}
