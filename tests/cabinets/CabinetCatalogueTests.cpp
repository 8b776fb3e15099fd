// The process-wide cabinet catalogue: its sort order, the rebuild from the
// cabinet folder (built-in cabinets first, installed ones after, missing
// packages listed), the pass after downloads, a rebuild on a worker that is
// stopped, and the catalogue that the instances of a process share.
#include "CabinetPackageWriter.h"
#include "support/CabinetFixtures.h"
#include "support/ProcessorFixture.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/EventLoopCaller.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "dsp/VandrelSimulationHP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
constexpr int kGuitar = 0, kBass = 1;

// The size index of a size label in the table.
int sizeIndexOf (const char* label)
{
    for (int i = 0; i < 30; ++i)
        if (juce::String (gCabinetSizeNames[i]) == label)
            return i;
    return -1;
}

CabinetDescription recordOf (const juce::String& name, int sizeIndex, int type = kGuitar)
{
    CabinetDescription record;
    record.CabName = name;
    record.CabSize = sizeIndex;
    record.CabType = type;
    return record;
}

juce::StringArray namesOf (const juce::Array<CabinetDescription>& records)
{
    juce::StringArray names;
    for (const auto& r : records)
        names.add (r.CabName);
    return names;
}

// The catalogue as the first processor leaves it, restored afterwards.
class CabinetCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (giNumOfInstancesRunning.load(), 0);
        CabinetFixtures::useBuiltInCabinetListAlone();
        mSavedCabinetFolder = gsCabinetFolder.get();
        gsCabinetFolder.set (mFolder.get().getFullPathName());
    }

    void TearDown() override
    {
        gsCabinetFolder.set (mSavedCabinetFolder);
        emptyCabinetCatalogue();
        giNumOfficialCabinets = 0;
    }

    // A package and, unless told otherwise, its data file with a valid header.
    juce::File installCabinet (const juce::String& name, const char* size, int instrument = kGuitar,
                               bool withPackage = true, bool withDataFile = true, int headerLength = 216)
    {
        ImpulseBankWriter::HeaderFields fields;
        fields.name = name.toStdString();
        fields.sizeIndex = sizeIndexOf (size);
        fields.instrument = instrument;
        fields.open = 1;
        fields.headerLength = headerLength;
        fields.micNames[0] = "Dyn 57";
        if (withPackage)
            mFolder.write (name + ".pmcab", {0x78, 0x9c});
        if (withDataFile)
            mFolder.write (name + ".obl", ImpulseBankWriter::makeDataFile (
                                              ImpulseBankWriter::makeHeader (fields),
                                              std::vector<uint8_t> ((size_t)ImpulseBank::kBankBytes, 0), 12));
        return mFolder.get().getChildFile (name + ".pmcab");
    }

    CabinetFixtures::TempFolder mFolder;
    juce::String mSavedCabinetFolder;
};

//==============================================================================
TEST_F (CabinetCatalogue, SortsGuitarsBySizeLabelThenNameAndKeepsTheBuiltInsFirst)
{
    seedOfficialCabinets();
    for (const auto& r : {recordOf ("Bass 1x15", sizeIndexOf ("1x15"), kBass), recordOf ("Beta", sizeIndexOf ("2x12")),
                          recordOf ("Four Twelve", sizeIndexOf ("4x12")), recordOf ("Ten Ten", sizeIndexOf ("10x10")),
                          recordOf ("Unknown", 30), recordOf ("alpha", sizeIndexOf ("2x12")),
                          recordOf ("Four Six", sizeIndexOf ("4x6 ")), recordOf ("Negative", -1)})
    {
        addOfficialCabinet (r);
    }
    sortOfficialCabinets();

    // Caldora (4x12) and Morvenna (2x12) would sort elsewhere; " -- " comes
    // before every digit, "10" before "2" as text, "4x6 " before "4x12" by
    // number, names ignore case, and the bass cabinet comes last.
    EXPECT_EQ (namesOf (gOfficialCabinets),
               juce::StringArray ({"Caldora", "Morvenna", "Negative", "Unknown", "Ten Ten", "alpha", "Beta", "Four Six",
                                   "Four Twelve", "Bass 1x15"}));

    clearCabinetCatalogue();
    seedOfficialCabinets();
    sortOfficialCabinets();
    EXPECT_EQ (namesOf (gOfficialCabinets), juce::StringArray ({"Caldora", "Morvenna"}));
}

