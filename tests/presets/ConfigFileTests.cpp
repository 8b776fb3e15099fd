#include "support/TestHelpers.h"

#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"
#include "presets/MainTreatment.h"

#include <gtest/gtest.h>

namespace
{
class ConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = testhelpers::useFreshDataRoot();
        platform::setPluginLibraryFileOverride (mRoot.getChildFile ("plugins").getChildFile ("Vandrel Orbalune.so"));
        platform::setMainDisplayUsableAreaOverride (juce::Rectangle<int> (0, 0, 1920, 1080));
    }

    void TearDown() override
    {
        platform::setPluginLibraryFileOverride ({});
        platform::setMainDisplayUsableAreaOverride (std::nullopt);
    }

    juce::File configFile() const
    {
        return mRoot.getChildFile ("Pellamar").getChildFile ("Vandrel Orbalune").getChildFile ("Vandrel Orbalune.cfg");
    }

    void writeConfig (const juce::String& body) const
    {
        configFile().getParentDirectory().createDirectory();
        configFile().replaceWithText ("<Orbalune>" + body + "</Orbalune>");
    }

    juce::File mRoot;
};

TEST_F (ConfigFile, ReadsTheSettingsByTheirRules)
{
    struct Case
    {
        juce::String body;
        std::function<void (VandrelProcess&)> check;
    };
    const Case cases[] = {
        {"<GUISize value=\"0.8\"/>",
         [] (VandrelProcess& p)
         {
             EXPECT_EQ (p.miGuiSize, 0);
             EXPECT_EQ (p.mfGuiSizeRatio, 0.5f);
         }},
        {"<GUISize value=\"1\"/>",
         [] (VandrelProcess& p)
         {
             EXPECT_EQ (p.miGuiSize, 2);
             EXPECT_EQ (p.mfGuiSizeRatio, 1.0f);
         }},
        {"<UpdateAlerts value=\"1\"/>", [] (VandrelProcess& p) { EXPECT_FALSE (p.mbUpdateAlerts); }},
        {"<UpdateAlerts Value=\"yes\"/>", [] (VandrelProcess& p) { EXPECT_TRUE (p.mbUpdateAlerts); }},
        {"<SHOWWELCOMEVENDARIAWINDOW value=\"0\"/>",
         [] (VandrelProcess& p) { EXPECT_FALSE (p.mbShowWelcomeVendariaWindow); }},
        {"<UserIROffet/>", [] (VandrelProcess&) { EXPECT_EQ (giUserImpulseAlignMode.load(), 1); }},
        {"<UserIROffet value=\"2\"/>", [] (VandrelProcess&) { EXPECT_EQ (giUserImpulseAlignMode.load(), 2); }},
        {"<ArcadeMode/>",
         [] (VandrelProcess& p)
         {
             EXPECT_TRUE (p.mbArcadeMode);
             EXPECT_EQ (p.getParameter (2), 1.0f);
         }},
        {"", [] (VandrelProcess& p) { EXPECT_EQ (p.getParameter (2), 0.0f); }},
        {"<UserImpulses Path=\"/no/such/folder\"/>", [] (VandrelProcess& p)
         { EXPECT_TRUE (p.getUserImpulseFolder().endsWith ("Impulses" + juce::File::getSeparatorString())); }},
    };

    for (const auto& c : cases)
    {
        writeConfig (c.body);
        auto processor = std::make_unique<VandrelProcess>();
        c.check (*processor);
        EXPECT_FALSE (processor->isLoadingState()) << c.body;
        processor.reset();
    }
}

TEST_F (ConfigFile, SavingWritesTheSettingsAndDropsTheTraceLevel)
{
    writeConfig ("<CreateTrace Value=\"2\"/><GUISize value=\"0.75\"/>");
    auto processor = std::make_unique<VandrelProcess>();
    EXPECT_EQ (giLogLevel.load(), 2);

    const auto presets = mRoot.getChildFile ("presets");
    presets.createDirectory();
    processor->mpMainTreatment->setPresetFolder (presets.getFullPathName());
    processor->saveConfig();

    const auto saved = juce::parseXML (configFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "Orbalune");
    EXPECT_EQ (saved->getIntAttribute ("Version"), 4);
    EXPECT_EQ (saved->getChildByName ("CreateTrace"), nullptr);
    EXPECT_EQ (saved->getChildByName ("GUISize")->getStringAttribute ("value"), "0.75");
    EXPECT_EQ (saved->getChildByName ("PresetFolder")->getStringAttribute ("Path"), presets.getFullPathName());
    EXPECT_EQ (saved->getChildByName ("UserImpulses"), nullptr); // its folder does not exist
    processor.reset();
}
} // namespace
