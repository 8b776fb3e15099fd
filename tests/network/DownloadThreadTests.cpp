// The download worker against the local store server: the three request
// forms, the modification-time cache with one HEAD per address per run, the
// replies that are not whole, and a plain download that replaces its file
// only when complete.
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"

#include "core/ProcessFolders.h"
#include "network/DownloadCache.h"
#include "network/DownloadThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What each notification found in the worker.
struct Report
{
    juce::String target;
    int channel = 0;
    bool ok = false;
    juce::String data;
};

struct RecordingDownloadListener : DownloadThread::Listener
{
    explicit RecordingDownloadListener (DownloadThread& w) : worker (w) { worker.addListener (this); }
    ~RecordingDownloadListener() override { worker.removeListener (this); }

    void downloadThreadStatusChanged() override
    {
        reports.push_back (
            {worker.msTargetName, worker.miChannel.load(), worker.mbDownloadOk.load(), worker.mData.toString()});
    }

    DownloadThread& worker;
    std::vector<Report> reports;
};

class DownloadThreadTest : public storetest::StoreServerTest
{
protected:
    void SetUp() override
    {
        StoreServerTest::SetUp();
        mRoot = testhelpers::useFreshDataRoot();
        msSavedCacheFolder = gsCacheFolder.get();
        mCache = mRoot.getChildFile ("Cabinets").getChildFile ("Cache");
        gsCacheFolder.set (mCache.getFullPathName());
        downloadcache::forgetAllChecked();
        worker = std::make_unique<DownloadThread> ("previewDownloadThread", 5);
        listener = std::make_unique<RecordingDownloadListener> (*worker);
    }

    void TearDown() override
    {
        listener.reset();
        worker.reset();
        gsCacheFolder.set (msSavedCacheFolder);
        downloadcache::forgetAllChecked();
        StoreServerTest::TearDown();
    }

    juce::URL url (const juce::String& path) const { return juce::URL (server().getBaseUrl() + path); }

    // Launches a pass and waits for its end with the message loop running.
    bool runPass()
    {
        worker->launch();
        const bool ended = testhelpers::pumpUntil ([this] { return !worker->isThreadRunning(); }, 15000);
        testhelpers::pumpFor (10);
        return ended;
    }

    Report cachedDownload (const juce::String& path)
    {
        listener->reports.clear();
        worker->setCachedDownload (url (path), "Box", 3);
        EXPECT_TRUE (runPass());
        EXPECT_EQ (listener->reports.size(), 1u);
        return listener->reports.empty() ? Report{} : listener->reports.back();
    }

    // The methods of the requests to a path, in order.
    juce::StringArray methodsTo (const juce::String& path) const
    {
        juce::StringArray methods;
        for (const auto& r : server().getRequestsTo (path))
            methods.add (r.method);
        return methods;
    }

    juce::File cacheFileOf (const juce::String& path) const
    {
        return mCache.getChildFile (downloadcache::cacheFileNameFor (server().getBaseUrl() + path));
    }

    juce::File mRoot, mCache;
    juce::String msSavedCacheFolder;
    std::unique_ptr<DownloadThread> worker;
    std::unique_ptr<RecordingDownloadListener> listener;
};

TEST_F (DownloadThreadTest, BlanksAreSentAsPercent20InEveryRequestForm)
{
    server().writeDataFile ("previews/Big Box.pmcab", "preview bytes");
    const auto target = mRoot.getChildFile ("out").getChildFile ("plain.bin");
    const struct
    {
        const char* what;
        std::function<void()> request;
    } forms[] = {{"plain", [&] { worker->setDownload (url ("previews/Big Box.pmcab"), target); }},
                 {"cached", [&] { worker->setCachedDownload (url ("previews/Big Box.pmcab"), "Big Box", 20); }},
                 {"queued", [&] { worker->addDownload (url ("previews/Big Box.pmcab"), "Big Box", 20); }}};
    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.what);
        server().clearRequests();
        mCache.deleteRecursively();
        downloadcache::forgetAllChecked();
        listener->reports.clear();
        form.request();
        ASSERT_TRUE (runPass());
        const auto requests = server().getRequests();
        ASSERT_FALSE (requests.empty());
        for (const auto& r : requests)
            EXPECT_EQ (r.path, "/previews/Big%20Box.pmcab");
        ASSERT_EQ (listener->reports.size(), 1u);
        EXPECT_TRUE (listener->reports[0].ok);
    }
    EXPECT_EQ (target.loadFileAsString(), "preview bytes");
}

