// The processor's life: its folders, log file and system report, the
// process-wide state the first instance sets up and the last one clears, the
// store addresses, the GUI scale and the log level it starts with, and its
// destruction, which waits for a hung worker without killing it.
#include "support/ProcessorFixture.h"

#include "core/EventLoopCaller.h"
#include "network/StoreConfig.h"
#include "platform/SaveFileDialog.h"
#include "ui/store/UsersInfoFile.h"

#include <atomic>

namespace
{
// Every test starts with no live processor, a fresh data tree and a plug-in
// folder of its own (where "StoreConfig.xml" is looked for).
class ProcessorLifecycle : public processortest::ProcessorInstancesTest
{
protected:
    // The processors go first, while the hooks are still in place. The hooks are then emptied
    // because the tests install lambdas that refer to their own local variables, which are gone by
    // now and must not be reached from a later test.
    void TearDown() override
    {
        destroyAll();
        platform::setSaveFileChooser ({});
        platform::setFileRevealer ({});
        ProcessorInstancesTest::TearDown();
    }

    juce::File maker() const { return mRoot.getChildFile ("Pellamar"); }
    juce::File productFolder() const { return maker().getChildFile ("Vandrel Orbalune"); }

    // Has to be called before create(), since the configuration is read during construction. The
    // folder is made here because a fresh data tree doesn't have it yet. The body is inserted as
    // raw XML, so special characters must already be escaped.
    void writeConfig (const juce::String& body) const
    {
        productFolder().createDirectory();
        productFolder().getChildFile ("Vandrel Orbalune.cfg").replaceWithText ("<Orbalune>" + body + "</Orbalune>");
    }
};

// The preview download's stop time-out, lowered for one scope.
class ScopedDownloadStopTimeOut
{
public:
    // The time-out is static and thus shared by all download threads. The old value is read in the
    // initialiser list, before the body replaces it, and the destructor puts it back even when an
    // assertion leaves the test early.
    explicit ScopedDownloadStopTimeOut (int timeoutMs) : miSaved (DownloadThread::getStopTimeOutMs())
    {
        DownloadThread::setStopTimeOutMs (timeoutMs);
    }
    ~ScopedDownloadStopTimeOut() { DownloadThread::setStopTimeOutMs (miSaved); }

private:
    int miSaved;
};

// A preview download worker deaf to stop requests: it leaves by itself only
// some time after its stop has been logged as hung (or after ten seconds, when
// that never happens), and records that it did.
class HangingDownloadThread : public DownloadThread
{
public:
    // The flag is shared with the test because the processor deletes this thread object, and the
    // test reads the flag after that. The thread name is the one that the log lines are searched
    // for.
    explicit HangingDownloadThread (std::shared_ptr<std::atomic<bool>> leftByItself)
        : DownloadThread ("previewDownloadThread", 5), mLeftByItself (std::move (leftByItself))
    {
    }

    void run() override
    {
        EventLoopCaller::runWorkerBody (*this,
                                        [this]
                                        {
                                            // Taken before started is set: the test destroys the
                                            // processor only after seeing started, so the line
                                            // about the hung thread can't be logged ahead of this
                                            // mark.
                                            const testhelpers::LogMark mark;
                                            started = true;
                                            const auto end = juce::Time::getMillisecondCounter() + 10000;
                                            // The loop watches the log and not threadShouldExit(),
                                            // which is what makes the worker deaf. The ten seconds
                                            // keep a failing test from hanging for good.
                                            while (!mark.since().contains ("Killed thread: previewDownloadThread") &&
                                                   juce::Time::getMillisecondCounter() < end)
                                                juce::Thread::sleep (5);
                                            // This delay separates waiting from giving up: a
                                            // destructor that returned right after logging would
                                            // leave the flag false.
                                            juce::Thread::sleep (200);
                                            *mLeftByItself = true;
                                        });
    }

