/*
 * Checks how a click on one of the store page's rating stars becomes a vote, from the pointer
 * moving over the row to the reply kept on the cabinet. Reply reading and address building are
 * tested alone as static functions; the other tests share a fixture that opens the page on a
 * cabinet with id 11 and rate 3. There, moves decide which stars are visible, a click on a visible
 * star sends a request, and the canned reply in msStoreReply updates the current item and the
 * store's record. The last test sends a real request to a local server instead.
 */
#include "ui/store/VendariaEditorActionsFixture.h"

#include "support/StoreServerFixture.h"

#include <gtest/gtest.h>

using namespace storeactionstest;

namespace
{
// A move as the framework delivers it to the page: from source, at a
// position relative to source.
juce::MouseEvent moveEvent (juce::Component& source, juce::Point<int> at)
{
    const auto now = juce::Time::getCurrentTime();
    // The same component is both event component and originator, so for a move over a star the
    // page has to convert the position itself. Zero clicks and no drag make it a plain move.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &source, &source, now,
                             at.toFloat(), now, 0, false);
}

int scaled (int v, float s)
{
    // Positions are scaled one coordinate at a time before sums or halves are taken, since scaling
    // a sum could round to another pixel.
    return scaleCoordinate (v, s);
}
} // namespace

//==============================================================================
TEST (VendariaEditorVote, RepliesAreReadAsTheStoreMeansThem)
{
    using Reply = VendariaEditor::VoteReply;
    struct Case
    {
        const char* reply;
        Reply::Kind kind;
        bool rated;
        int rate;
    };
    // A result needs both elements; with either one missing the reply is ignored. The rated text
    // counts by its leading integer, so "  -2x" is true and "true" is false. The rate is rounded
    // with halves going to the even number (3.5 gives 4, 2.5 gives 2) and then held within 0 to 5:
    // 1e40 gives 5 and -3 gives 0. An empty rate or nan gives 0.
    const Case cases[] = {
        {"-1", Reply::kError, false, 0},
        {" -1\n", Reply::kError, false, 0},
        {"", Reply::kIgnored, false, 0},
        {"not xml", Reply::kIgnored, false, 0},
        {"<r><rated>1</rated></r>", Reply::kIgnored, false, 0},
        {"<r><rate>3</rate></r>", Reply::kIgnored, false, 0},
        {"<r><rated>1</rated><rate>3.5</rate></r>", Reply::kResult, true, 4},
        {"<r><rated>1</rated><rate>2.5</rate></r>", Reply::kResult, true, 2},
        {"<r><rated>1</rated><rate>4.4</rate></r>", Reply::kResult, true, 4},
        {"<r><rated>true</rated><rate>3</rate></r>", Reply::kResult, false, 3},
        {"<r><rated>  -2x</rated><rate></rate></r>", Reply::kResult, true, 0},
        {"<r><rated>0</rated><rate>1e40</rate></r>", Reply::kResult, false, 5},
        {"<r><rated>1</rated><rate>-3</rate></r>", Reply::kResult, true, 0},
        {"<r><rated>1</rated><rate>nan</rate></r>", Reply::kResult, true, 0},
    };
    for (const auto& c : cases)
    {
        const auto parsed = VendariaEditor::parseVoteReply (c.reply);
        EXPECT_EQ (parsed.kind, c.kind) << c.reply;
        EXPECT_EQ (parsed.rated, c.rated) << c.reply;
        EXPECT_EQ (parsed.rate, c.rate) << c.reply;
    }
}

TEST (VendariaEditorVote, AddressFollowsTheApiParametersInOrder)
{
    const juce::String api ("https://store.test/modules/pmLicenses/api.php?device=obl&ver=4.4.4");
    // The plus sign has to be encoded as well as the at sign, because a bare plus in a query is
    // commonly read as a blank.
    EXPECT_EQ (VendariaEditor::voteAddress (api, "a+b@example.com", "0A1B", 3, 42),
               api + "&opt=vote&login=a%2Bb%40example.com&pwdR=0A1B&val=3&id=42");
    // An empty value drops its equals sign too, but the name keeps its place.
    EXPECT_EQ (VendariaEditor::voteAddress (api, "", "", 5, 7), api + "&opt=vote&login&pwdR&val=5&id=7");
}