TEST_F (CabinetCatalogue, ComparesByTypeSizeAndNameAsTheSortDoes)
{
    EXPECT_LT (compareCabinetDescriptions (recordOf ("Z", sizeIndexOf ("8x12")), recordOf ("A", 0, kBass)), 0);
    EXPECT_LT (compareCabinetDescriptions (recordOf ("A", sizeIndexOf ("1x12")), recordOf ("A", sizeIndexOf ("2x10"))),
               0);
    EXPECT_LT (compareCabinetDescriptions (recordOf ("A", sizeIndexOf ("4x10")), recordOf ("A", sizeIndexOf ("4x12"))),
               0);
    EXPECT_EQ (compareCabinetDescriptions (recordOf ("same", 5), recordOf ("SAME", 5)), 0);
    EXPECT_GT (compareCabinetDescriptions (recordOf ("A", sizeIndexOf ("2x12")), recordOf ("A", 31)), 0);
}

TEST_F (CabinetCatalogue, MissingPackagesOfBuiltInNamesAreNotListedAndRemovalOutsideTheListIsHarmless)
{
    addMissingCabinetPackage ("C:\\Pellamar\\Cabinets\\Caldora.pmcab");
    addMissingCabinetPackage ("/cabinets/Morvenna.pmcab");
    addMissingCabinetPackage ("/cabinets/Vintage.pmcab");
    EXPECT_EQ (gMissingCabinetPackages, juce::StringArray ({"/cabinets/Vintage.pmcab"}));
    removeMissingCabinetPackage (1);
    removeMissingCabinetPackage (-1);
    EXPECT_EQ (gMissingCabinetPackages.size(), 1);
    removeMissingCabinetPackage (0);
    EXPECT_TRUE (gMissingCabinetPackages.isEmpty());
}

//==============================================================================
// The cabinet folder holds installed cabinets, a built-in's package, a data
// file whose header fails its check, a package without a data file, and
// data files without packages.
TEST_F (CabinetCatalogue, ARebuildTakesInTheInstalledCabinetsAfterTheBuiltInsAndListsTheMissingPackages)
{
    const auto vintage = installCabinet ("Vintage", "4x12");
    installCabinet ("Bassman", "4x10", kBass);
    installCabinet ("Studio", "1x12");
    installCabinet ("Caldora", "2x12");
    installCabinet ("Broken", "2x12", kGuitar, true, true, 215);
    const auto gone = installCabinet ("Gone", "2x12", kGuitar, true, false);
    const auto orphan = installCabinet ("Orphan", "2x12", kGuitar, false, true);
    installCabinet ("Morvenna", "2x12", kGuitar, false, true);
    mFolder.write ("notes.txt", {'x'});

    juce::StringArray unpacked, described;
    CabinetPackageSteps steps;
    steps.unpackPackage = [&] (const juce::String& path, bool&, const juce::String&)
    {
        unpacked.add (juce::File (path).getFileName());
        return true;
    };
    steps.parseDescription = [&] (const juce::String& path) { described.add (juce::File (path).getFileName()); };

    const auto expected = findExpectedCabinets();
    rebuildCabinetCatalogue (expected, steps);

    EXPECT_EQ (namesOf (gOfficialCabinets),
               juce::StringArray ({"Caldora", "Morvenna", "Studio", "Vintage", "Bassman"}));
    EXPECT_EQ (giNumOfficialCabinets, 5);
    EXPECT_EQ (gMissingCabinetPackages, juce::StringArray (gone.getFullPathName(), orphan.getFullPathName()));
    // Every package found is unpacked; every data file that passed is described,
    // the built-in's package too (it updates the built-in's entry).
    EXPECT_EQ (unpacked, juce::StringArray ({"Bassman.pmcab", "Broken.pmcab", "Caldora.pmcab", "Gone.pmcab",
                                             "Studio.pmcab", "Vintage.pmcab"}));
    EXPECT_EQ (described, juce::StringArray ({"Bassman.obl", "Caldora.obl", "Studio.obl", "Vintage.obl"}));

    // The installed record comes from its data file's header; the built-in
    // entry is the built-in record, not the package's.
    const auto& record = gOfficialCabinets.getReference (3);
    EXPECT_EQ (record.CabPath, vintage.withFileExtension (".obl").getFullPathName());
    EXPECT_EQ (record.CabSize, sizeIndexOf ("4x12"));
    EXPECT_TRUE (record.CabOpen);
    EXPECT_EQ (record.CabType, kGuitar);
    EXPECT_FALSE (record.CabInMemory);
    EXPECT_EQ (record.getMicName (0), "Dyn 57");
    EXPECT_EQ (gOfficialCabinets.getReference (4).CabType, kBass);
    EXPECT_TRUE (gOfficialCabinets.getReference (0).CabPath.isEmpty());
    EXPECT_EQ (gOfficialCabinets.getReference (0).CabSize, sizeIndexOf ("4x12"));

    // A second rebuild gives the same catalogue, not a doubled one.
    rebuildCabinetCatalogue (expected, steps);
    EXPECT_EQ (gOfficialCabinets.size(), 5);
    EXPECT_EQ (giNumOfficialCabinets, 5);
    EXPECT_EQ (gMissingCabinetPackages.size(), 2);
}

