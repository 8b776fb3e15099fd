// The store information worker against the local store server: the order of
// its requests, its action queue, the lists it fills, a run that failed or
// was stopped, and the refresh of the account's cabinets with their
// information files.
#include "CabinetPackageWriter.h"
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"

#include "core/Logging.h"
#include "core/ProcessFolders.h"
#include "core/ProcessWideObjects.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "network/PasswordEncryption.h"
#include "network/StoreConfig.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace
{
constexpr const char* kLogin = "ada@example.com";
constexpr const char* kPassword = "s3cret pass";

// Remembers the length of the log when it is made and later gives what was added since. It has to
// be created before the run whose lines are wanted, or they count as old.
struct LogSince
{
    int miStart = getLogTextCopy().length();
    juce::String text() const { return getLogTextCopy().substring (miStart); }
};

// Counts the worker's reports and what the worker said at each.
struct StoreListener : InternetInfosThread::Listener
{
    explicit StoreListener (InternetInfosThread& w) : worker (w) {}

    // Copies the worker's state at the moment of the report. A test looks later, when the worker
    // may have moved on, and the rule under test is what a listener sees when it is told.
    void storeInfoChanged() override
    {
        ++miCalls;
        mbLoadedWhenTold = worker.mbStoreInfoLoaded;
        miStateWhenTold = worker.giStoreInfoState;
        mdProgressWhenTold = worker.mdProgress;
    }

    InternetInfosThread& worker;
    int miCalls = 0;
    bool mbLoadedWhenTold = false;
    // A finished run leaves neither this value nor the -1.0 below, so a report that did not come
    // shows up in the checks.
    int miStateWhenTold = -1;
    double mdProgressWhenTold = -1.0;
};

juce::MemoryBlock smallPng()
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Makes a copy, so the result does not depend on the block. An empty block gives an empty vector.
std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return {p, p + block.getSize()};
}

// A cabinet description as a package: the store's information file, or the
// local package once unpacked.
std::unique_ptr<juce::XmlElement> descriptionRoot (const char* infDate, const juce::String& text, int version = 2)
{
    auto root = CabinetPackageWriter::makeRoot();
    root->setAttribute ("Version", version);
    root->setAttribute ("InfDate", infDate);
    root->setAttribute ("Instrument", 0);
    root->setAttribute ("Studio", "Test Room");
    root->createNewChildElement ("CabDsc")->addTextElement (text);
    return root;
}

// With withPicture false the package holds the description alone, which the worker has to handle
// differently from one with pictures to unpack.
juce::MemoryBlock informationFile (const char* infDate, const juce::String& text, bool withPicture = true)
{
    auto root = descriptionRoot (infDate, text);
    if (withPicture)
        CabinetPackageWriter::addPicture (*root, "Image_c", bytesOf (smallPng()));
    return CabinetPackageWriter::compressDocument (*root);
}

// The name goes into the XML as it is, so it must not hold quotes, < or &. A test can replace
// extra to change or leave out onSale.
juce::String product (const juce::String& name, int id, const char* infDate = "2020-01-01",
                      const char* extra = "onSale='1'")
{
    return "<product name='" + name + "' id='" + juce::String (id) + "' " + extra + " cabSize='2x12' cabRate='4'" +
           " cabPrice='10' infDate='" + infDate + "'/>";
}

// The tax rate is a whole element, so a test can put in another one or none. With the default of
// 20, a product's price of 10 becomes 12 in the worker's list.
juce::String productList (const juce::String& products, const char* taxRate = "<taxRate value='20'/>")
{
    return juce::String ("<?xml version='1.0'?><response>") + taxRate + "<products>" + products +
           "</products></response>";
}

juce::StringArray namesOf (const juce::Array<StoreCabItem>& items)
{
    juce::StringArray names;
    for (const auto& item : items)
        names.add (item.msName);
    return names;
}