// The first download of a run fetches and caches; later ones in the run use
// the cache without a request; the next run revalidates once with a HEAD.
TEST_F (DownloadThreadTest, TheCacheIsRevalidatedWithOneHeadPerRun)
{
    // The server's copy is an hour old (file times have whole seconds: one
    // written in the same second would count as changed).
    server()
        .writeDataFile ("previews/A.pmcab", "first copy")
        .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    const auto first = cachedDownload ("previews/A.pmcab");
    EXPECT_TRUE (first.ok);
    EXPECT_EQ (first.data, "first copy");
    EXPECT_EQ (first.target, "Box");
    EXPECT_EQ (first.channel, 3);
    EXPECT_EQ (methodsTo ("/previews/A.pmcab").joinIntoString (" "), "GET");
    ASSERT_TRUE (cacheFileOf ("previews/A.pmcab").existsAsFile());

    server().clearRequests();
    EXPECT_EQ (cachedDownload ("previews/A.pmcab").data, "first copy");
    EXPECT_TRUE (server().getRequests().empty());

    // A new run: the cache file is newer than the server's copy.
    downloadcache::forgetAllChecked();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (cachedDownload ("previews/A.pmcab").data, "first copy");
    EXPECT_EQ (methodsTo ("/previews/A.pmcab").joinIntoString (" "), "HEAD");

    // Addresses that differ only in their query have files of their own.
    server().clearRequests();
    EXPECT_EQ (cachedDownload ("previews/A.pmcab?v=2").data, "first copy");
    EXPECT_EQ (methodsTo ("/previews/A.pmcab").joinIntoString (" "), "GET");
    EXPECT_TRUE (cacheFileOf ("previews/A.pmcab?v=2").existsAsFile());
}

