// The store's version values: each is asked once until it is known, kept as
// the raw reply, asked again after an empty reply, and not asked at all once
// the worker is told to exit; and which required version refuses the store page.
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"
#include "support/TestWorker.h"

#include "network/StoreVersions.h"

#include <gtest/gtest.h>

namespace
{
using testhelpers::TestWorker;

class StoreVersions : public storetest::StoreServerTest
{
protected:
    // One fetch on a worker; its result.
    bool fetch (bool askToExitFirst = false)
    {
        bool result = false;
        TestWorker worker (
            [&] (TestWorker& self)
            {
                if (askToExitFirst)
                    self.signalThreadShouldExit();
                result = fetchStoreVersions (self, self.queue, {mMinimum, mGcv, mGmv});
            });
        worker.launch();
        EXPECT_TRUE (testhelpers::pumpUntil ([&] { return worker.finished.load(); }, 10000));
        return result;
    }

    juce::StringArray asked() const
    {
        juce::StringArray routes;
        for (const auto& request : server().getRequests())
            routes.add (request.route);
        return routes;
    }

    juce::String mMinimum, mGcv, mGmv;
};

TEST_F (StoreVersions, EachValueIsAskedInOrderAndKeptRaw)
{
    server().setVersions ("5.0.0\n", " 2.1.0", "3");
    EXPECT_TRUE (fetch());
    EXPECT_EQ (asked(), juce::StringArray ({"api:gbv", "api:gcv", "api:gmv"}));
    EXPECT_EQ (mMinimum, "5.0.0\n");
    EXPECT_EQ (mGcv, " 2.1.0");
    EXPECT_EQ (mGmv, "3");
    for (const auto& request : server().getRequests())
        EXPECT_EQ (request.rawQuery,
                   "device=obl&ver=4.4.4&opt=" + request.route.fromFirstOccurrenceOf (":", false, false));

    // Known values are not asked again.
    server().clearRequests();
    EXPECT_TRUE (fetch());
    EXPECT_TRUE (asked().isEmpty());
}

TEST_F (StoreVersions, AnEmptyReplyIsAskedAgainNextTime)
{
    server().addFault ({"api:gcv", "empty", {}, 0, 0, 0, 1});
    server().addFault ({"api:gbv", "status", {}, 500, 0, 0, 1});
    EXPECT_TRUE (fetch());
    EXPECT_EQ (mMinimum, "");
    EXPECT_EQ (mGcv, "");
    EXPECT_EQ (mGmv, "1.0.0");

    server().clearRequests();
    EXPECT_TRUE (fetch());
    EXPECT_EQ (asked(), juce::StringArray ({"api:gbv", "api:gcv"}));
    EXPECT_EQ (mMinimum, "4.4.4");
    EXPECT_EQ (mGcv, "1.0.0");
}

TEST_F (StoreVersions, AWorkerToldToExitAsksNothing)
{
    EXPECT_FALSE (fetch (true));
    EXPECT_TRUE (asked().isEmpty());
    EXPECT_EQ (mMinimum, "");

    // With every value known there is nothing to ask, exit or not.
    mMinimum = "1.0.0";
    mGcv = "1";
    mGmv = "1";
    EXPECT_TRUE (fetch (true));
}

TEST (StorePageGate, ANewerRequiredVersionRefusesTheStorePage)
{
    const std::pair<const char*, bool> cases[] = {
        {"4.4.5", true},  {"4.5.0", true},  {"5.0.0", true},    {"5.0.0\n", true}, {"4.4.4", false},
        {"4.3.9", false}, {"4.4", false},   {"", false},        {"x.y.z", false},  {"4.4.4.1", false},
        {"10.0.0", true}, {"4.4.10", true}, {"04.04.05", true},
    };
    for (const auto& [version, refused] : cases)
        EXPECT_EQ (isStorePageRefused (version), refused) << version;
}
} // namespace