class InternetInfos : public storetest::StoreServerTest
{
protected:
    void SetUp() override
    {
        StoreServerTest::SetUp();
        server().setAccount (kLogin, kPassword);
        // Login, folder and signed-in state are process-wide. They are saved before the first
        // change, and TearDown() puts them back for the tests that follow.
        msSavedLogin = gsRequestLogin.get();
        msSavedPwdR = gsRequestPwdR.get();
        msSavedFolder = gsCabinetFolder.get();
        mbSavedSignedIn = gbSignedIn;
        gsRequestLogin.set (kLogin);
        // The request carries the encrypted form, so the password must not be stored here as plain
        // text.
        gsRequestPwdR.set (encryptPassword (kPassword));
        // Without this a run ends at once and sends no request, as the signed-out test shows.
        gbSignedIn = true;

        // The cabinet folder sits one level inside the temporary folder, so a name such as
        // ../Escape would still land in a place the test can look at and delete.
        mCabinets = testhelpers::makeUniqueTempFolder ("vandrel-internet-infos-").getChildFile ("Cabinets");
        mCabinets.createDirectory();
        gsCabinetFolder.set (mCabinets.getFullPathName());
        StoreConfig::create();

        mpWorker = std::make_unique<InternetInfosThread>();
        mpListener = std::make_unique<StoreListener> (*mpWorker);
        mpWorker->addListener (mpListener.get());
        // The tests compare complete request lists, so a request made during the set-up must not
        // be counted.
        server().clearRequests();
    }

    void TearDown() override
    {
        // The worker is stopped first, so no run can report to the listener while it is being
        // removed or use the settings while they are put back.
        mpWorker->stopAndReset();
        mpWorker->removeListener (mpListener.get());
        mpWorker.reset();
        StoreConfig::destroy();
        gsRequestLogin.set (msSavedLogin);
        gsRequestPwdR.set (msSavedPwdR);
        gsCabinetFolder.set (msSavedFolder);
        gbSignedIn = mbSavedSignedIn;
        // One test makes a file read-only. The rights are given back before the folder is deleted.
        for (const auto& f : mCabinets.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            chmod (f.getFullPathName().toRawUTF8(), 0755);
        // The parent is the unique temporary folder itself; deleting mCabinets alone would leave
        // it behind.
        mCabinets.getParentDirectory().deleteRecursively();
        StoreServerTest::TearDown();
    }

    InternetInfosThread& worker() { return *mpWorker; }
    StoreListener& listener() { return *mpListener; }

    // Queues the actions, starts a run and waits for its end.
    bool run (std::initializer_list<int> actions)
    {
        // Adds to what the queue already holds. A run does not empty the queue, so a test that
        // wants its own actions alone calls clearActionList() first.
        for (int action : actions)
            worker().addAction (action);
        worker().startIfIdle();
        return waitForEnd();
    }

    bool waitForEnd()
    {
        // The state is 0 before the first run and after a reset, and 2 once a run has ended.
        // Leaving 1 is asked for as well as the end of the thread, so that a run counts as over
        // only when its outcome has been settled.
        return testhelpers::pumpUntil ([this] { return !worker().isThreadRunning() && worker().giStoreInfoState != 1; },
                                       20000);
    }

    // The routes of the store API requests, in order.
    juce::StringArray apiRoutes() const
    {
        juce::StringArray routes;
        // Downloads of information files are left out; tests that care about them look at the
        // paths in the full record.
        for (const auto& r : mpServerRequests())
            if (r.route.startsWith ("api:"))
                routes.add (r.route.fromFirstOccurrenceOf ("api:", false, false));
        return routes;
    }

    std::vector<storetest::RecordedRequest> mpServerRequests() const
    {
        // server() is not const while the helpers are, hence the cast. The result is returned by
        // value, so a loop over it is not disturbed by requests that arrive meanwhile.
        return const_cast<InternetInfos*> (this)->server().getRequests();
    }

    void writeCatalogue (const juce::String& file, const juce::String& text)
    {
        server().writeDataFile ("catalogue/" + file, text);
    }

    // The text begins with Local and that of the store's file with Server, which lets a test tell
    // the source of a description. The ASSERT leaves this helper alone: the calling test goes on
    // after a failure.
    void writeLocalPackage (const juce::String& name, const char* infDate, int version = 2)
    {
        ASSERT_TRUE (CabinetPackageWriter::writePackage (mCabinets.getChildFile (name + ".pmcab"),
                                                         *descriptionRoot (infDate, "Local " + name, version)));
    }

    void writeInformationFile (const juce::String& name, const char* infDate, bool withPicture = true)
    {
        server().writeDataFile ("cabinet-info/" + name + ".infocab",
                                informationFile (infDate, "Server " + name, withPicture));
    }

    juce::File mCabinets;

private:
    std::unique_ptr<InternetInfosThread> mpWorker;
    std::unique_ptr<StoreListener> mpListener;
    juce::String msSavedLogin, msSavedPwdR, msSavedFolder;
    bool mbSavedSignedIn = false;
};

// Written out of order, 7 before 2, so that a list which starts with 2 must have been sorted.
const char* kPromotions = "<promotions>"
                          "<discount discountID='7' discountName='Seven' discountQuantity='7' discountPercent='7'/>"
                          "<discount discountID='2' discountName='Two' discountQuantity='2' discountPercent='2'/>"
                          "</promotions>";
// Large has ids in both of its elements, bought and not bought. The worker joins them into one
// list, here 1, 2, 3.
const char* kCategories = "<categories>"
                          "<category catID='1' catName='Small'><cabsNotBought a='1'/></category>"
                          "<category catID='2' catName='Large'><cabsNotBought a='1' b='2'/><cabsBought c='3'/>"
                          "</category></categories>";
} // namespace