    // Written by the worker and polled by the test thread, hence atomic.
    std::atomic<bool> started{false};

private:
    std::shared_ptr<std::atomic<bool>> mLeftByItself;
};

// Keeps the types of the events delivered, in order of arrival. Messages of another class fail the
// cast and are passed over.
struct Listener : AsyncEventHandler::Listener
{
    void eventReceived (const juce::Message& message) override
    {
        if (auto* event = dynamic_cast<const EventMessage*> (&message))
            types.push_back (event->type);
    }
    std::vector<int> types;
};

TEST_F (ProcessorLifecycle, BuildsTheFolderTreeAndTheLogFileUnderTheDataRoot)
{
    create();

    EXPECT_TRUE (productFolder().isDirectory());
    EXPECT_TRUE (maker().getChildFile (gsUsersFolderName).isDirectory());
    EXPECT_TRUE (maker().getChildFile ("Common Files").isDirectory());
    EXPECT_TRUE (productFolder().getChildFile ("OblLogFile.txt").loadFileAsString().contains ("Vandrel Orbalune log"));

    const auto sep = juce::File::getSeparatorString();
    // The maker, product and common folders are stored with a trailing separator, while the
    // cabinet and cache folders below are stored without one. Code that joins a file name to them
    // has to respect the difference.
    EXPECT_EQ (gsMakerFolder.get(), maker().getFullPathName() + sep);
    EXPECT_EQ (gsProductDataFolder.get(), productFolder().getFullPathName() + sep);
    EXPECT_EQ (gsCommonFilesFolder.get(), maker().getChildFile ("Common Files").getFullPathName() + sep);
    EXPECT_EQ (gsCabinetDataFolder.get(), maker().getChildFile ("Obl Cabinets").getFullPathName());
    EXPECT_EQ (gsCabinetFolder.get(), maker().getChildFile ("Cabinets").getFullPathName());
    EXPECT_EQ (gsCacheFolder.get(), maker().getChildFile ("Cabinets").getChildFile ("Cache").getFullPathName());
    EXPECT_EQ (gsUsersFilePath.get(),
               maker().getChildFile (gsUsersFolderName).getChildFile (gsUsersFileName).getFullPathName());
}

TEST_F (ProcessorLifecycle, AReadOnlyUsersFolderLocationIsReported)
{
    // A file where the users folder should be: the folder cannot be created.
    maker().createDirectory();
    maker().getChildFile (gsUsersFolderName).create();
    const testhelpers::LogMark mark;
    create();
    EXPECT_TRUE (mark.since().contains ("Writing error in the directory '" + juce::String (gsUsersFolderName) + "'!"));
    // The failure stays limited to the one folder: "Common Files" lies beside it and can still be
    // created.
    EXPECT_FALSE (mark.since().contains ("'Common Files'"));
}

TEST_F (ProcessorLifecycle, WritesTheSystemReportInOrder)
{
    const testhelpers::LogMark mark;
    create();
    const juce::String stars = juce::String::repeatedString ("*", 45);
    // Items that depend on the machine are given by their opening words only, while the location
    // is checked in full because the fixture chose the folder. The row of stars is listed three
    // times, as it divides and closes the report.
    EXPECT_TRUE (testhelpers::containsInOrder (
        mark.lines(),
        {"Vandrel Orbalune v 4.4.4", "Build Date ", stars, "Operating System name : ", "Computer name : ", "CPU ",
         "RAM size: ", "Language ", stars, "Format : ", "Location: " + mPluginFolder.getFullPathName(),
         "Host name : ", "Num of instances running : 1", "Host path : ", "Host type : ", stars}));
}

TEST_F (ProcessorLifecycle, FirstSecondAndLastInstanceShareTheProcessWideState)
{
    auto& first = create();
    EXPECT_NE (gpStoreConfig, nullptr);
    ASSERT_EQ (gCabinetList.size(), 2);
    EXPECT_EQ (gCabinetList[0].CabName, "Caldora");
    EXPECT_EQ (gCabinetList[1].CabName, "Morvenna");
    EXPECT_NE (gConnectThread.miRunStage.load(), 0); // the sign-in worker was started

    const testhelpers::LogMark afterFirst;
    // The first sign-in has to be over, and its message delivered by the short pump after it,
    // before the second mark is set. A late "CT status" line would otherwise be taken for a second
    // sign-in.
    ASSERT_TRUE (
        testhelpers::pumpUntil ([] { return gConnectThread.miRunStage == 2 && !gConnectThread.isThreadRunning(); }));
    testhelpers::pumpFor (20);
    EXPECT_TRUE (afterFirst.since().contains ("CT status Arg1 = 0"));
    // Kept to show that the second instance uses the same object instead of building a new one.
    auto* storeConfig = gpStoreConfig;

    const testhelpers::LogMark secondMark;
    auto& second = create();
    // Gives a second sign-in time to show up, since the check that follows looks for a missing
    // line.
    testhelpers::pumpFor (50);
    EXPECT_TRUE (secondMark.since().contains ("Num of instances running : 2"));
    EXPECT_FALSE (secondMark.since().contains ("CT status")); // no second sign-in
    EXPECT_EQ (gpStoreConfig, storeConfig);
    EXPECT_EQ (gCabinetList.size(), 2);
    EXPECT_EQ (gProcessorInstances, (std::list<VandrelProcess*>{&first, &second}));

    // The creator of the shared state goes first. The state has to survive, because it belongs to
    // the count of live instances and not to the instance that set it up.
    destroy (first);
    EXPECT_EQ (giNumOfInstancesRunning.load(), 1);
    EXPECT_EQ (gpStoreConfig, storeConfig);
    EXPECT_EQ (gCabinetList.size(), 2);

    // The last instance empties every process-wide list.
    gOfficialCabinets.add (VandrelProcess::makeBuiltInCabinet ("Caldora"));
    // The lists are filled before the last instance goes, so the checks for empty lists can't pass
    // merely because nothing was ever added.
    gMissingCabinetPackages.add ("/cabinets/Missing.pmcab");
    gInternetInfosThread.gaStoreCabItems.add (StoreCabItem());
    UsersInfoFile::getInstance().setCurrentUser (std::make_unique<UserForm>());
    destroy (second);
    EXPECT_EQ (giNumOfInstancesRunning.load(), 0);
    EXPECT_TRUE (gProcessorInstances.empty());
    EXPECT_EQ (gpStoreConfig, nullptr);
    EXPECT_TRUE (gCabinetList.isEmpty());
    EXPECT_TRUE (gOfficialCabinets.isEmpty());
    EXPECT_TRUE (gMissingCabinetPackages.isEmpty());
    EXPECT_TRUE (gInternetInfosThread.gaStoreCabItems.isEmpty());
    EXPECT_EQ (UsersInfoFile::getInstance().getCurrentUser(), nullptr);

    // A new first instance seeds the lists and signs in again.
    const testhelpers::LogMark thirdMark;
    create();
    EXPECT_NE (gpStoreConfig, nullptr);
    EXPECT_EQ (gCabinetList.size(), 2);
    // The mark excludes the same line from the first sign-in, so only a new one ends the wait.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return thirdMark.since().contains ("CT status Arg1 = 0"); }));
}

TEST_F (ProcessorLifecycle, ConstructionAndDestructionRunInTheirOrder)
{
    // The files are laid out before create() because the constructor reads them; the log level and
    // the custom store line below depend on that.
    writeConfig ("<CreateTrace Value=\"1\"/>");
    mPluginFolder.getChildFile ("StoreConfig.xml")
        .replaceWithText ("<cfg><store-server>https://test.invalid/</store-server></cfg>");
    maker().getChildFile (gsUsersFolderName).createDirectory();
    maker().getChildFile (gsUsersFolderName).getChildFile (gsUsersFileName).replaceWithText ("00");

    const testhelpers::LogMark mark;
    auto& processor = create();
    EXPECT_EQ (giLogLevel.load(), 1);
    // A new processor stays suspended after construction.
    EXPECT_TRUE (processor.isSuspended());
    // The lines between the start and the end of the plugins list are file names from the plug-in
    // folder, which is why the StoreConfig.xml written above appears there.
    EXPECT_TRUE (testhelpers::containsInOrder (
        mark.lines(), {"Vandrel Orbalune v 4.4.4", "Num of instances running : 1",
                       "   Custom Store server configuration: https://test.invalid/", "Plugins list - start",
                       "StoreConfig.xml", "Vandrel Orbalune.so", "Plugins list - end",
                       "readPrestashopInfosFile ret = ", "DownloadThread :: DownloadThread"}));

    const testhelpers::LogMark destruction;
    destroy (processor);
    // The processor logs its own destructor first, and the objects it holds follow.
    EXPECT_TRUE (testhelpers::containsInOrder (destruction.lines(), {"~VandrelProcess", "MainTreatment::~MainTreatment",
                                                                     "DownloadThread :: ~DownloadThread"}));
}

TEST_F (ProcessorLifecycle, ComposesTheStoreAddressesFromStoreConfig)
{
    struct Case
    {
        juce::String file;
        juce::String api;
        juce::String logLine; // empty: no custom line
    };
    const juce::String builtIn = getBuiltInStoreRoot();
    // A custom root replaces only the front of the address; the module path, device and version
    // are added to it, and extra parameters come last, with "&amp;" decoded to "&". Blanks around
    // the root are kept. The "%s%n" row requires the root to be handled as plain data, never as a
    // format string. Files that don't parse or that lack the store element fall back to the
    // built-in root without a log line.
    const Case cases[] = {
        {"", builtIn + "modules/pmLicenses/api.php?device=obl&ver=4.4.4", ""},
        {"<cfg><store-server url-extra-parameters=\"a=1&amp;b=2\">https://r.invalid/</store-server></cfg>",
         "https://r.invalid/modules/pmLicenses/api.php?device=obl&ver=4.4.4&a=1&b=2",
         "   Custom Store server configuration: https://r.invalid/ with params:a=1&b=2"},
        {"<cfg><store-server>https://r.invalid/</store-server></cfg>",
         "https://r.invalid/modules/pmLicenses/api.php?device=obl&ver=4.4.4",
         "   Custom Store server configuration: https://r.invalid/"},
        {"<cfg><store-server> https://r.invalid/%s%n </store-server></cfg>",
         " https://r.invalid/%s%n modules/pmLicenses/api.php?device=obl&ver=4.4.4",
         "   Custom Store server configuration:  https://r.invalid/%s%n "},
        // Only an https store is taken.
        {"<cfg><store-server>http://r.invalid/</store-server></cfg>",
         builtIn + "modules/pmLicenses/api.php?device=obl&ver=4.4.4", ""},
        {"<cfg><store-server>unclosed", builtIn + "modules/pmLicenses/api.php?device=obl&ver=4.4.4", ""},
        {"<cfg><other/></cfg>", builtIn + "modules/pmLicenses/api.php?device=obl&ver=4.4.4", ""},
    };

    for (const auto& c : cases)
    {
        const auto configFile = mPluginFolder.getChildFile ("StoreConfig.xml");
        // Removes the file of the previous case, so that the empty case really runs without one.
        configFile.deleteFile();
        if (c.file.isNotEmpty())
            configFile.replaceWithText (c.file);

        const testhelpers::LogMark mark;
        auto& processor = create();
        EXPECT_EQ (gsStoreApiUrl.get(), c.api) << c.file;
        EXPECT_EQ (gsStoreModulesUrl.get(), gsStoreRootUrl.get() + "modules/pmLicenses/");
        if (c.logLine.isEmpty())
            EXPECT_FALSE (mark.since().contains ("Custom Store server configuration")) << c.file;
        else
            EXPECT_TRUE (mark.lines().contains (c.logLine)) << c.file;
        // Each case needs a first instance of its own, because a further instance would reuse the
        // store configuration already loaded.
        destroy (processor);
    }
}

TEST_F (ProcessorLifecycle, BuiltInStoreRootIsNeverLogged)
{
    const testhelpers::LogMark mark;
    // Creating and destroying at once puts the whole life of the processor after the mark. No
    // StoreConfig.xml is written, so the built-in root is in use.
    destroy (create());
    EXPECT_FALSE (mark.since().contains (getBuiltInStoreRoot()));
}

TEST_F (ProcessorLifecycle, ChoosesTheGuiScaleFromTheMainDisplay)
{
    struct Case
    {
        int width, height, size;
        float ratio;
    };
    // The second and third cases miss the larger size by one pixel, in width and in height, and
    // the last meets both limits exactly. The larger scale thus needs at least 1660 by 950.
    const Case cases[] = {{1600, 900, 0, 0.5f}, {1659, 1200, 0, 0.5f}, {1920, 949, 0, 0.5f}, {1660, 950, 1, 0.75f}};
    for (const auto& c : cases)
    {
        // Must be set before create(), since the scale is chosen during construction.
        platform::setMainDisplayUsableAreaOverride (juce::Rectangle<int> (0, 0, c.width, c.height));
        auto& processor = create();
        EXPECT_EQ (processor.miGuiSize, c.size) << c.width << "x" << c.height;
        EXPECT_EQ (processor.mfGuiSizeRatio, c.ratio);
        destroy (processor);
    }
}

TEST_F (ProcessorLifecycle, StartsWithTheParameterDefaultsAndTwoChannels)
{
    auto& processor = create();
    // Index 142 is 3 + 70 + 69, the pan of channel 1, and 1402 is the pan of channel 19. They
    // start at 1, while channel 0 keeps the descriptor default of 0.
    EXPECT_EQ (processor.getParameter (142), 1.0f);
    EXPECT_EQ (processor.getParameter (1402), 1.0f);
    EXPECT_EQ (processor.getParameter (72), gParameterDescriptors[72].normalisedDefault);
    // This array still holds the descriptor default 0 for channel 1, although getParameter (142)
    // gives 1; the two can't be used in place of each other.
    EXPECT_EQ (processor.mfAudioParam[1][72], gParameterDescriptors[72].normalisedDefault);
    EXPECT_EQ (processor.miNumChannels, 2);
    // Version 4.4.4 with one byte for each part: 4 * 65536 + 4 * 256 + 4 = 263172.
    EXPECT_EQ (processor.miPackedVersion, 263172);
    EXPECT_TRUE (processor.mbArcadeMode);
    EXPECT_EQ (processor.mpPowerAmp[1] != nullptr, true);
    // With two channels in use, index 2 is the first without a reverb.
    EXPECT_EQ (processor.mpReverb[2], nullptr);
    EXPECT_TRUE (processor.mbImpulseUnavailable[19]);
    EXPECT_EQ (processor.mMicSlots[20][7].imageIndex, 3);
    EXPECT_EQ (processor.mMicSlots[0][0].id, -1);
    EXPECT_TRUE (processor.mFilterThread.isThreadRunning());
}

TEST_F (ProcessorLifecycle, ReadsTheLogLevelFromTheConfigurationFile)
{
    struct Case
    {
        juce::String body;
        int level;
    };
    // The element name is matched without regard to case. A missing value or a missing element
    // gives level 0.
    const Case cases[] = {
        {"<CreateTrace Value=\"2\"/>", 2}, {"<createtrace Value=\"3\"/>", 3}, {"<CreateTrace/>", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        // Starting from 3 shows that the cases expecting 0 really reset a level left over from an
        // earlier instance.
        giLogLevel = 3;
        writeConfig (c.body);
        auto& processor = create();
        EXPECT_EQ (giLogLevel.load(), c.level) << c.body;
        destroy (processor);
    }
}

TEST_F (ProcessorLifecycle, AHungPreviewDownloadIsLoggedWithItsStackAndWaitedFor)
{
    // Short enough for the worker to be found hung quickly, and declared first so that it still
    // applies while the processor is destroyed.
    const ScopedDownloadStopTimeOut timeOut (50);
    writeConfig ("<CreateTrace Value=\"1\"/>");
    auto& processor = create();
    auto leftByItself = std::make_shared<std::atomic<bool>> (false);
    auto* hanging = new HangingDownloadThread (leftByItself);
    // The processor owns the thread from here on, so the raw pointer must not be used after
    // destroy().
    processor.mpPreviewDownloadThread.reset (hanging);
    hanging->launch();
    // Without this wait the thread could be stopped before its body runs, and nothing would hang.
    while (!hanging->started)
        juce::Thread::sleep (1);

    const testhelpers::LogMark mark;
    destroy (processor);

    // The destruction returned only once the worker had left at its own pace.
    EXPECT_TRUE (leftByItself->load());
    EXPECT_TRUE (testhelpers::containsInOrder (mark.lines(),
                                               {"~VandrelProcess", "Killed thread: previewDownloadThread", "Stack: "}));
}

TEST_F (ProcessorLifecycle, AnEventForAProcessorThatIsGoneIsDropped)
{
    // Declared before the processor and never removed from it, so it has to outlive the pump
    // below.
    Listener editor;
    auto& processor = create();
    processor.mEventHandler.addListener (&editor);
    // The event is only queued here. The processor is destroyed before the message loop runs, and
    // the pump then gives the queued message its chance to arrive.
    processor.mEventHandler.postEvent (kEventStoreInfoLoaded, -1);
    destroy (processor);
    testhelpers::pumpFor (50);
    EXPECT_TRUE (editor.types.empty());
}

TEST_F (ProcessorLifecycle, TheRemainingInstanceKeepsWritingToTheLogFile)
{
    auto& first = create();
    auto& second = create();
    // The newest instance's logger is the current one. When that instance closes, the pointer must
    // move to a logger still alive, and it becomes null only after the last one.
    EXPECT_EQ (gpFileLogger, second.getFileLogger());
    destroy (second);
    EXPECT_EQ (gpFileLogger, first.getFileLogger());

    writeLogAlways (gsLogText, "still logging after the newest instance closed");
    EXPECT_TRUE (productFolder()
                     .getChildFile ("OblLogFile.txt")
                     .loadFileAsString()
                     .contains ("still logging after the newest instance closed"));

    destroy (first);
    EXPECT_EQ (gpFileLogger, nullptr);
}

TEST_F (ProcessorLifecycle, ScopedGuardsRestoreThePreviousState)
{
    auto& processor = create();
    ASSERT_TRUE (processor.isSuspended());
    // The processor starts suspended, so this is switched off first; otherwise the guard would
    // have nothing to change and nothing to restore.
    processor.suspendProcessing (false);
    {
        const ScopedSuspendProcessing suspend (processor);
        const ScopedLoadingFlag loading (processor);
        EXPECT_TRUE (processor.isSuspended());
        EXPECT_TRUE (processor.isLoadingState());
    }
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_FALSE (processor.isLoadingState());
}

TEST_F (ProcessorLifecycle, SavingTheLogDumpsTheChannelsInUseAndCopiesTheFile)
{
    auto& processor = create();
    // A late sign-in line could fall inside the parameter dump and spoil the count of its lines.
    waitForTheSignIn();
    const auto target = mRoot.getChildFile ("saved.log");
    // Old contents in the target show that the copy replaces the file instead of adding to it.
    target.replaceWithText ("old contents");
    platform::SaveFileRequest asked;
    platform::setSaveFileChooser (
        [&] (const platform::SaveFileRequest& r)
        {
            asked = r;
            return target;
        });
    juce::File revealed;
    platform::setFileRevealer ([&] (const juce::File& f) { revealed = f; });

    const testhelpers::LogMark mark;
    processor.saveLogFileAs();

    EXPECT_EQ (asked.title, "save the log file as");
    EXPECT_EQ (asked.filePatterns, "*.log");
    EXPECT_TRUE (asked.warnAboutOverwriting);
    const auto lines = mark.lines();
    const int open = lines.indexOf ("**********************Params**********************");
    const int close = lines.indexOf ("**************************************************");
    // indexOf gives -1 for a missing line, so this has to stop the test before the positions are
    // used.
    ASSERT_GE (open, 0);
    // Three global parameters and two channels of 70 make 143 lines.
    ASSERT_EQ (close - open - 1, 143); // globals and channels 0 and 1
    EXPECT_TRUE (lines[open + 1].startsWith ("0 - " + juce::String (gParameterDescriptors[0].name) + " : "));
    EXPECT_TRUE (
        lines[close - 1].startsWith ("1 - " + juce::String (gParameterDescriptors[72].name) + " : 1.000000 | "));

    EXPECT_EQ (revealed, target);
    // The copy contains the dump as well as the log's heading, so the dump must be written before
    // the file is copied.
    const auto saved = target.loadFileAsString();
    EXPECT_FALSE (saved.contains ("old contents"));
    EXPECT_TRUE (saved.contains ("Vandrel Orbalune log"));
    EXPECT_TRUE (saved.contains ("**********************Params**********************"));
}

TEST_F (ProcessorLifecycle, SavingTheLogOntoItselfOnlyRevealsItAndCancellingDoesNothing)
{
    auto& processor = create();
    waitForTheSignIn();
    const auto logFile = VandrelProcess::getLogFile();
    juce::File revealed;
    platform::setFileRevealer ([&] (const juce::File& f) { revealed = f; });

    // An empty file stands for a cancelled dialog. The log must stay untouched, which means that
    // the dump waits for the answer of the dialog.
    platform::setSaveFileChooser ([] (const platform::SaveFileRequest&) { return juce::File(); });
    const testhelpers::LogMark cancelled;
    processor.saveLogFileAs();
    EXPECT_EQ (cancelled.since(), "");
    EXPECT_EQ (revealed, juce::File());

    // With the log file as its own target nothing needs copying, and the file must still exist
    // afterwards.
    platform::setSaveFileChooser ([&] (const platform::SaveFileRequest&) { return logFile; });
    processor.saveLogFileAs();
    EXPECT_EQ (revealed, logFile);
    EXPECT_TRUE (logFile.existsAsFile());
}
} // namespace
