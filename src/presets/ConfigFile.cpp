// The global configuration file "Vandrel Orbalune.cfg" in the product folder:
// read by every processor when it is built, rewritten whenever one of its
// settings changes (the last writer wins).
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "core/VandrelProcess.h"
#include "platform/FileAttributes.h"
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

juce::String folderPath (const juce::String& makerFolder, const char* name)
{
    return juce::File (makerFolder).getChildFile (name).getFullPathName() + juce::File::getSeparatorString();
}

float guiSizeRatioOf (int index)
{
    return index == 0 ? 0.5f : (index == 1 ? 0.75f : 1.0f);
}
} // namespace

juce::File VandrelProcess::getConfigFile()
{
    return juce::File (gsProductDataFolder.get()).getChildFile (kConfigFileName);
}

void VandrelProcess::loadConfig()
{
    if (mpMainTreatment == nullptr)
        return;

    const ScopedLoadingFlag loading (*this);
    const auto maker = gsMakerFolder.get();
    const auto defaultImpulses = folderPath (maker, "Impulses");
    const auto defaultPresets = folderPath (maker, "Presets");

    // An older file beside the plug-in moves to the product folder.
    const auto file = getConfigFile();
    const auto oldFile = platform::getPluginLibraryFile().getParentDirectory().getChildFile (kConfigFileName);
    if (oldFile.existsAsFile() && !file.exists())
        oldFile.moveFileTo (file);

    mpMainTreatment->setPresetFolder (defaultPresets);
    setUserImpulseFolder (defaultImpulses);

    if (!file.existsAsFile())
        return;
    platform::clearReadOnly (file, false);
    const auto root = juce::parseXML (file);
    if (root == nullptr)
        return;

    if (const auto* e = findElement (*root, "PresetFolder"))
    {
        const auto path = e->getStringAttribute ("Path");
        mpMainTreatment->setPresetFolder (
            juce::File::isAbsolutePath (path) && juce::File (path).isDirectory() ? path : defaultPresets);
    }
    if (const auto* e = findElement (*root, "UserImpulses"))
    {
        const auto path = e->getStringAttribute ("Path");
        setUserImpulseFolder (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory() ? path
                                                                                                   : defaultImpulses);
    }
    scanUserImpulseFolder();
    mFilterThread.setUserImpulseFolder (msUserImpulseFolder);

    if (const auto* e = findElement (*root, "UpdateAlerts"))
        mbUpdateAlerts = e->getBoolAttribute ("Value", false);
    if (const auto* e = findElement (*root, "CreateTrace"))
        giLogLevel = e->getIntAttribute ("Value", 0);
    if (const auto* e = findElement (*root, "ConvertArcadeAlerts"))
        mbConvertArcadeAlerts = e->getBoolAttribute ("Value", false);
    if (const auto* e = findElement (*root, "ShowWelcomeVendariaWindow"))
        mbShowWelcomeVendariaWindow = e->getIntAttribute ("value", 0) != 0;
    else
        mbShowWelcomeVendariaWindow = true;
    if (const auto* e = findElement (*root, "UserIROffet"))
        giUserImpulseAlignMode = e->getIntAttribute ("value", 1);
    if (const auto* e = findElement (*root, "GUISize"))
    {
        const double ratio = e->getDoubleAttribute ("value", 0.0);
        miGuiSize = ratio == 0.75 ? 1 : (ratio == 1.0 ? 2 : 0);
        mfGuiSizeRatio = guiSizeRatioOf (miGuiSize);
    }

    const auto* arcade = findElement (*root, "ArcadeMode");
    const bool arcadeOn = arcade != nullptr && arcade->getBoolAttribute ("value", true);
    setParameterThroughHost (kDescArcadeMode, arcadeOn ? 1.0f : 0.0f);
    if (arcadeOn)
        setArcadeMode (true, true);
}

void VandrelProcess::saveConfig()
{
    juce::XmlElement root ("Orbalune");
    root.setAttribute ("Version", giVersionMajor);
    root.setAttribute ("SubVersion", giVersionMinor);
    root.setAttribute ("SubSubVersion", giVersionPatch);

    if (mpMainTreatment != nullptr && juce::File (mpMainTreatment->getPresetFolder()).isDirectory())
        root.createNewChildElement ("PresetFolder")->setAttribute ("Path", mpMainTreatment->getPresetFolder());
    if (juce::File::isAbsolutePath (msUserImpulseFolder) && juce::File (msUserImpulseFolder).isDirectory())
        root.createNewChildElement ("UserImpulses")->setAttribute ("Path", msUserImpulseFolder);
    root.createNewChildElement ("UpdateAlerts")->setAttribute ("Value", mbUpdateAlerts ? 1 : 0);
    root.createNewChildElement ("ConvertArcadeAlerts")->setAttribute ("Value", mbConvertArcadeAlerts ? 1 : 0);
    root.createNewChildElement ("ShowWelcomeVendariaWindow")
        ->setAttribute ("value", mbShowWelcomeVendariaWindow ? 1 : 0);
    root.createNewChildElement ("UserIROffet")->setAttribute ("value", giUserImpulseAlignMode.load());
    root.createNewChildElement ("GUISize")->setAttribute (
        "value", mfGuiSizeRatio == 0.5f ? "0.5" : (mfGuiSizeRatio == 0.75f ? "0.75" : "1"));
    root.createNewChildElement ("ArcadeMode")->setAttribute ("value", mbArcadeMode ? 1 : 0);

    const auto file = getConfigFile();
    file.deleteFile();
    root.writeTo (file);
    platform::clearReadOnly (file, false);
}