//==============================================================================
TEST_F (InternetInfos, ARunAsksForTheVersionsThenEachQueuedActionOnceInQueueOrder)
{
    writeCatalogue ("promotions.xml", kPromotions);
    writeCatalogue ("categories.xml", kCategories);
    // Both packages have the same date as their products, and they supply the descriptions counted
    // below.
    writeLocalPackage ("beta", "2020-01-01");
    writeLocalPackage ("Alpha", "2020-01-01");
    writeCatalogue ("products.xml", productList (product ("beta", 2) + product ("Alpha", 1)));

    worker().addAction (InternetInfosThread::kActionProducts);
    worker().addAction (InternetInfosThread::kActionCategories);
    worker().addAction (InternetInfosThread::kActionProducts);
    worker().addAction (InternetInfosThread::kActionPromotions);
    // Products is 2, categories 1 and promotions 0. The second kActionProducts changes nothing: an
    // action already queued keeps its first place.
    EXPECT_EQ (worker().getQueuedActions(), (juce::Array<int>{2, 1, 0}));
    ASSERT_TRUE (run ({}));

    // The three version requests come first, although nobody queued them. lic, glct and gpi then
    // follow the queue's 2, 1, 0.
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"gbv", "gcv", "gmv", "lic", "glct", "gpi"}));
    for (const auto& r : mpServerRequests())
    {
        SCOPED_TRACE (r.route);
        // The login goes only with the two requests whose answers depend on the account. The
        // others must not carry it.
        const bool account = r.route == "api:lic" || r.route == "api:glct";
        EXPECT_EQ (r.queryValue ("login"), account ? juce::String (kLogin) : juce::String());
        EXPECT_EQ (r.hasQuery ("pwdR"), account);
    }

    // One report for the whole run and not one for each action. It comes after the lists, state
    // and progress have their final values, so a listener may read them straight away.
    EXPECT_EQ (listener().miCalls, 1);
    EXPECT_TRUE (listener().mbLoadedWhenTold);
    EXPECT_EQ (listener().miStateWhenTold, 2);
    EXPECT_EQ (listener().mdProgressWhenTold, 1.0);
    EXPECT_EQ (worker().gsStoreMinimumVersion, "4.4.4");

    ASSERT_EQ (worker().gaStorePromotions.size(), 2);
    EXPECT_EQ (worker().gaStorePromotions[0].miId, 2);
    ASSERT_EQ (worker().gaStoreCategories.size(), 2);
    EXPECT_EQ (worker().gaStoreCategories[0].msCatName, "Large");
    EXPECT_EQ (worker().gaStoreCategories[0].maCabIds, (juce::Array<int>{1, 2, 3}));
    EXPECT_EQ (namesOf (worker().gaStoreCabItems), juce::StringArray ({"Alpha", "beta"}));
    // The price with tax: 10 plus 20 percent is 12.
    EXPECT_EQ (worker().gaStoreCabItems[0].mfPrice, 12.0f);
    EXPECT_EQ (worker().maStoreCabinetDescriptions.size(), 2);

    // The versions are known now: the next run asks only for its action.
    server().clearRequests();
    worker().clearActionList();
    ASSERT_TRUE (run ({InternetInfosThread::kActionPromotions}));
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"gpi"}));
    EXPECT_EQ (listener().miCalls, 2);
}

