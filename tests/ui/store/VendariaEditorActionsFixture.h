// The store page for the cart, action, rating and event tests: a real page on
// a fresh processor, on the desktop at a GUI scale, with the store's lists
// filled by the test, and every way out of the page recorded instead of taken
// (the browser, the message boxes, the store requests, the preview fetch and
// the connection test). The process-wide store state is put back after every
// test.
#pragma once

#include "ui/support/GuiFixture.h"

#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "platform/MessageBoxes.h"
#include "platform/UrlOpener.h"
#include "ui/store/VendariaEditor.h"

#include <memory>
#include <vector>

namespace storeactionstest
{
// Builds a store entry whose size text is always "4x12"; letBrowserShow() copies that text into
// the online record.
inline StoreCabItem cabinet (int id, const juce::String& name, float price, bool discountable = true,
                             bool bought = false)
{
    StoreCabItem item;
    item.miId = id;
    item.msName = name;
    item.mfPrice = price;
    item.mbDiscountable = discountable;
    item.mbBought = bought;
    item.msCabSize = "4x12";
    return item;
}

// The count is taken from the list just filled, so ids {10, 11, 12} give a count of 3. An id given
// twice is kept and counted twice.
inline StoreCategory category (const juce::String& name, std::initializer_list<int> ids)
{
    StoreCategory c;
    c.msCatName = name;
    for (int id : ids)
        c.maCabIds.add (id);
    c.miCabCount = c.maCabIds.size();
    return c;
}

// A percentage discount (freeCabs 0) or a free-cabinet offer.
inline StorePromotion percentOff (int id, const juce::String& name, int threshold, int percent)
{
    // Leaves miFreeCabs at the type's default, as the flag 0 marks the offer as a percentage.
    StorePromotion p;
    p.miId = id;
    p.msName = name;
    p.miThreshold = threshold;
    p.miPercent = percent;
    p.miIsFreeCab = 0;
    return p;
}

// The counterpart of percentOff(): the flag is 1 and miPercent keeps the type's default.
inline StorePromotion freeCabinets (int id, const juce::String& name, int threshold, int freeCabs)
{
    StorePromotion p;
    p.miId = id;
    p.msName = name;
    p.miThreshold = threshold;
    p.miFreeCabs = freeCabs;
    p.miIsFreeCab = 1;
    return p;
}

// What the page tried to send out, in call order. The hooks installed by SetUp() append to it. A
// box adds its title and its text together, so the same index in both lists belongs to one box.
// Requests and fetches keep only the address; the other argument of the call is dropped.
struct Recorded
{
    juce::StringArray openedUrls;
    juce::StringArray boxTitles, boxTexts;
    juce::StringArray requests;
    juce::StringArray fetches;
};

class StorePageTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fatal assertion in the base SetUp() leaves only that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        auto& infos = gInternetInfosThread;
        mSaved.storeState = infos.giStoreInfoState.load();
        mSaved.storeLoaded = infos.mbStoreInfoLoaded;
        mSaved.cabs = infos.gaStoreCabItems;
        mSaved.categories = infos.gaStoreCategories;
        mSaved.promotions = infos.gaStorePromotions;
        mSaved.status = gConnectThread.miStatus.load();
        mSaved.reachable = gbServerReachable.load();
        mSaved.signedIn = gbSignedIn.load();
        mSaved.login = gsRequestLogin.get();
        mSaved.password = gsRequestPassword.get();
        mSaved.pwdR = gsRequestPwdR.get();
        mSaved.root = gsStoreRootUrl.get();
        mSaved.api = gsStoreApiUrl.get();
        mSaved.modules = gsStoreModulesUrl.get();