//==============================================================================
class VendariaEditorRatingTest : public StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        mCabs.add (cabinet (11, "Rated One", 20.0f));
        mCabs.add (cabinet (12, "Second", 25.0f));
        // A rate other than 0 lets the tests tell a kept rate from a cleared one. The second
        // cabinet stays at 0, which shows whether a vote touched the wrong record.
        mCabs.getReference (0).miRate = 3;
        mCategories.add (category ("All", {11, 12}));
        loadStore (mCabs, mCategories);
    }

    // A page in the cabinet view of the first cabinet.
    VendariaEditor& openOnCabinet (float scale = 1.0f)
    {
        auto& p = open (scale);
        p.maCabItems = mCabs;
        // The 0 is a position in the list set just above, not the store id 11, so the list has to
        // be filled first.
        p.showCabinet (0, false);
        pumpMessages (20);
        return p;
    }

    // Gives one character per star from the left, so "***.." means that the first three are
    // visible.
    juce::String shownStars (VendariaEditor& p)
    {
        juce::String shown;
        for (int k = 0; k < VendariaEditor::kNumRatingStars; ++k)
            shown << (p.getRatingStar (k)->isVisible() ? "*" : ".");
        return shown;
    }

    // Spells out the whole address, so a changed order or encoding of the parameters fails the
    // vote tests too.
    juce::String voteUrl (int vote, int id)
    {
        return "https://127.0.0.1:9/modules/pmLicenses/api.php?device=obl&ver=4.4.4&opt=vote&login=player%40example.com"
               "&pwdR=0A1B2C3D&val=" +
               juce::String (vote) + "&id=" + juce::String (id);
    }

    juce::Array<StoreCabItem> mCabs;
    juce::Array<StoreCategory> mCategories;
};

TEST_F (VendariaEditorRatingTest, StarsLightUnderThePointerAtEveryScale)
{
    for (float s : {0.5f, 0.75f, 1.0f})
    {
        auto& p = openOnCabinet (s);
        ASSERT_NE (p.getRatingStar (0), nullptr);
        // Half the star height below the top of the row keeps the pointer well inside it, whatever
        // the rounding at small scales.
        const int rowY = scaled (VendariaEditor::kStarY, s) + scaled (VendariaEditor::kStarHeight, s) / 2;
        const int betweenThreeAndFour =
            (scaled (VendariaEditor::kStarX[2], s) + scaled (VendariaEditor::kStarX[3], s)) / 2;
        const int pastFive = scaled (VendariaEditor::kStarX[4], s) + 2;

        struct Step
        {
            const char* what;
            juce::Component* source;
            juce::Point<int> at;
            const char* shown;
        };
        // A star lights once the pointer is past its left edge, and those before it stay lit:
        // between the edges of stars 3 and 4 three are lit, exactly on the edge of star 1 none.
        // The steps run in order on one page, so a dark row after a lit one shows that the stars
        // go out again.
        const Step steps[] = {
            {"over the page between stars 3 and 4", &p, {betweenThreeAndFour, rowY}, "***.."},
            {"on the left edge of star 1", &p, {scaled (VendariaEditor::kStarX[0], s), rowY}, "....."},
            {"over the page on star 5", &p, {pastFive, rowY}, "*****"},
            {"over star 2 itself", p.getRatingStar (1), {2, 2}, "**..."},
            {"above the row", &p, {betweenThreeAndFour, scaled (VendariaEditor::kStarY, s) - 1}, "....."},
            {"back into the row", &p, {pastFive, rowY}, "*****"},
        };
        for (const auto& step : steps)
        {
            // The page's handler is called directly, also for the step whose position is relative
            // to star 2.
            p.mouseMove (moveEvent (*step.source, step.at));
            EXPECT_EQ (shownStars (p), step.shown) << step.what << " at " << s;
        }

        // A rated cabinet never lights; neither does a page not asked for.
        p.mCurrentCabItem.mbRated = true;
        // The last step left all five stars lit, so the dark row here proves that the move puts
        // them out.
        p.mouseMove (moveEvent (p, {pastFive, rowY}));
        EXPECT_EQ (shownStars (p), ".....");
        // Cleared again so that only the page request flag can keep the stars dark in the next
        // check.
        p.mCurrentCabItem.mbRated = false;
        processor().mbStorePageRequested = false;
        p.mouseMove (moveEvent (p, {pastFive, rowY}));
        EXPECT_EQ (shownStars (p), ".....");
        processor().mbStorePageRequested = true;

        // Snapshot: the painted rate (3) under four lit stars.
        p.mouseMove (
            moveEvent (p, {(scaled (VendariaEditor::kStarX[3], s) + scaled (VendariaEditor::kStarX[4], s)) / 2, rowY}));
        EXPECT_EQ (shownStars (p), "****.");
        snapshot (p, "store_rating_" + juce::String (s, 2) + ".png");
    }
}