TEST_F (InternetInfos, AnUnknownActionIsLoggedAndSkipped)
{
    writeCatalogue ("promotions.xml", kPromotions);
    const LogSince log;
    // 7 stands for no action. It is put in front of a valid one to show that the run goes on and
    // that the store still counts as loaded.
    ASSERT_TRUE (run ({7, InternetInfosThread::kActionPromotions}));
    EXPECT_TRUE (log.text().contains ("Error! Unknown mArrayListOfActions index\n"));
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"gbv", "gcv", "gmv", "gpi"}));
    EXPECT_EQ (worker().gaStorePromotions.size(), 2);
    EXPECT_TRUE (listener().mbLoadedWhenTold);
}

TEST_F (InternetInfos, EmptyQueueAndSignedOutRuns)
{
    // Signed in with nothing queued: the versions, then the end of the run.
    ASSERT_TRUE (run ({}));
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"gbv", "gcv", "gmv"}));
    EXPECT_EQ (listener().miCalls, 1);
    EXPECT_TRUE (listener().mbLoadedWhenTold);
    EXPECT_EQ (listener().mdProgressWhenTold, 1.0);

    // Signed out: no request at all, not loaded, and the listeners are told.
    server().clearRequests();
    gbSignedIn = false;
    ASSERT_TRUE (run ({InternetInfosThread::kActionPromotions}));
    EXPECT_TRUE (mpServerRequests().empty());
    EXPECT_EQ (listener().miCalls, 2);
    EXPECT_FALSE (listener().mbLoadedWhenTold);
    // State 2 says that a run has ended and not that it worked; mbStoreInfoLoaded tells the two
    // apart.
    EXPECT_EQ (worker().giStoreInfoState, 2);
}

TEST_F (InternetInfos, AListReplyThatCannotBeReadLeavesTheStoreNotLoaded)
{
    struct Case
    {
        const char* label;
        storetest::Fault fault;
        const char* logLine; // nullptr: nothing logged
    };
    // The product list has its own log line for each step that fails: refused, not XML, no tax
    // rate, no products. A 500 logs the same line as unreadable XML. Failures of the other two
    // lists log nothing, so the loaded flag is the sign they share.
    const Case cases[] = {
        {"product list refused", {"api:lic", "body", "false"}, "Err 640\n"},
        {"product list not XML", {"api:lic", "body", "<response><products>"}, "Err 641\n"},
        {"product list without tax rate", {"api:lic", "body", "<r><products/></r>"}, "Err 641.1\n"},
        {"product list without products", {"api:lic", "body", "<r><taxRate value='5'/></r>"}, "Err 642\n"},
        {"product list server error", {"api:lic", "status", "", 500}, "Err 641\n"},
        {"categories refused", {"api:glct", "body", "false"}, nullptr},
        {"categories cut short", {"api:glct", "truncated"}, nullptr},
        {"promotions empty", {"api:gpi", "empty"}, nullptr},
        {"promotions not XML", {"api:gpi", "body", "<<<"}, nullptr},
    };
    writeCatalogue ("promotions.xml", kPromotions);
    writeCatalogue ("categories.xml", kCategories);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        server().clearFaults();
        server().addFault (c.fault);
        // Failed actions stay queued too; starting from an empty queue gives each case the same
        // order.
        worker().clearActionList();
        const LogSince log;
        // The listener counts across the cases, so each one compares with the number before its
        // own run.
        const int calls = listener().miCalls;
        ASSERT_TRUE (run ({2, 1, 0}));
        // A failed run still makes its one report. A listener waiting for the end would otherwise
        // wait forever.
        EXPECT_EQ (listener().miCalls, calls + 1);
        EXPECT_FALSE (listener().mbLoadedWhenTold);
        EXPECT_FALSE (worker().mbStoreInfoLoaded);
        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (log.text().contains (c.logLine)) << log.text();
        }
        // The other lists are read all the same.
        if (c.fault.route != "api:gpi")
        {
            EXPECT_EQ (worker().gaStorePromotions.size(), 2);
        }
        if (c.fault.route != "api:glct")
        {
            EXPECT_EQ (worker().gaStoreCategories.size(), 2);
        }
    }

    // Readable replies, even an empty product list, load the store.
    server().clearFaults();
    worker().clearActionList();
    const LogSince log;
    // No product file was written for this test, so the list is readable but empty. That is worth
    // a log line but is no failure.
    ASSERT_TRUE (run ({2, 1, 0}));
    EXPECT_TRUE (listener().mbLoadedWhenTold);
    EXPECT_TRUE (log.text().contains ("Empty store cab list\n"));
    EXPECT_TRUE (worker().gaStoreCabItems.isEmpty());
}