        // The sign-in the processor started writes the account values when it ends.
        ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }, 10000));
        // Loopback addresses, so a call that gets past the recorders still stays on this machine.
        // The menu test expects the account address to start with this root.
        gsStoreRootUrl.set ("https://127.0.0.1:9/");
        gsStoreApiUrl.set ("https://127.0.0.1:9/modules/pmLicenses/api.php?device=obl&ver=4.4.4");
        gsStoreModulesUrl.set ("https://127.0.0.1:9/modules/pmLicenses/");
        gsRequestLogin.set ("player@example.com");
        gsRequestPassword.set ("secret");
        gsRequestPwdR.set ("0A1B2C3D");
        gbServerReachable = false; // no update worker from the page's start

        // The hooks are process-wide but keep plain pointers into this fixture. TearDown() has to
        // empty them before the fixture is destroyed, or a later call would write into freed
        // memory.
        auto* recorded = &mRecorded;
        platform::setUrlOpener ([recorded] (const juce::String& url) { recorded->openedUrls.add (url); });
        platform::setMessageBoxPresenter (
            [recorded] (const juce::String& title, const juce::String& text)
            {
                recorded->boxTitles.add (title);
                recorded->boxTexts.add (text);
            });
        // Captured by address, not by value: a test may change miConnectionStatus at any time and
        // the next connection test sees the new value.
        auto* status = &miConnectionStatus;
        VendariaEditor::setConnectionTest ([status] { return *status; });
        auto* reply = &msStoreReply;
        VendariaEditor::setStoreRequest (
            [recorded, reply] (const juce::String& address, int)
            {
                recorded->requests.add (address);
                return *reply;
            });
        // Nothing is downloaded here, so a recorded try never loads a cabinet. Tests that need a
        // loaded one set the preview's name themselves, or take this hook out and use the local
        // server.
        VendariaEditor::setPreviewFetch ([recorded] (const juce::String& address, const juce::String&)
                                         { recorded->fetches.add (address); });
        // A fixed area makes the size question independent of the real screen: the full size needs
        // 1951 x 1.1 = 2146.1 pixels of width and asks, the middle one does not.
        VendariaEditor::setMonitorAreaOverride (juce::Rectangle<int> (0, 0, 1920, 1040));

        processor().mbShowWelcomeVendariaWindow = false;
        processor().mbUpdateAlerts = false;
        processor().mbStorePageRequested = true;
    }

    // The order matters. The page goes first, while its hooks still work, and the messages it left
    // are pumped. Then the hooks are emptied, the update worker is stopped, and only after that do
    // the saved values return. The base class comes last because processor() is still needed just
    // above it.
    void TearDown() override
    {
        mpPage.reset();
        pumpMessages (20);
        VendariaEditor::setConnectionTest ({});
        VendariaEditor::setStoreRequest ({});
        VendariaEditor::setPreviewFetch ({});
        VendariaEditor::setMonitorAreaOverride (std::nullopt);
        platform::setUrlOpener ({});
        platform::setMessageBoxPresenter ({});
        gDownloadUpdateThread.stop (2000);
        gDownloadUpdateThread.resetRequests();

        auto& infos = gInternetInfosThread;
        infos.giStoreInfoState = mSaved.storeState;
        infos.mbStoreInfoLoaded = mSaved.storeLoaded;
        infos.gaStoreCabItems = mSaved.cabs;
        infos.gaStoreCategories = mSaved.categories;
        infos.gaStorePromotions = mSaved.promotions;
        gConnectThread.miStatus = mSaved.status;
        gbServerReachable = mSaved.reachable;
        gbSignedIn = mSaved.signedIn;
        gsRequestLogin.set (mSaved.login);
        gsRequestPassword.set (mSaved.password);
        gsRequestPwdR.set (mSaved.pwdR);
        gsStoreRootUrl.set (mSaved.root);
        gsStoreApiUrl.set (mSaved.api);
        gsStoreModulesUrl.set (mSaved.modules);
        processor().mbStorePageRequested = false;
        GuiTest::TearDown();
    }

    // The store's lists as the information worker leaves them once loaded.
    void loadStore (const juce::Array<StoreCabItem>& cabs, const juce::Array<StoreCategory>& categories,
                    const juce::Array<StorePromotion>& promotions = {})
    {
        // The tests call this before open(), so the page finds its lists when it is built. The
        // lists are filled before the state and the flag say they are loaded.
        auto& infos = gInternetInfosThread;
        infos.gaStoreCabItems = cabs;
        infos.gaStoreCategories = categories;
        infos.gaStorePromotions = promotions;
        infos.giStoreInfoState = 2;
        infos.mbStoreInfoLoaded = true;
    }

    // The browser lets the store's cabinets through: the filter thread gets
    // them as online cabinets and finishes a pass.
    void letBrowserShow (const juce::Array<StoreCabItem>& cabs)
    {
        juce::Array<CabinetDescription> online;
        for (const auto& item : cabs)
        {
            // The store id ties the online record to its store entry. Price, discount and purchase
            // state are not part of it.
            CabinetDescription record;
            record.CabName = item.msName;
            record.CabType = kCabTypeGuitar;
            record.CabSizeText = item.msCabSize;
            record.CabStoreId = item.miId;
            record.CabMics.add ("Dyn 57");
            online.add (record);
        }
        auto& thread = processor().mFilterThread;
        {
            // The inner scope gives the lock back before the pass is requested and waited for.
            auto view = thread.lockResults();
            thread.setOnlineCabinets (online);
        }
        thread.setLocationFilter (1, true);
        thread.setTypeFilter (0, true);
        thread.requestUpdate (false);
        // The state alone could be left from an earlier pass. With one pass done and a second
        // asked for, the state may still be 2, but 1 >= 2 is false and the wait goes on.
        EXPECT_TRUE (pumpUntil (
            [&thread] { return thread.getPassState() == 2 && thread.getPassesDone() >= thread.getPassesAsked(); },
            5000));
    }

    // A new page on the processor, shown on the desktop.
    VendariaEditor& open (float scale = 1.0f)
    {
        // The old page is destroyed before the next one is built, so a test can call open() in a
        // loop without two pages sharing the processor. References to the earlier page are dead
        // afterwards.
        mpPage.reset();
        // The scale and its index go into the processor before the page is built from it: 0.5
        // gives 0, 0.75 gives 1, everything else gives 2. The exact comparisons work because both
        // fractions have an exact float form.
        processor().mfGuiSizeRatio = scale;
        processor().miGuiSize = scale == 0.5f ? 0 : (scale == 0.75f ? 1 : 2);
        mpPage = std::make_unique<VendariaEditor> (processor());
        mpPage->addToDesktop (0);
        mpPage->setVisible (true);
        pumpMessages (30);
        return *mpPage;
    }

    // Valid only after open(); before that there is no page to refer to.
    VendariaEditor& page() { return *mpPage; }

    // A missing label gives a marker text with its name, so the comparison fails with a readable
    // message instead of a null access.
    juce::String labelText (const juce::String& name)
    {
        auto* label = findChild<juce::Label> (*mpPage, name);
        return label != nullptr ? label->getText() : juce::String ("<no " + name + ">");
    }

    // Waits until a window of that type is the modal one.
    template <typename Window>
    Window* waitForModal (int timeoutMs = 2000)
    {
        // Stays null when the time runs out, so callers must check the result. A modal window of
        // another type does not end the wait.
        Window* found = nullptr;
        pumpUntil (
            [&]
            {
                found = dynamic_cast<Window*> (topModal());
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }

    // Closes every modal window the page left open.
    void closeModals()
    {
        // Answers 0, the same as "No", and stops after five rounds so that a window which refuses
        // to close cannot hang the test.
        for (int i = 0; i < 5 && topModal() != nullptr; ++i)
        {
            answerModal (0);
            pumpMessages (10);
        }
    }

    // Counts the update worker's finished passes while it lives.
    struct UpdatePasses : public DownloadUpdateThread::Listener
    {
        // Registered for exactly as long as the object lives, so the worker keeps no pointer to a
        // dead listener.
        UpdatePasses() { gDownloadUpdateThread.addListener (this); }
        ~UpdatePasses() override { gDownloadUpdateThread.removeListener (this); }
        void updateStatusChanged() override { ++count; }
        int count = 0;
    };

    Recorded mRecorded;
    // Signed in by default, so a try passes the connection test unless the test sets another
    // status.
    int miConnectionStatus = ConnectThread::kStatusSignedIn;
    juce::String msStoreReply;
    std::unique_ptr<VendariaEditor> mpPage;

private:
    // Plain copies of the process-wide values, taken in SetUp() before anything is overwritten.
    struct Saved
    {
        int storeState = 0, status = 0;
        bool storeLoaded = false, reachable = false, signedIn = false;
        juce::Array<StoreCabItem> cabs;
        juce::Array<StoreCategory> categories;
        juce::Array<StorePromotion> promotions;
        juce::String login, password, pwdR, root, api, modules;
    } mSaved;
};
} // namespace storeactionstest
