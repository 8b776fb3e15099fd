/*
 * Runs whole processors against a settings file below a fresh data root. Constructing a processor
 * reads the file, and saveConfig writes it back, so a test prepares the XML first, then
 * constructs, then looks at the processor or at the file. The log level and the impulse alignment
 * are process-wide, so they outlive the processor that read them and can leak from one case into
 * the next. The remaining tests cover moving an old file, a read-only file and two processors
 * writing at once.
 */
#include "support/TestHelpers.h"

#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "platform/FileReplacement.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"
#include "presets/MainTreatment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class ConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = testhelpers::useFreshDataRoot();
        // The old settings file is looked for beside the plugin library, so this path decides
        // where that is. It must be set before a processor is constructed, as must the display
        // area, which is fixed so that the machine's own screen has no say in the window size.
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

    // Takes the inside of the root element as raw XML, so the caller has to escape values. The
    // folder is made first because a fresh data root does not have it yet.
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
    // Sizes 0.75 and 1 give indices 1 and 2, and anything else, such as 0.8 or no value, falls
    // back to index 0 and ratio 0.5. Tag names match in any case, and the first match wins, so
    // guisize beats the GUISize after it. Attribute names do not: the alerts and the trace level
    // read Value, and a lower-case value counts as missing. The trace level is capped, so 9
    // becomes 3.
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
             // The bare tag is enough to switch Arcade mode on, and host parameter 2 has to follow
             // the flag.
             EXPECT_TRUE (p.mbArcadeMode);
             EXPECT_EQ (p.getParameter (2), 1.0f);
         }},
        {"", [] (VandrelProcess& p) { EXPECT_EQ (p.getParameter (2), 0.0f); }},
        {"<UserImpulses Path=\"/no/such/folder\"/>", [] (VandrelProcess& p)
         { EXPECT_TRUE (p.getUserImpulseFolder().endsWith ("Impulses" + juce::File::getSeparatorString())); }},
        {"<PresetFolder Path=\"/no/such/folder\"/>",
         [] (VandrelProcess& p) {
             // A stored folder that does not exist is dropped for the default one, whose path ends
             // in a separator.
             EXPECT_TRUE (p.mpMainTreatment->getPresetFolder().endsWith ("Presets" + juce::File::getSeparatorString()));
         }},
        {"<guisize value=\"0.75\"/><GUISize value=\"1\"/>", [] (VandrelProcess& p) { EXPECT_EQ (p.miGuiSize, 1); }},
        {"<GUISize/>", [] (VandrelProcess& p) { EXPECT_EQ (p.mfGuiSizeRatio, 0.5f); }},
        {"<ArcadeMode value=\"0\"/>", [] (VandrelProcess& p) { EXPECT_FALSE (p.mbArcadeMode); }},
        {"<ShowWelcomeVendariaWindow/>", [] (VandrelProcess& p) { EXPECT_FALSE (p.mbShowWelcomeVendariaWindow); }},
        {"<ConvertArcadeAlerts Value=\"t\"/>", [] (VandrelProcess& p) { EXPECT_TRUE (p.mbConvertArcadeAlerts); }},
        {"<CreateTrace Value=\"2\"/>", [] (VandrelProcess&) { EXPECT_EQ (giLogLevel.load(), 2); }},
        {"<CreateTrace Value=\"9\"/>", [] (VandrelProcess&) { EXPECT_EQ (giLogLevel.load(), 3); }},
        {"<CreateTrace value=\"2\"/>", [] (VandrelProcess&) { EXPECT_EQ (giLogLevel.load(), 0); }},
    };

    for (const auto& c : cases)
    {
        writeConfig (c.body);
        // The level is process-wide. The last case expects 0 right after one that leaves 3, so it
        // is reset each time.
        giLogLevel = 0;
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

    // The folder is made for real, since an entry can be left out when its folder is missing, as
    // the UserImpulses check below shows.
    const auto presets = mRoot.getChildFile ("presets");
    presets.createDirectory();
    processor->mpMainTreatment->setPresetFolder (presets.getFullPathName());
    processor->saveConfig();

    const auto saved = juce::parseXML (configFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "Orbalune");
    EXPECT_EQ (saved->getIntAttribute ("Version"), 4);
    // The level applied when the file was read, but saving drops it, so tracing lasts for one
    // session unless it is asked for again.
    EXPECT_EQ (saved->getChildByName ("CreateTrace"), nullptr);
    EXPECT_EQ (saved->getChildByName ("GUISize")->getStringAttribute ("value"), "0.75");
    EXPECT_EQ (saved->getChildByName ("PresetFolder")->getStringAttribute ("Path"), presets.getFullPathName());
    EXPECT_EQ (saved->getChildByName ("UserImpulses"), nullptr); // its folder does not exist
    processor.reset();
    giLogLevel = 0;
}