TEST_F (InternetInfos, ARefreshIsQueuedOrStartsARunByTheWorkersState)
{
    // Never run: queued for the first run, nothing started.
    worker().requestStoreRefresh();
    // In state 0 the refresh does not start the worker. It waits for the first run, which someone
    // else has to start.
    EXPECT_EQ (worker().getQueuedActions(), (juce::Array<int>{3}));
    EXPECT_FALSE (worker().isThreadRunning());
    EXPECT_EQ (worker().giStoreInfoState, 0);
    worker().clearActionList();

    // Finished after a failed run: the lists again, then the refresh.
    server().addFault ({"api:gpi", "body", "false"});
    ASSERT_TRUE (run ({2, 1, 0}));
    ASSERT_FALSE (worker().mbStoreInfoLoaded);
    server().clearFaults();
    server().clearRequests();
    worker().requestStoreRefresh();
    // Asking after a failed run rebuilds the queue, with the three lists in front of the refresh,
    // and starts the worker itself. The refresh has to come last because it builds on what the
    // lists bring.
    EXPECT_EQ (worker().getQueuedActions(), (juce::Array<int>{2, 1, 0, 3}));
    ASSERT_TRUE (waitForEnd());
    // lic appears twice because both the product list and the refresh ask for it. The versions
    // were read by the failed run and are not asked for again.
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"lic", "glct", "gpi", "lic"}));
    ASSERT_TRUE (worker().mbStoreInfoLoaded);

    // Finished after a good run: the refresh alone.
    server().clearRequests();
    worker().requestStoreRefresh();
    // The queue held 2, 1, 0, 3 before. After a good run it is replaced and not added to, so the
    // lists are not fetched again.
    EXPECT_EQ (worker().getQueuedActions(), (juce::Array<int>{3}));
    ASSERT_TRUE (waitForEnd());
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"lic"}));

    // Running: the refresh joins the run under way.
    server().clearRequests();
    worker().clearActionList();
    // The delayed answer keeps the run inside its first action long enough for the refresh to be
    // asked for meanwhile.
    server().addFault ({"api:gpi", "delay", "", 0, 1500, 0, 1});
    worker().addAction (InternetInfosThread::kActionPromotions);
    worker().startIfIdle();
    // Once the server has the request, the run is certain to be under way. Asking earlier could
    // meet a worker that has not begun.
    ASSERT_TRUE (testhelpers::pumpUntil ([this] { return !server().getRequestsTo ("api:gpi").empty(); }));
    worker().requestStoreRefresh();
    EXPECT_EQ (worker().getQueuedActions(), (juce::Array<int>{0, 3}));
    const int calls = listener().miCalls;
    ASSERT_TRUE (waitForEnd());
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"gpi", "lic"}));
    // One more report and not two: the refresh became part of the running run instead of starting
    // another.
    EXPECT_EQ (listener().miCalls, calls + 1);
}

TEST_F (InternetInfos, AStopDuringTheLastActionTellsNoListener)
{
    writeCatalogue ("promotions.xml", kPromotions);
    ASSERT_TRUE (run ({InternetInfosThread::kActionPromotions}));
    ASSERT_EQ (listener().miCalls, 1);

    server().addFault ({"api:gpi", "delay", "", 0, 4000});
    // Nothing is added, because the promotions action is still queued from the first run.
    worker().startIfIdle();
    // The record still holds the first run's request, so the second makes two.
    ASSERT_TRUE (testhelpers::pumpUntil ([this] { return server().getRequestsTo ("api:gpi").size() == 2; }));
    const auto started = juce::Time::getMillisecondCounter();
    worker().stopAndReset();
    // The server holds its answer back for 4000, so an end before 3000 means that the transfer was
    // broken off and not waited for.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    // A report posted just before the stop would be delivered during this pause, so the unchanged
    // count below is not simply a matter of looking too soon.
    testhelpers::pumpFor (50);

    EXPECT_EQ (listener().miCalls, 1);
    EXPECT_FALSE (worker().isThreadRunning());
    // A stop puts the worker back to where it was before its first run: state 0, empty lists, no
    // known versions. The next run has to ask for the versions again.
    EXPECT_EQ (worker().giStoreInfoState, 0);
    EXPECT_FALSE (worker().mbStoreInfoLoaded);
    EXPECT_TRUE (worker().gaStorePromotions.isEmpty());
    EXPECT_TRUE (worker().gsStoreMinimumVersion.isEmpty());
    // The queue stays for the next run.
    EXPECT_EQ (worker().getQueuedActions(), (juce::Array<int>{0}));
}