// What a new run does with a cache file, by the server's answer to the HEAD.
TEST_F (DownloadThreadTest, TheRevalidationFallsBackToTheNetworkUnlessTheFileIsNewer)
{
    const struct
    {
        const char* what;
        storetest::Fault fault; // on the first request (the HEAD) only
        bool fileAsOldAsServer;
        const char* methods;
        bool logsNoDate;
    } cases[] = {
        {"HEAD 404", {"/previews/*", "status", {}, 404, 0, 0, 1}, false, "HEAD GET", false},
        {"no Last-Modified", {"/previews/*", "no-last-modified", {}, 0, 0, 0, 1}, false, "HEAD GET", true},
        {"a date without comma",
         {"/previews/*", "last-modified", "Sun 06 Nov 2044 08:49:37 GMT", 0, 0, 0, 1},
         false,
         "HEAD GET",
         true},
        {"a date not in GMT",
         {"/previews/*", "last-modified", "Sun, 06 Nov 2044 08:49:37 UTC", 0, 0, 0, 1},
         false,
         "HEAD GET",
         true},
        {"equal times", {"/previews/*", "delay", {}, 0, 1, 0, 1}, true, "HEAD GET", false},
        {"server older", {"/previews/*", "delay", {}, 0, 1, 0, 1}, false, "HEAD", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto served = server().writeDataFile ("previews/B.pmcab", "server copy");
        const juce::Time serverTime (2026, 5, 1, 12, 0, 0, 0, false);
        ASSERT_TRUE (served.setLastModificationTime (serverTime));
        auto cacheFile = cacheFileOf ("previews/B.pmcab");
        mCache.createDirectory();
        cacheFile.replaceWithText ("cached copy");
        cacheFile.setLastModificationTime (c.fileAsOldAsServer ? serverTime
                                                               : serverTime + juce::RelativeTime::hours (1));
        downloadcache::forgetAllChecked();
        server().clearFaults();
        server().clearRequests();
        server().addFault (c.fault);

        testhelpers::LogMark mark;
        const auto report = cachedDownload ("previews/B.pmcab");
        EXPECT_TRUE (report.ok);
        EXPECT_EQ (methodsTo ("/previews/B.pmcab").joinIntoString (" "), c.methods);
        const bool fromNetwork = juce::String (c.methods).contains ("GET");
        EXPECT_EQ (report.data, fromNetwork ? "server copy" : "cached copy");
        EXPECT_EQ (cacheFile.loadFileAsString(), fromNetwork ? "server copy" : "cached copy");
        EXPECT_EQ (mark.lines().contains ("Err 806.cache "), c.logsNoDate);

        // The rest of the run uses the file without asking.
        server().clearRequests();
        EXPECT_EQ (cachedDownload ("previews/B.pmcab").data, report.data);
        EXPECT_TRUE (server().getRequests().empty());
    }
}

// Replies that are not whole: an unknown length is accepted as complete; an
// empty one and one cut short are failures and nothing is cached.
TEST_F (DownloadThreadTest, OnlyWholeRepliesCountAndOnlyTheyAreCached)
{
    const juce::String body = juce::String::repeatedString ("0123456789", 20000);
    const struct
    {
        const char* kind;
        bool ok;
        const char* error;
    } cases[] = {{"unknown-length", true, nullptr},
                 {"zero-length", false, "Err 807"},
                 {"truncated", false, "Err 809"},
                 {"status", false, "Err 806"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const juce::String path = juce::String ("previews/") + c.kind + ".pmcab";
        server().writeDataFile (path, body);
        server().clearFaults();
        server().addFault ({"/" + path, c.kind, {}, 500, 0, 0, -1});
        testhelpers::LogMark mark;
        const auto report = cachedDownload (path);
        EXPECT_EQ (report.ok, c.ok);
        if (c.ok)
        {
            EXPECT_EQ (report.data, body);
            EXPECT_EQ (worker->mdProgress.load(), 1.0);
            EXPECT_TRUE (cacheFileOf (path).existsAsFile());
        }
        else
        {
            EXPECT_TRUE (mark.lines().contains (c.error)) << mark.since();
            EXPECT_FALSE (cacheFileOf (path).existsAsFile());
        }
    }
}

// A plain download goes through a temporary file: whatever fails, the file
// that was there stays as it was.
TEST_F (DownloadThreadTest, APlainDownloadReplacesItsFileOnlyWhenComplete)
{
    const auto target = mRoot.getChildFile ("Downloads").getChildFile ("file.bin");
    target.getParentDirectory().createDirectory();
    server().writeDataFile ("files/file.bin", juce::String::repeatedString ("new!", 5000));
    const struct
    {
        const char* what;
        storetest::Fault fault;
        bool readOnly;
        const char* error;
    } cases[] = {{"not found", {"/files/*", "status", {}, 404, 0, 0, -1}, false, "Err 801"},
                 {"empty", {"/files/*", "zero-length", {}, 0, 0, 0, -1}, false, "Err 802"},
                 {"cut short", {"/files/*", "truncated", {}, 0, 0, 0, -1}, false, "Err 805"},
                 {"read-only target", {"/none", "delay", {}, 0, 1, 0, -1}, true, "Err 803"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.setReadOnly (false);
        target.replaceWithText ("old");
        target.setReadOnly (c.readOnly);
        server().clearFaults();
        server().addFault (c.fault);
        testhelpers::LogMark mark;
        listener->reports.clear();
        worker->setDownload (url ("files/file.bin"), target);
        ASSERT_TRUE (runPass());
        ASSERT_EQ (listener->reports.size(), 1u);
        EXPECT_FALSE (listener->reports[0].ok);
        EXPECT_TRUE (mark.lines().contains (c.error)) << mark.since();
        target.setReadOnly (false);
        EXPECT_EQ (target.loadFileAsString(), "old");
        // No temporary file is left behind, hidden or not.
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }

    server().clearFaults();
    worker->setDownload (url ("files/file.bin"), target);
    ASSERT_TRUE (runPass());
    EXPECT_TRUE (worker->isDownloadOk());
    EXPECT_EQ (target.loadFileAsString(), juce::String::repeatedString ("new!", 5000));
    EXPECT_FALSE (target.isHidden());
}

TEST_F (DownloadThreadTest, EachQueuedItemIsReportedWithItsOwnNameChannelAndData)
{
    for (const char* name : {"One", "Two", "Three"})
        server().writeDataFile (juce::String ("previews/") + name + ".pmcab", juce::String ("data of ") + name);
    worker->addDownload (url ("previews/One.pmcab"), "One", 0);
    worker->addDownload (url ("previews/Two.pmcab"), "Two", 1);
    worker->addDownload (url ("previews/Missing.pmcab"), "Missing", 2);
    worker->addDownload (url ("previews/Three.pmcab"), "Three", 20);
    ASSERT_TRUE (runPass());
    const auto& r = listener->reports;
    ASSERT_EQ (r.size(), 4u);
    const struct
    {
        const char* target;
        int channel;
        bool ok;
        const char* data;
    } expected[] = {{"One", 0, true, "data of One"},
                    {"Two", 1, true, "data of Two"},
                    {"Missing", 2, false, "data of Two"}, // a failure leaves the data as it was
                    {"Three", 20, true, "data of Three"}};
    for (size_t i = 0; i < r.size(); ++i)
    {
        SCOPED_TRACE (expected[i].target);
        EXPECT_EQ (r[i].target, expected[i].target);
        EXPECT_EQ (r[i].channel, expected[i].channel);
        EXPECT_EQ (r[i].ok, expected[i].ok);
        EXPECT_EQ (r[i].data, expected[i].data);
    }
    EXPECT_EQ (worker->getNumQueuedDownloads(), 0);
}

// A stop during a slow download ends the pass without a notification; the
// download counts as cut short, not as unanswered.
TEST_F (DownloadThreadTest, AStopDuringADownloadTellsNobody)
{
    server().writeDataFile ("previews/Slow.pmcab", juce::String::repeatedString ("s", 4000));
    server().addFault ({"/previews/Slow.pmcab", "slow", {}, 0, 200, 100, -1});
    worker->setCachedDownload (url ("previews/Slow.pmcab"), "Slow", 0);
    testhelpers::LogMark mark;
    worker->launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([this] { return worker->mdProgress.load() > 0.0; }, 5000));
    EXPECT_TRUE (worker->stop (5000));
    testhelpers::pumpFor (20);
    EXPECT_TRUE (mark.lines().contains ("Err 809")) << mark.since();
    EXPECT_FALSE (mark.lines().contains ("Err 806")) << mark.since();
    EXPECT_TRUE (listener->reports.empty());
    EXPECT_FALSE (worker->isDownloadOk());
    EXPECT_FALSE (cacheFileOf ("previews/Slow.pmcab").existsAsFile());
}
} // namespace