TEST_F (ConfigFile, AnOldFileBesideThePluginMovesOnlyWhenTheNewOneIsMissing)
{
    const auto oldFile = mRoot.getChildFile ("plugins").getChildFile ("Vandrel Orbalune.cfg");
    oldFile.getParentDirectory().createDirectory();
    oldFile.replaceWithText ("<Orbalune><GUISize value=\"1\"/></Orbalune>");
    {
        // The inner scope destroys this processor before the second half sets up both files. The
        // size tells which file was read: index 2 is the old file, index 1 the new one.
        const auto processor = std::make_unique<VandrelProcess>();
        EXPECT_EQ (processor->miGuiSize, 2);
    }
    EXPECT_FALSE (oldFile.exists());
    EXPECT_TRUE (configFile().existsAsFile());

    // With both there, the old one stays where it is and is ignored.
    writeConfig ("<GUISize value=\"0.75\"/>");
    oldFile.replaceWithText ("<Orbalune><GUISize value=\"1\"/></Orbalune>");
    const auto processor = std::make_unique<VandrelProcess>();
    EXPECT_EQ (processor->miGuiSize, 1);
    EXPECT_TRUE (oldFile.existsAsFile());
}

TEST_F (ConfigFile, AReadOnlyFileIsReadButNotReplacedAndTheSaveSaysSo)
{
    writeConfig ("<GUISize value=\"1\"/>");
    const auto before = configFile().loadFileAsString();
    ASSERT_TRUE (configFile().setReadOnly (true));
    auto processor = std::make_unique<VandrelProcess>();
    EXPECT_EQ (processor->miGuiSize, 2);
    EXPECT_TRUE (platform::isReadOnlyFile (configFile())); // not made writable
    // The failed save is reported by its result and leaves the content alone. Once the file is
    // writable again, the same processor can save without being rebuilt.
    EXPECT_FALSE (processor->saveConfig());
    EXPECT_EQ (configFile().loadFileAsString(), before);
    configFile().setReadOnly (false);
    EXPECT_TRUE (processor->saveConfig());
    processor.reset();
}

TEST_F (ConfigFile, TwoInstancesSavingAtOnceLeaveOneWholeFile)
{
    writeConfig ("");
    auto first = std::make_unique<VandrelProcess>();
    auto second = std::make_unique<VandrelProcess>();
    // Different sizes show which processor wrote last.
    first->mfGuiSizeRatio = 1.0f;
    second->mfGuiSizeRatio = 0.75f;
    // The file written above has no ArcadeMode element, which the loop below counts as broken. One
    // complete save must therefore come before the first read.
    ASSERT_TRUE (first->saveConfig());
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0}, reads{0};
    auto saver = [&stop] (VandrelProcess& p)
    {
        while (!stop)
            p.saveConfig();
    };
    std::thread a (saver, std::ref (*first));
    std::thread b (saver, std::ref (*second));
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryBlock content;
        platform::readFileContent (configFile(), content);
        const auto xml = juce::parseXML (content.toString());
        // A torn file either fails to parse or lacks an element that a complete save writes, so
        // both count.
        if (xml == nullptr || xml->getChildByName ("ArcadeMode") == nullptr)
            ++broken;
        ++reads;
    }
    // Both threads must have ended before the last file is judged and before the processors they
    // use are destroyed.
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ (broken.load(), 0) << "of " << reads.load() << " reads";
    const auto last = juce::parseXML (configFile());
    ASSERT_NE (last, nullptr);
    const auto size = last->getChildByName ("GUISize")->getStringAttribute ("value");
    EXPECT_TRUE (size == "1" || size == "0.75") << size;
    // No temporary file is left beside it.
    EXPECT_EQ (configFile()
                   .getParentDirectory()
                   .findChildFiles (juce::File::findFiles, false, "*.cfg*", juce::File::FollowSymlinks::no)
                   .size(),
               1);
    first.reset();
    second.reset();
}
} // namespace