TEST_F (InternetInfos, AListenerMayStartTheNextRunFromItsReport)
{
    struct Restarter : InternetInfosThread::Listener
    {
        explicit Restarter (InternetInfosThread& w) : worker (w) {}
        void storeInfoChanged() override
        {
            // Only the first report starts another run. Without the count each run would start the
            // next without end.
            if (++miCalls == 1)
                worker.startIfIdle();
        }
        InternetInfosThread& worker;
        int miCalls = 0;
    } restarter (worker());
    worker().addListener (&restarter);

    ASSERT_TRUE (run ({InternetInfosThread::kActionPromotions}));
    // run() may return between the two runs, so the second report is waited for before the end of
    // the worker is.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return restarter.miCalls == 2; }));
    ASSERT_TRUE (waitForEnd());
    // gpi comes twice because the queue outlives the first run; the versions are asked for once.
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"gbv", "gcv", "gmv", "gpi", "gpi"}));
    EXPECT_EQ (worker().giStoreInfoState, 2);
    // The listener is a local object, so it has to be taken off before it goes out of scope: the
    // worker lives on until TearDown().
    worker().removeListener (&restarter);
}

TEST_F (InternetInfos, ARunAskedForWhileThePreviousOneEndsStillRuns)
{
    // Once the versions are known a run with nothing queued asks for nothing.
    // Each report starts the next run from a message that follows it after a
    // pause of a few microseconds, longer at each step, so that the starts
    // meet the body on every part of its way out: telling its listeners,
    // leaving its loop, leaving the thread.
    struct Restarter : InternetInfosThread::Listener
    {
        explicit Restarter (InternetInfosThread& w) : worker (w) {}
        void storeInfoChanged() override
        {
            // Ends the chain at the last run; from there on nothing more is posted.
            if (++miCalls >= miRuns)
                return;
            // Counts through 0 to 149 microseconds and then starts over, so 600 runs sweep the
            // range four times. Report 151, for example, waits 1 microsecond.
            const double pause = (double)(miCalls % 150) * 1.0e-6;
            juce::MessageManager::callAsync (
                [this, pause]
                {
                    // Waits in a busy loop because a thread's sleep is counted in milliseconds and
                    // would jump over the moments this test is after.
                    const auto end =
                        juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (pause);
                    while (juce::Time::getHighResolutionTicks() < end)
                    {
                    }
                    worker.startIfIdle();
                });
        }
        InternetInfosThread& worker;
        const int miRuns = 600;
        int miCalls = 0;
    } restarter (worker());

    // This run fetches the versions before the listener is added, so the 600 that follow send no
    // requests and are short enough to overlap with their successors.
    ASSERT_TRUE (run ({}));
    worker().addListener (&restarter);
    worker().startIfIdle();
    // Each report is what starts the next run. If a single start were lost the chain would break,
    // and the count would stand still until the time runs out.
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return restarter.miCalls >= restarter.miRuns; }, 30000))
        << "runs told: " << restarter.miCalls;
    EXPECT_TRUE (waitForEnd());
    worker().removeListener (&restarter);
    EXPECT_EQ (worker().giStoreInfoState, 2);
    EXPECT_TRUE (worker().mbStoreInfoLoaded);
    EXPECT_FALSE (getLogTextCopy().contains ("did not end before its next run"));
}

