// From a sign-in to the cabinet browser: a processor signs in to the local
// store server, the store information worker reads the lists and fetches the
// information of the account's cabinets, and the processor's browser lists
// hold the server's products.
#include "CabinetPackageWriter.h"
#include "support/ProcessorFixture.h"
#include "support/StoreServerFixture.h"

#include "core/ProcessFolders.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
// Builds what the store would serve for one cabinet: a description with one small picture,
// compressed as a package. The text is made from the name, so the test can tell whose information
// reached which browser item.
juce::MemoryBlock informationFile (const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    // Points into the stream's own buffer, so nothing may be written to png until addPicture() has
    // been given the range.
    const auto* bytes = static_cast<const uint8_t*> (png.getData());

    auto root = CabinetPackageWriter::makeRoot();
    root->setAttribute ("Version", 2);
    root->setAttribute ("InfDate", "2022-02-02");
    root->setAttribute ("Instrument", 0);
    root->createNewChildElement ("CabDsc")->addTextElement ("The store's " + name);
    CabinetPackageWriter::addPicture (*root, "Image_c", {bytes, bytes + png.getDataSize()});
    return CabinetPackageWriter::compressDocument (*root);
}

// Keeps the order of the list, so a comparison of names also checks the sorting.
juce::StringArray namesOf (const juce::Array<CabinetListItem>& items)
{
    juce::StringArray names;
    for (const auto& item : items)
        names.add (item.name);
    return names;
}

class StoreSignInToBrowser : public processortest::FreshDataTreeTest
{
protected:
    void SetUp() override
    {
        FreshDataTreeTest::SetUp();
        mpServer = std::make_unique<storetest::LocalStoreServer>();
        // A fatal failure in SetUp() skips the test body, which could do nothing without a server.
        ASSERT_TRUE (mpServer->isRunning());
    }

    void TearDown() override
    {
        // The processor goes before the server it talks to. The login texts are process-wide and
        // are emptied afterwards, so that the next test does not begin with this account.
        mpProcessor.reset();
        mpServer.reset();
        gsRequestLogin.set ({});
        gsRequestPassword.set ({});
        gsRequestPwdR.set ({});
        FreshDataTreeTest::TearDown();
    }

    std::unique_ptr<storetest::LocalStoreServer> mpServer;
    std::unique_ptr<VandrelProcess> mpProcessor;
};
} // namespace

TEST_F (StoreSignInToBrowser, TheBrowsersOnlineListHoldsTheServersProducts)
{
    auto& server = *mpServer;
    server.setAccount ("ada@example.com", "pass word");
    // Zephyr is listed before Atlas, while the test expects Atlas first: the order has to come
    // from sorting and not from the reply.
    server.writeDataFile ("catalogue/products.xml",
                          juce::String ("<response><taxRate value='0'/><products>"
                                        "<product name='Zephyr 1x12' id='21' onSale='1' cabSize='1x12'"
                                        " cabPrice='19' infDate='2022-02-02'/>"
                                        "<product name='Atlas 4x12' id='22' onSale='1' cabSize='4x12'"
                                        " cabPrice='29' infDate='2022-02-02'/>"
                                        "</products></response>"));
    server.writeDataFile ("catalogue/categories.xml",
                          juce::String ("<c><category catID='1' catName='All'><cabsNotBought a='21' b='22'/>"
                                        "</category></c>"));
    // The file name has to match the product's name exactly, because the name is what links a
    // product to its information file.
    server.writeDataFile ("cabinet-info/Zephyr 1x12.infocab", informationFile ("Zephyr 1x12"));
    server.writeDataFile ("cabinet-info/Atlas 4x12.infocab", informationFile ("Atlas 4x12"));

    // Made after the server has its account and files, since creating the processor sets off the
    // first sign-in.
    mpProcessor = std::make_unique<VandrelProcess>();
    auto& processor = *mpProcessor;
    // The first sign-in (no stored account) ends before the account's.
    ASSERT_TRUE (testhelpers::pumpUntil (
        [] { return gConnectThread.miRunStage == 2 && !gConnectThread.isThreadRunning(); }, 15000));

    // The user signs in, as the store's login window does.
    gsRequestLogin.set ("ada@example.com");
    gsRequestPassword.set ("pass word");
    gConnectThread.setCredentials ("ada@example.com", "pass word");
    gConnectThread.startSignIn();

    const auto onlineNames = [&processor]
    {
        // The view is held just long enough to copy the names. Were it kept while the test waits,
        // the filter thread could be kept from putting in new results.
        auto view = processor.mFilterThread.lockResults();
        return namesOf (*view.mpOnlineItems);
    };
    ASSERT_TRUE (testhelpers::pumpUntil (
        [&]
        {
            // Both parts are needed. The names alone could match while the worker is still busy,
            // and the checks below read its state and its files.
            return onlineNames() == juce::StringArray ({"Atlas 4x12", "Zephyr 1x12"}) &&
                   !gInternetInfosThread.isThreadRunning();
        },
        30000))
        << onlineNames().joinIntoString (", ");
    EXPECT_TRUE (gbSignedIn);
    EXPECT_TRUE (gInternetInfosThread.mbStoreInfoLoaded);

    // The information files became descriptions beside the installed packages.
    const juce::File cabinets (gsCabinetFolder.get());
    EXPECT_TRUE (cabinets.getChildFile ("Atlas 4x12.pmcab").existsAsFile());
    EXPECT_FALSE (cabinets.getChildFile ("Atlas 4x12.infocab").exists());

    // The browser's pass lists them with the store's facts.
    ASSERT_TRUE (testhelpers::pumpUntil (
        [&processor]
        {
            auto view = processor.mFilterThread.lockResults();
            return processor.mFilterThread.getPassState() == 2 && namesOf (*view.mpAllItems).contains ("Zephyr 1x12");
        },
        10000));
    // Stays alive to the end of the test, so that the list cannot be replaced during the loop. It
    // is gone before TearDown() destroys the processor.
    auto view = processor.mFilterThread.lockResults();
    for (const auto& item : *view.mpOnlineItems)
    {
        SCOPED_TRACE (item.name);
        EXPECT_EQ (item.location, 1);
        EXPECT_EQ (item.storeId, item.name == "Atlas 4x12" ? 22 : 21);
        EXPECT_EQ (item.sizeLabel, item.name == "Atlas 4x12" ? "4x12" : "1x12");
        // The product list has no description, so this text can only have come through the
        // information file.
        EXPECT_EQ (item.description, "The store's " + item.name);
    }
}