TEST_F (CabinetCatalogue, ADownloadedPackageLeavesTheMissingListAndJoinsTheSortedCatalogue)
{
    installCabinet ("Vintage", "4x12");
    const auto gone = installCabinet ("Gone", "2x12", kGuitar, true, false);
    rebuildCabinetCatalogue (findExpectedCabinets());
    ASSERT_EQ (gMissingCabinetPackages, juce::StringArray (gone.getFullPathName()));

    juce::Array<ExpectedCabinet> downloaded;
    downloaded.add (ExpectedCabinet{gone.getFullPathName(), {}});

    // Still without its data file, it stays listed once.
    addDownloadedCabinets (downloaded);
    EXPECT_EQ (gMissingCabinetPackages.size(), 1);
    EXPECT_EQ (giNumOfficialCabinets, 3);

    installCabinet ("Gone", "2x12");
    addDownloadedCabinets (downloaded);
    EXPECT_TRUE (gMissingCabinetPackages.isEmpty());
    EXPECT_EQ (namesOf (gOfficialCabinets), juce::StringArray ({"Caldora", "Morvenna", "Gone", "Vintage"}));
    EXPECT_EQ (giNumOfficialCabinets, 4);
}

// A worker that runs a rebuild and is stopped while it waits for its first
// change on the message thread ends with the abort and changes nothing.
TEST_F (CabinetCatalogue, ARebuildOnAStoppedWorkerEndsWhereItIs)
{
    installCabinet ("Vintage", "4x12");
    addOfficialCabinet (recordOf ("Previous", 5));
    giNumOfficialCabinets = 1;

    class RebuildWorker : public juce::Thread
    {
    public:
        RebuildWorker() : juce::Thread ("Catalogue rebuild") {}
        ~RebuildWorker() override
        {
            EventLoopCaller::stopThread (this);
            stopWorkerThread (*this, -1);
        }
        void run() override
        {
            if (!EventLoopCaller::threadStarted (this))
                return;
            try
            {
                rebuildCabinetCatalogue (findExpectedCabinets());
            }
            catch (const EventLoopCaller::Exception& e)
            {
                mCaught = e.what();
            }
            EventLoopCaller::threadFinished (this);
        }
        std::string mCaught;
    } worker;

    EventLoopCaller::registerThread (&worker);
    worker.startThread();
    // Nothing runs the message loop, so the worker waits for its first change.
    for (int i = 0; i < 400 && !EventLoopCaller::isWaitingForMessageThread (&worker); ++i)
        juce::Thread::sleep (5);
    ASSERT_TRUE (EventLoopCaller::isWaitingForMessageThread (&worker));
    EventLoopCaller::stopThread (&worker);
    ASSERT_TRUE (stopWorkerThread (worker, 2000));

    EXPECT_EQ (worker.mCaught, EventLoopCaller::kKilledMessage);
    EXPECT_EQ (namesOf (gOfficialCabinets), juce::StringArray ({"Previous"}));
    EXPECT_EQ (giNumOfficialCabinets, 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the dropped delivery
    EXPECT_EQ (namesOf (gOfficialCabinets), juce::StringArray ({"Previous"}));
}

//==============================================================================
// Processors in their own data tree, whose cabinet folder the test fills.
class CabinetCatalogueOfInstances : public processortest::ProcessorInstancesTest
{
protected:
    void SetUp() override
    {
        ProcessorInstancesTest::SetUp();
        if (HasFatalFailure())
            return;
        clearCabinetCatalogue();
    }

    void TearDown() override
    {
        ProcessorInstancesTest::TearDown();
        giNumOfficialCabinets = 0;
    }

    juce::File cabinetFolder() const { return mRoot.getChildFile ("Pellamar").getChildFile ("Cabinets"); }
};

TEST_F (CabinetCatalogueOfInstances, TwoInstancesShareExactlyTheTwoBuiltInEntriesUntilTheLastOneGoes)
{
    auto& first = create();
    auto& second = create();
    EXPECT_EQ (namesOf (gOfficialCabinets), juce::StringArray ({"Caldora", "Morvenna"}));
    EXPECT_EQ (giNumOfficialCabinets, 2);
    for (auto* p : {&first, &second})
    {
        EXPECT_EQ (p->getNumOfficialCabinets(), 2);
        EXPECT_EQ (namesOf (p->getOfficialCabinets()), juce::StringArray ({"Caldora", "Morvenna"}));
        EXPECT_EQ (p->getCabSelected (0).name, "Caldora");
        EXPECT_EQ (p->getCabSelected (1).name, "Caldora");
    }

    destroy (first);
    EXPECT_EQ (gOfficialCabinets.size(), 2);

    destroy (second);
    EXPECT_TRUE (gOfficialCabinets.isEmpty());
    EXPECT_TRUE (gCabinetList.isEmpty());

    auto& third = create();
    EXPECT_EQ (namesOf (gOfficialCabinets), juce::StringArray ({"Caldora", "Morvenna"}));
    EXPECT_EQ (giNumOfficialCabinets, 2);
    EXPECT_EQ (third.getNumOfficialCabinets(), 2);
}

// The first instance takes in what its cabinet folder holds: a delivered
// package is unpacked into its data file and pictures and its description
// reaches the catalogue entry. A later rebuild reaches every live instance.
TEST_F (CabinetCatalogueOfInstances, TheFirstInstanceTakesInTheInstalledCabinetsAndRebuildsReachEveryInstance)
{
    cabinetFolder().createDirectory();
    const auto bank = std::vector<uint8_t> ((size_t)ImpulseBank::kBankBytes, 0);
    auto package = CabinetPackageWriter::makeRoot();
    package->setAttribute ("Version", 2);
    package->setAttribute ("Size", 6); // as the header has it
    package->setAttribute ("Studio", "Harbour Room");
    package->createNewChildElement ("CabDsc")->addTextElement ("Oak &amp; pine");
    CabinetPackageWriter::addDataFile (*package,
                                       ImpulseBankWriter::makeDataFile (CabinetFixtures::makeHeader ("Vintage"), bank));
    CabinetPackageWriter::addPicture (*package, "Image", {0x89, 'P', 'N', 'G'});
    ASSERT_TRUE (CabinetPackageWriter::writePackage (cabinetFolder().getChildFile ("Vintage.pmcab"), *package));

    auto& first = create();
    EXPECT_EQ (namesOf (first.getOfficialCabinets()), juce::StringArray ({"Caldora", "Morvenna", "Vintage"}));
    EXPECT_EQ (first.getNumOfficialCabinets(), 3);
    EXPECT_TRUE (cabinetFolder().getChildFile ("Vintage.obl").existsAsFile());
    EXPECT_TRUE (cabinetFolder().getChildFile ("VintageF").existsAsFile());
    const auto vintage = first.getOfficialCabinets()[2];
    EXPECT_EQ (vintage.CabDsc, "Oak & pine");
    EXPECT_EQ (vintage.Studio, "Harbour Room");
    auto& second = create();
    EXPECT_EQ (second.getNumOfficialCabinets(), 3);

    // A cabinet that sorts before the installed one arrives, as a data file
    // beside a package that is no package: the damaged package goes, the
    // cabinet comes in from its data file.
    const auto data2 = ImpulseBankWriter::makeDataFile (CabinetFixtures::makeHeader ("Alder"), bank);
    cabinetFolder().getChildFile ("Alder.obl").replaceWithData (data2.data(), data2.size());
    cabinetFolder().getChildFile ("Alder.pmcab").replaceWithData ("x", 1);
    rebuildCabinetCatalogue (findExpectedCabinets(), installedPackageSteps());
    EXPECT_FALSE (cabinetFolder().getChildFile ("Alder.pmcab").exists());

    for (auto* p : {&first, &second})
    {
        EXPECT_EQ (namesOf (p->getOfficialCabinets()), juce::StringArray ({"Caldora", "Morvenna", "Alder", "Vintage"}));
        EXPECT_EQ (p->getNumOfficialCabinets(), 4);
        EXPECT_EQ (p->getCabSelected (0).name, "Caldora");
    }
}

// A rebuild that inserts a cabinet before the one a channel plays moves the
// channel's "Miking Cabinet" value to that cabinet's new place, tells the
// host, and the channel goes on playing the same impulse.
TEST_F (CabinetCatalogueOfInstances, AChannelKeepsItsCabinetWhenARebuildInsertsOneBeforeIt)
{
    cabinetFolder().createDirectory();
    auto install = [this] (const char* name)
    {
        const auto data = ImpulseBankWriter::makeDataFile (
            CabinetFixtures::makeHeader (name),
            CabinetFixtures::makeIdentifiableBank (ImpulseBankWriter::CheckForm::perBlock));
        cabinetFolder().getChildFile (juce::String (name) + ".obl").replaceWithData (data.data(), data.size());
        ASSERT_TRUE (CabinetPackageWriter::writePackage (cabinetFolder().getChildFile (juce::String (name) + ".pmcab"),
                                                         *CabinetPackageWriter::makeRoot()));
    };
    install ("Vintage");

    auto& p = create();
    p.setRateAndBufferSizeDetails (48000.0, 128);
    p.prepareToPlay (48000.0, 128);
    const int cabinet = hostIndexOf (0, kDescMikingCabinet);
    auto& engine = *p.mpSimulation[0];
    p.setParameter (cabinet, 0.002f);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    buffer.clear();
    // Blocks take in whatever impulses come, until none has come for a while.
    auto settle = [&]
    {
        for (int quiet = 0; quiet < 3;)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            quiet = engine.mbNewImpulseReady.load() ? 0 : quiet + 1;
            p.processBlock (buffer, midi);
        }
    };
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return engine.mbNewImpulseReady.load(); }));
    settle();
    const auto impulse = engine.getImpulse();
    ASSERT_FALSE (impulse.empty());

    struct HostView : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> changes;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;
    p.addListener (&host);

    install ("Alder");
    rebuildCabinetCatalogue (findExpectedCabinets(), installedPackageSteps());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    p.removeListener (&host);

    EXPECT_EQ (namesOf (p.getOfficialCabinets()), juce::StringArray ({"Caldora", "Morvenna", "Alder", "Vintage"}));
    EXPECT_FLOAT_EQ (p.getParameter (cabinet), 0.003f);
    EXPECT_EQ (p.getOfficialCabinets()[cabinetIndexFromValue (p.getParameter (cabinet))].CabName, "Vintage");
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0].first, cabinet);
    EXPECT_FALSE (engine.mbNewImpulseReady.load()) << "the same cabinet is not loaded again";
    p.processBlock (buffer, midi);
    EXPECT_EQ (engine.getImpulse(), impulse);
    // A channel on a built-in cabinet stays where it was.
    EXPECT_EQ (p.getParameter (hostIndexOf (1, kDescMikingCabinet)), 0.0f);
}
} // namespace