//==============================================================================
TEST_F (InternetInfos, TheAccountsCabinetsTakeTheirInformationWhenMissingOrOlder)
{
    // Dates decide what is fetched. Current matches the store's date and is left alone, Stale is
    // one day older and is fetched. Missing and Plain have no local package and are fetched too.
    writeLocalPackage ("Current", "2021-05-05");
    writeLocalPackage ("Stale", "2021-05-04");
    writeLocalPackage ("NoDate", "0000-00-00");
    writeInformationFile ("Current", "2021-05-05");
    writeInformationFile ("Stale", "2021-05-05");
    writeInformationFile ("Missing", "2021-05-05");
    writeInformationFile ("NoDate", "2000-01-01");
    writeInformationFile ("Plain", "2021-05-05", false);
    // NoDate has 0000-00-00 on both sides, so nothing is newer, even though the server does hold a
    // file for it. The last product has no name and must be passed over without ending the loop.
    writeCatalogue ("products.xml",
                    productList (product ("Stale", 2, "2021-05-05") + product ("Current", 1, "2021-05-05") +
                                 product ("Missing", 3, "2021-05-05") + product ("NoDate", 4, "0000-00-00") +
                                 product ("Plain", 5, "2021-05-05") + "<product id='9'/>"));

    // The product list first, then the refresh.
    ASSERT_TRUE (run ({InternetInfosThread::kActionProducts, InternetInfosThread::kActionOwnedCabinets}));
    EXPECT_TRUE (listener().mbLoadedWhenTold);

    juce::StringArray fetched;
    for (const auto& r : mpServerRequests())
        if (r.path.startsWith ("/cabinet-info/"))
            fetched.add (r.path);
    // The downloads follow the order of the reply; sorting by name applies to the finished list.
    EXPECT_EQ (fetched, juce::StringArray ({"/cabinet-info/Stale.infocab", "/cabinet-info/Missing.infocab",
                                            "/cabinet-info/Plain.infocab"}));

    // Unpacked into descriptions; no information file stays behind.
    EXPECT_TRUE (mCabinets.getChildFile ("Missing.pmcab").existsAsFile());
    // A further file that unpacking puts beside the description.
    EXPECT_TRUE (mCabinets.getChildFile ("MissingC").existsAsFile());
    EXPECT_FALSE (mCabinets.getChildFile ("Missing.infocab").exists());
    EXPECT_FALSE (mCabinets.getChildFile ("Stale.infocab").exists());
    // One without pictures is the description as it came.
    EXPECT_TRUE (mCabinets.getChildFile ("Plain.pmcab").existsAsFile());
    EXPECT_FALSE (mCabinets.getChildFile ("Plain.infocab").exists());

    // Every cabinet once, in name order, the refreshed ones with the server's text.
    EXPECT_EQ (namesOf (worker().gaStoreCabItems),
               juce::StringArray ({"Current", "Missing", "NoDate", "Plain", "Stale"}));
    // The product action lists the cabinets and the refresh goes over them again, so five shows
    // that no cabinet was entered twice.
    EXPECT_EQ (worker().maStoreCabinetDescriptions.size(), 5);
    // The text shows which file a description came from: Local for the two left alone, Server for
    // the three that were fetched.
    for (const auto& item : worker().gaStoreCabItems)
        EXPECT_EQ (item.msDescription,
                   (item.msName == "Current" || item.msName == "NoDate" ? "Local " : "Server ") + item.msName);

    // A second refresh finds everything current.
    server().clearRequests();
    // The queue still holds the product action, which would add a second lic request.
    worker().clearActionList();
    ASSERT_TRUE (run ({InternetInfosThread::kActionOwnedCabinets}));
    EXPECT_EQ (apiRoutes(), juce::StringArray ({"lic"}));
    // Counts requests of whatever kind, so a download of an information file would show here.
    EXPECT_EQ (mpServerRequests().size(), 1u);
}