TEST_F (VendariaEditorRatingTest, EachClickSendsOneVoteAndTheReplyIsKept)
{
    auto& p = openOnCabinet();
    struct Case
    {
        int star;
        const char* reply;
        bool rated;
        int rate;
        const char* box;
    };
    // Only a reply read as a result changes the cabinet. An error or an ignored reply leaves it
    // unrated with its listed rate of 3, and the ignored ones show no box. A result with rated 0
    // still replaces the rate, so 2.5 turns the 3 into 2 while voting stays open.
    const Case cases[] = {
        {3, "<r><rated>1</rated><rate>3.5</rate></r>", true, 4, "Thank you"},
        {5, "-1", false, 3, "Error!"},
        {1, "", false, 3, ""},
        {2, "<html>busy</html>", false, 3, ""},
        {4, "<r><rated>0</rated><rate>2.5</rate></r>", false, 2, "Thank you"},
    };
    for (const auto& c : cases)
    {
        // Back to the cabinet as the store lists it.
        gInternetInfosThread.gaStoreCabItems = mCabs;
        p.maCabItems = mCabs;
        p.showCabinet (0, false);
        // Makes the star to be clicked visible without a pointer move.
        p.showStars (5);
        mRecorded.requests.clear();
        mRecorded.boxTitles.clear();
        msStoreReply = c.reply;

        click (*p.getRatingStar (c.star - 1));
        pumpMessages (10);
        ASSERT_EQ (mRecorded.requests.size(), 1) << c.reply;
        // The value sent is the number of the clicked star, counted from 1, and not the rate that
        // comes back: star 3 sends 3 although the reply yields 4.
        EXPECT_EQ (mRecorded.requests[0], voteUrl (c.star, 11)) << c.reply;
        EXPECT_EQ (mRecorded.boxTitles.joinIntoString ("|"), juce::String (c.box)) << c.reply;

        EXPECT_EQ (p.mCurrentCabItem.mbRated, c.rated) << c.reply;
        EXPECT_EQ (p.mCurrentCabItem.miRate, c.rate) << c.reply;
        // The store's record and the list's copy show the same: moving away
        // and back offers no second vote.
        EXPECT_EQ (gInternetInfosThread.gaStoreCabItems[0].mbRated, c.rated) << c.reply;
        EXPECT_EQ (gInternetInfosThread.gaStoreCabItems[0].miRate, c.rate) << c.reply;
        EXPECT_EQ (gInternetInfosThread.gaStoreCabItems[1].miRate, 0) << c.reply;
        // Showing the other cabinet replaces the current item, so the values checked after the
        // return cannot be left over from the click.
        p.showCabinet (1, false);
        p.showCabinet (0, false);
        EXPECT_EQ (p.mCurrentCabItem.mbRated, c.rated) << c.reply;
        EXPECT_EQ (p.mCurrentCabItem.miRate, c.rate) << c.reply;
    }
}