TEST_F (InternetInfos, EachCabinetInformationFailureSkipsOnlyItsCabinet)
{
    writeLocalPackage ("Broken", "2020-01-01");
    // The package exists but can no longer be read, a different case from having none: it gives
    // Err 624 and no download.
    mCabinets.getChildFile ("Broken.pmcab").replaceWithText ("no package");
    const auto readOnly = mCabinets.getChildFile ("ReadOnly.infocab");
    readOnly.replaceWithText ("kept");
    // The place where the download would go is already taken by a file that cannot be written,
    // which leads to Err 627. The content is checked at the end to be untouched.
    chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
    // Creates a folder under the name the download needs. With a file inside it cannot be removed
    // like an empty one, and the result is Err 628.
    mCabinets.getChildFile ("Blocked.infocab").getChildFile ("inside").create();
    server().writeDataFile ("cabinet-info/Garbled.infocab", juce::String ("not a package"));
    writeInformationFile ("Empty", "2020-01-01");
    writeInformationFile ("Good", "2020-01-01");
    // The file on the server is good, but the answer arrives with length 0. Such a download counts
    // as failed (Err 626) and its empty file must not stay behind.
    server().addFault ({"/cabinet-info/Empty.infocab", "zero-length"});

    // The order of the products sets the order of the log lines checked below. Good stands last,
    // so it is reached only if none of the seven failures before it ended the loop.
    writeCatalogue ("products.xml",
                    productList (product ("Broken", 1) + product ("ReadOnly", 2) + product ("Blocked", 3) +
                                 product ("Absent", 4) + product ("Empty", 5) + product ("Garbled", 6) +
                                 product ("../Escape", 7) + product ("Good", 8)));
    const LogSince log;
    ASSERT_TRUE (run ({InternetInfosThread::kActionOwnedCabinets}));

    // The log lines of a failed download name the full address, which depends on where the test
    // server runs.
    const auto info = server().getCabinetInfoServer();
    EXPECT_TRUE (testhelpers::containsInOrder (
        juce::StringArray::fromLines (log.text()),
        {"Err 624 Broken", "Err 627", "Err 628", "Err 625 Absent (" + info + "Absent.infocab)",
         "Err 626 Empty (" + info + "Empty.infocab)", "Err 629", "Refused store cabinet name: ../Escape"}))
        << log.text();
    EXPECT_FALSE (log.text().contains ("Good"));
    EXPECT_EQ (readOnly.loadFileAsString(), "kept");
    // Looks one level above the cabinet folder, where the refused name would have led.
    EXPECT_FALSE (mCabinets.getParentDirectory().getChildFile ("Escape.infocab").exists());
    EXPECT_FALSE (mCabinets.getChildFile ("Empty.infocab").exists());
    EXPECT_EQ (namesOf (worker().gaStoreCabItems), juce::StringArray ({"Good"}));
}

TEST_F (InternetInfos, ARefusedOrUnreadableAccountListIsLogged)
{
    struct Case
    {
        storetest::Fault fault;
        const char* logLine;
    };
    // The refresh asks for the same list as the product action but logs its own numbers: 620, 621
    // and 622 here against 640, 641 and 642 there. The log thus tells which of the two failed.
    const Case cases[] = {
        {{"api:lic", "body", "false"}, "Err 620\n"},
        {{"api:lic", "body", "<r"}, "Err 621\n"},
        {{"api:lic", "body", "<r><taxRate value='1'/></r>"}, "Err 622\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logLine);
        server().clearFaults();
        server().addFault (c.fault);
        worker().clearActionList();
        const LogSince log;
        ASSERT_TRUE (run ({InternetInfosThread::kActionOwnedCabinets}));
        EXPECT_TRUE (log.text().contains (c.logLine)) << log.text();
    }
}

TEST_F (InternetInfos, AStopDuringAnInformationDownloadLeavesNoPartialFile)
{
    writeInformationFile ("Slow", "2020-01-01");
    // Small pieces with pauses between them keep the download going long enough to be stopped
    // halfway.
    server().addFault ({"/cabinet-info/Slow.infocab", "slow", "", 0, 200, 16});
    writeCatalogue ("products.xml", productList (product ("Slow", 1)));

    worker().addAction (InternetInfosThread::kActionOwnedCabinets);
    worker().startIfIdle();
    ASSERT_TRUE (
        testhelpers::pumpUntil ([this] { return !server().getRequestsTo ("/cabinet-info/Slow.infocab").empty(); }));
    // Gives the first pieces time to arrive, so that the stop meets a download that has already
    // brought data.
    testhelpers::pumpFor (300);
    worker().stopAndReset();

    EXPECT_EQ (listener().miCalls, 0);
    // Looks for entries of whatever name, so a partial file under a temporary name would be found
    // as well.
    const auto left = mCabinets.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    // left[0] is read only if the check fails, when there is at least one entry to name.
    EXPECT_TRUE (left.isEmpty()) << left[0].getFullPathName();
}