TEST_F (VendariaEditorRatingTest, ARatedCabinetOnlyGetsTheWarning)
{
    auto& p = openOnCabinet();
    p.mCurrentCabItem.mbRated = true;

    // A star still shown, and the page's own area in the row.
    p.showStars (5);
    click (*p.getRatingStar (1));
    // With the stars hidden, the click lands on the page itself at the place of star 3, which must
    // warn just as the star did.
    p.showStars (0);
    const auto star3 = p.getRatingStar (2)->getBounds();
    click (p, star3.getCentre());
    pumpMessages (10);
    EXPECT_TRUE (mRecorded.requests.isEmpty());
    EXPECT_EQ (mRecorded.boxTitles, juce::StringArray ("Warning!", "Warning!"));
    EXPECT_EQ (mRecorded.boxTexts[0], "You have already rated this cabinet.");

    // Outside the row: nothing at all.
    click (p, {10, 10});
    // Still the two warnings from before; this click added none.
    EXPECT_EQ (mRecorded.boxTitles.size(), 2);
}

TEST_F (VendariaEditorRatingTest, AClickElsewhereDoesNotEatTheNextVote)
{
    auto& p = openOnCabinet();
    msStoreReply = "<r><rated>1</rated><rate>5</rate></r>";
    auto* description = findChild (p, "Cab Description");
    ASSERT_NE (description, nullptr);
    click (*description);
    // Neither this click nor the one on the description may send a vote or leave anything behind
    // that swallows the click on star 5 below.
    click (p, {10, 10});
    EXPECT_TRUE (mRecorded.requests.isEmpty());

    p.showStars (5);
    click (*p.getRatingStar (4));
    ASSERT_EQ (mRecorded.requests.size(), 1);
    EXPECT_EQ (mRecorded.requests[0], voteUrl (5, 11));

    // The list view has no cabinet to vote for.
    p.mCurrentCabItem.mbRated = false;
    p.showCabinet (-1, false);
    p.showStars (5);
    click (*p.getRatingStar (0));
    EXPECT_EQ (mRecorded.requests.size(), 1);
}

//==============================================================================
// Against the local store server: one click, one vote that reaches it.
TEST_F (VendariaEditorRatingTest, AVoteReachesTheLocalStoreOnce)
{
    storetest::LocalStoreServer server;
    ASSERT_TRUE (server.isRunning());
    // Removes the canned request of the fixture, so the vote goes out over the network to the
    // server.
    VendariaEditor::setStoreRequest ({});
    // The root element is named differently from the other replies, which must not matter. The
    // rate 4.4 is kept as 4.
    server.addFault ({"api:vote", "body", "<vote><rated>1</rated><rate>4.4</rate></vote>"});

    auto& p = openOnCabinet();
    p.showStars (5);
    click (*p.getRatingStar (3));
    pumpMessages (20);

    const auto votes = server.getRequestsTo ("api:vote");
    ASSERT_EQ (votes.size(), 1u);
    EXPECT_EQ (votes[0].method, "GET");
    // The server side sees the login decoded again, with its at sign.
    EXPECT_EQ (votes[0].queryValue ("login"), "player@example.com");
    EXPECT_EQ (votes[0].queryValue ("pwdR"), "0A1B2C3D");
    EXPECT_EQ (votes[0].queryValue ("val"), "4");
    EXPECT_EQ (votes[0].queryValue ("id"), "11");
    EXPECT_TRUE (p.mCurrentCabItem.mbRated);
    EXPECT_EQ (p.mCurrentCabItem.miRate, 4);
    EXPECT_EQ (mRecorded.boxTitles, juce::StringArray ("Thank you"));
}
