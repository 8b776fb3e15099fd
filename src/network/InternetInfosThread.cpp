/*
 * Runs the store worker. A run needs a signed-in account and the version values, then walks the
 * queued action codes in order and finally tells the listeners on the message thread. Requests are
 * made on the worker, while their results are put into the shared lists through calls on the
 * message thread. mListenerLock guards the queue and the step to the finished state, so a code
 * queued late is either taken by the current run or meets a finished one. A list action that fails
 * clears mbListsRead, which makes the next refresh fetch the lists again.
 */
#include "network/InternetInfosThread.h"

#include "cabinets/CabinetPackage.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessFolders.h"
#include "core/ProcessWideObjects.h"
#include "network/ConnectThread.h"
#include "network/HttpRequest.h"
#include "network/OwnedCabinets.h"
#include "network/StoreApi.h"
#include "network/StoreConfig.h"
#include "network/StoreOrderings.h"
#include "network/StoreReplies.h"
#include "network/StoreVersions.h"
#include "platform/FileReplacement.h"

namespace
{
// The installed-cabinet folder, or a null File when it is not a full path.
juce::File cabinetFolder()
{
    // The text is read once, so the check and the File use the same value. juce::File would
    // resolve a relative text against the current directory, which could place cabinet files in an
    // unrelated folder.
    const auto path = gsCabinetFolder.get();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

InternetInfosThread::InternetInfosThread() : juce::Thread ("InternetInfosThread")
{
    writeLog (gsLogText, 1, "InternetInfosThread::InternetInfosThread");
    // The thread has not been started yet, so this stops nothing and just sets the starting
    // values.
    stopAndReset();
}

InternetInfosThread::~InternetInfosThread()
{
    writeLog (gsLogText, 1, "InternetInfosThread::~InternetInfosThread");
    if (isThreadRunning())
        stop (1000);
    EventLoopCaller::stopThread (this);
}

//==============================================================================
void InternetInfosThread::clearActionList()
{
    const juce::ScopedLock lock (mListenerLock);
    mArrayListOfActions.clear();
}

void InternetInfosThread::addAction (int code)
{
    const juce::ScopedLock lock (mListenerLock);
    mArrayListOfActions.addIfNotAlreadyThere (code);
}

juce::Array<int> InternetInfosThread::getQueuedActions() const
{
    const juce::ScopedLock lock (mListenerLock);
    // The copy is made before the lock is released, so the caller can walk it while other threads
    // go on queuing.
    return mArrayListOfActions;
}

int InternetInfosThread::getNumQueuedActions() const
{
    const juce::ScopedLock lock (mListenerLock);
    return mArrayListOfActions.size();
}

void InternetInfosThread::startStoreLists()
{
    if (giStoreInfoState == kStateRunning)
        return;
    clearActionList();
    // The queue order is the running order: codes 2, 1, 0. As they are the whole queue, progress
    // starts at 0, then 1/3, then 2/3.
    for (int code : {kActionProducts, kActionCategories, kActionPromotions})
        addAction (code);
    startIfIdle();
}

void InternetInfosThread::startIfIdle()
{
    // State test and state change share one lock, so two callers cannot both start a run.
    // requestStoreRefresh already holds the lock when it calls this, which works because
    // juce::CriticalSection can be entered again by its owner.
    const juce::ScopedLock lock (mListenerLock);
    if (giStoreInfoState == kStateRunning)
        return;
    giStoreInfoState = kStateRunning;
    // A body still telling its listeners (a listener may start the next run)
    // runs once more instead of ending.
    if (isThreadRunning() && !mbBodyEnded)
    {
        // The state is already running here, so the loop in run() finds this flag after runActions
        // returns and performs the new queue on the same thread.
        mbRunAgain = true;
        return;
    }
    // One past its last step only leaves the registry: wait for that.
    if (isThreadRunning() && !waitForThreadToExit (5000))
        writeLogAlways (gsLogText, "InternetInfosThread did not end before its next run");
    mbBodyEnded = false;
    mbRunAgain = false;
    // Registration comes before the start, so the body never runs unregistered.
    EventLoopCaller::registerThread (this);
    startThread();
}

void InternetInfosThread::requestStoreRefresh()
{
    // Held across the whole decision. Without it the run could finish between the state test and
    // the queuing, and the refresh would sit in a queue that nobody walks.
    const juce::ScopedLock lock (mListenerLock);
    if (giStoreInfoState == kStateFinished)
    {
        clearActionList();
        // The lists are queued ahead of the refresh, giving 2, 1, 0, 3. The refresh replaces
        // single records in the lists, so it must come after the product action, which empties and
        // refills them.
        if (!mbStoreInfoLoaded)
        {
            addAction (kActionProducts);
            addAction (kActionCategories);
            addAction (kActionPromotions);
        }
        addAction (kActionOwnedCabinets);
        startIfIdle();
        return;
    }
    // Never run: the refresh waits for the first run; running: the run's
    // loop takes it, since the run ends only under this lock.
    addAction (kActionOwnedCabinets);
}

void InternetInfosThread::stop (int timeoutMs)
{
    // The order matters: the worker is first released from its event loop calls, then the tasks it
    // may be waiting for are drained, and only then is the thread itself stopped.
    EventLoopCaller::stopThread (this);
    mTaskQueue.waitForAll();
    stopWorkerThread (*this, timeoutMs);
}

void InternetInfosThread::stopAndReset()
{
    if (isThreadRunning())
    {
        EventLoopCaller::stopThread (this);
        mTaskQueue.waitForAll();
        stopWorkerThread (*this, 5000, true);
    }
    // Emptied once the worker has been stopped, so that no action is still adding records. The
    // queue is left alone, and codes in it remain for a later run.
    clearStoreLists();
    {
        // The three values describe one run together and are reset under the lock that startIfIdle
        // uses to read them.
        const juce::ScopedLock lock (mListenerLock);
        mbRunAgain = false;
        mbBodyEnded = false;
        giStoreInfoState = kStateNone;
    }
    mbStoreInfoLoaded = false;
    mdProgress = 0.0;
    mfTaxRate = 0.0f;
    gsStoreMinimumVersion = {};
    msVersionGcv = {};
    msVersionGmv = {};
}

void InternetInfosThread::clearStoreLists()
{
    gaStorePromotions.clear();
    gaStoreCategories.clear();
    maStoreCabinetDescriptions.clear();
    gaStoreCabItems.clear();
}

void InternetInfosThread::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void InternetInfosThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

//==============================================================================
void InternetInfosThread::run()
{
    // Also for a thread started without startIfIdle. Neither store takes
    // mListenerLock: startIfIdle holds it while it waits for an ending body.
    mbBodyEnded = false;
    EventLoopCaller::runWorkerBody (*this,
                                    [this]
                                    {
                                        for (;;)
                                        {
                                            // The lock is taken after this returns, not around it:
                                            // the actions are long, and other threads must be able
                                            // to queue codes meanwhile.
                                            runActions();
                                            const juce::ScopedLock lock (mListenerLock);
                                            // The look at mbRunAgain and the store of mbBodyEnded
                                            // form one step under the lock. A starter therefore
                                            // either sets the flag in time for another pass, or
                                            // sees the body ended and starts the thread anew.
                                            if (!mbRunAgain || threadShouldExit())
                                            {
                                                mbBodyEnded = true;
                                                return;
                                            }
                                            mbRunAgain = false;
                                        }
                                    });
    // An exception out of runActions skips the store inside the loop. When runWorkerBody returns
    // after that, this store still marks the body as ended, so that a later start does not leave
    // its request with a body that will not look again.
    mbBodyEnded = true;
}

// Checks the thread's own exit flag first, then the event loop's abort state. Either one leaves by
// exception, so the actions need no return codes for a stop, and the catch in runActions marks the
// lists as not loaded.
void InternetInfosThread::abortIfAsked()
{
    if (threadShouldExit())
        throw EventLoopCaller::Exception (EventLoopCaller::kAbortedMessage);
    EventLoopCaller::checkAborted();
}

void InternetInfosThread::runActions()
{
    writeLog (gsLogText, 1, "InternetInfosThread::~run");
    mdProgress = 0.0;
    try
    {
        // Without an account no request is made and the queue is not walked, yet the run counts as
        // finished and the listeners are still told.
        if (!gbSignedIn)
        {
            const juce::ScopedLock lock (mListenerLock);
            mbStoreInfoLoaded = false;
            giStoreInfoState = kStateFinished;
        }
        else if (!fetchVersions())
        {
            const juce::ScopedLock lock (mListenerLock);
            mbStoreInfoLoaded = false;
            mdProgress = 1.0;
            giStoreInfoState = kStateFinished;
        }
        else
        {
            // Assumed true until a list action fails. A run with just the cabinet refresh keeps it
            // true, which fits because requestStoreRefresh leaves the lists out only when they are
            // already loaded.
            mbListsRead = true;
            // Codes are not removed as they are performed; i walks the list and the count is read
            // anew on each pass. With three codes queued and a fourth appended during the second,
            // the loop goes on to i = 3 and ends at i = 4.
            for (int i = 0;; ++i)
            {
                abortIfAsked();
                int code = -1;
                {
                    // The run ends under the lock, so that an action queued
                    // meanwhile is either taken here or finds the run ended.
                    const juce::ScopedLock lock (mListenerLock);
                    const int count = mArrayListOfActions.size();
                    if (i >= count)
                    {
                        mbStoreInfoLoaded = mbListsRead;
                        mdProgress = 1.0;
                        giStoreInfoState = kStateFinished;
                        break;
                    }
                    code = mArrayListOfActions.getUnchecked (i);
                    // The share of actions begun before this one: the fourth of four starts at 3/4
                    // = 0.75. updatePmCab adds its own finer steps to this value.
                    mdProgress = (double)i / (double)count;
                }
                // Performed outside the lock, since an action waits for the network and for the
                // message thread, which may itself want the lock to queue a code.
                performAction (code);
            }
        }
    }
    catch (const EventLoopCaller::Exception&)
    {
        // An interrupted run has not read the store lists.
        mbStoreInfoLoaded = false;
        throw;
    }

    // A worker being stopped tells nobody. Otherwise the listeners hear of the run after the
    // finished state is set, so one of them can ask for the next run from inside its callback.
    if (threadShouldExit())
        return;
    EventLoopCaller::callOnMessageThread ([this]
                                          { mListeners.callFromLast ([] (Listener& l) { l.storeInfoChanged(); }); });
    writeLog (gsLogText, 1, "InternetInfosThread::~run");
}

// The actions' results are not used here: a list action reports failure through mbListsRead, and
// an unknown code is logged while the run goes on with the next one.
void InternetInfosThread::performAction (int code)
{
    switch (code)
    {
        case kActionPromotions:
            fetchPromotions();
            break;
        case kActionCategories:
            fetchCategories();
            break;
        case kActionProducts:
            fillVendariaArray();
            break;
        case kActionOwnedCabinets:
            updatePmCab();
            break;
        default:
            writeLogAlways (gsLogText, "Error! Unknown mArrayListOfActions index");
            break;
    }
}

// The account values are read anew for each request, so each uses those current when it is built.
// The product and category requests carry them; the promotion request does not.
juce::String InternetInfosThread::requestStoreApi (const char* opt, bool withAccount)
{
    StoreApiParameters parameters;
    if (withAccount)
    {
        parameters.emplace_back ("login", gsRequestLogin.get());
        parameters.emplace_back ("pwdR", gsRequestPwdR.get());
    }
    return sendStoreApiRequestAsync (*this, mTaskQueue, opt, parameters);
}

//==============================================================================
bool InternetInfosThread::fetchVersions()
{
    // Fetched into copies and handed over on the message thread, where the
    // processor reads the required version.
    auto minimum = gsStoreMinimumVersion;
    auto gcv = msVersionGcv;
    auto gmv = msVersionGmv;
    // An incomplete fetch makes runActions end the run without performing any queued action. The
    // copies are handed over in either case, so values that were not fetched keep what the copies
    // started with.
    const bool complete = fetchStoreVersions (*this, mTaskQueue, {minimum, gcv, gmv});
    EventLoopCaller::callOnMessageThread (
        [&]
        {
            gsStoreMinimumVersion = minimum;
            msVersionGcv = gcv;
            msVersionGmv = gmv;
        });
    return complete;
}

void InternetInfosThread::fetchPromotions()
{
    // Emptied before the request, so a failed one leaves an empty list and not the promotions of
    // an earlier run. The categories and products are handled the same way.
    EventLoopCaller::callOnMessageThread ([this] { gaStorePromotions.clear(); });
    const auto root = parseStoreReplyDocument (requestStoreApi ("&opt=gpi", false));
    if (root == nullptr)
    {
        mbListsRead = false;
        return;
    }
    for (const auto* element : promotionElementsOf (*root))
    {
        abortIfAsked();
        const auto promotion = readPromotion (*element);
        // The reference to the local promotion is valid because the worker waits until the message
        // thread has run the call.
        EventLoopCaller::callOnMessageThread ([this, &promotion] { gaStorePromotions.add (promotion); });
    }
    EventLoopCaller::callOnMessageThread ([this] { sortStorePromotions (gaStorePromotions); });
}

void InternetInfosThread::fetchCategories()
{
    EventLoopCaller::callOnMessageThread ([this] { gaStoreCategories.clear(); });
    const auto reply = requestStoreApi ("&opt=glct", true);
    // The store can answer with the plain text "false" in place of a document. It is treated like
    // a reply that cannot be parsed, so the categories count as not read.
    const auto root = reply == "false" ? nullptr : parseStoreReplyDocument (reply);
    if (root == nullptr)
    {
        mbListsRead = false;
        return;
    }
    for (const auto* element : storeChildrenTagged (*root, "category"))
    {
        abortIfAsked();
        StoreCategory category;
        // An element that yields no category is left out and does not fail the action.
        if (readStoreCategory (*element, category))
            EventLoopCaller::callOnMessageThread ([this, &category] { gaStoreCategories.add (category); });
    }
    EventLoopCaller::callOnMessageThread ([this] { sortStoreCategories (gaStoreCategories); });
}

void InternetInfosThread::fillVendariaArray()
{
    // Both lists are emptied in one call, so code on the message thread never sees one filled and
    // the other empty. parseStoreCabinet likewise adds to both in one call.
    EventLoopCaller::callOnMessageThread (
        [this]
        {
            maStoreCabinetDescriptions.clear();
            gaStoreCabItems.clear();
        });
    const auto reply = readProductListReply (requestStoreApi ("&opt=lic", true));
    switch (reply.status)
    {
        case ProductListReply::Status::refused:
            writeLogAlways (gsLogText, "Err 640");
            break;
        case ProductListReply::Status::notXml:
            writeLogAlways (gsLogText, "Err 641");
            break;
        case ProductListReply::Status::noTaxRate:
            writeLogAlways (gsLogText, "Err 641.1");
            break;
        case ProductListReply::Status::noProducts:
            writeLogAlways (gsLogText, "Err 642");
            break;
        case ProductListReply::Status::ok:
            break;
    }
    // The switch above just picks the log text; every status except ok ends here with both lists
    // empty and the run marked as not having read its lists.
    if (reply.status != ProductListReply::Status::ok)
    {
        mbListsRead = false;
        return;
    }
    // Must be set before the loop, because parseStoreCabinet works out each item with this member
    // and not with the reply.
    mfTaxRate = reply.mfTaxRate;

    int listed = 0;
    for (const auto* product : reply.getProducts())
    {
        abortIfAsked();
        if (parseStoreCabinet (*product))
            ++listed;
    }
    // Only logged: a reply that was read but gave no usable cabinet still counts as loaded, so the
    // next refresh does not ask for the lists again on that account.
    if (listed == 0)
        writeLogAlways (gsLogText, "Empty store cab list");
    EventLoopCaller::callOnMessageThread ([this] { sortStoreCabItems (gaStoreCabItems); });
}

bool InternetInfosThread::parseStoreCabinet (const juce::XmlElement& product)
{
    CabinetDescription description;
    StoreCabItem item;
    // Both records are built completely on the worker, and nothing is added when this fails, so
    // the lists gain a pair or nothing. The order of items is left to the callers, who sort after
    // adding.
    if (!readStoreCabinet (product, mfTaxRate, cabinetFolder(), description, item))
        return false;
    EventLoopCaller::callOnMessageThread (
        [this, &description, &item]
        {
            maStoreCabinetDescriptions.add (std::move (description));
            gaStoreCabItems.add (item);
        });
    return true;
}

//==============================================================================
bool InternetInfosThread::updatePmCab()
{
    // The last argument makes this reading differ from the one in fillVendariaArray: a reply with
    // status ok may lack a tax rate. In that case the rate of an earlier reply stays in use for
    // the products refreshed here.
    const auto reply = readProductListReply (requestStoreApi ("&opt=lic", true), false);
    switch (reply.status)
    {
        case ProductListReply::Status::refused:
            writeLogAlways (gsLogText, "Err 620");
            return false;
        case ProductListReply::Status::notXml:
            writeLogAlways (gsLogText, "Err 621");
            return false;
        case ProductListReply::Status::noTaxRate:
        case ProductListReply::Status::noProducts:
            writeLogAlways (gsLogText, "Err 622");
            return false;
        case ProductListReply::Status::ok:
            break;
    }
    // A refreshed product is listed with the prices of this reply.
    if (firstStoreChildTagged (*reply.pDocument, "taxRate") != nullptr)
        mfTaxRate = reply.mfTaxRate;

    const auto folder = cabinetFolder();
    const auto products = reply.getProducts();
    const int numProducts = products.size();
    const float startProgress = (float)mdProgress.load();
    // At least 1, so that the division below also holds when this is called with an empty queue.
    const float numActions = (float)juce::jmax (1, getNumQueuedActions());
    juce::String server;
    bool serverRead = false;
    bool refreshed = false;

    for (int i = 0; i < numProducts; ++i)
    {
        abortIfAsked();
        // Each product moves progress within this action's share. As the fourth of four actions it
        // starts at 0.75; the sixth of ten products gives 5/10/4 + 0.75 = 0.875.
        mdProgress = (double)((float)i / (float)numProducts / numActions + startProgress);

        const auto& product = *products.getUnchecked (i);
        const auto name = product.getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        // The name becomes part of file paths and of the request address below, so it is checked
        // before either is built. One refused product does not end the loop.
        if (!isSafeCabinetName (name))
        {
            writeLogAlways (gsLogText, "Refused store cabinet name: %s", printableStoreText (name).toRawUTF8());
            continue;
        }

        const auto package = cabinetFileIn (folder, name, ".pmcab");
        // Decides by the file on disk and the product's information day whether a download is
        // needed. A file that cannot be read or parsed is logged and skipped, not fetched anew.
        switch (checkCabinetInformation (package, productInfoDayOf (product)))
        {
            case InfoCheck::current:
                continue;
            case InfoCheck::unreadable:
                writeLogAlways (gsLogText, "Err 623 %s", name.toRawUTF8());
                continue;
            case InfoCheck::notXml:
                writeLogAlways (gsLogText, "Err 624 %s", name.toRawUTF8());
                continue;
            case InfoCheck::needed:
                break;
        }

        const auto target = cabinetFileIn (folder, name, ".infocab");
        if (target != juce::File())
            folder.createDirectory();
        // A null File means that no path could be formed for this name. The folder is created just
        // above only when there is a path to put in it.
        if (target == juce::File())
        {
            writeLogAlways (gsLogText, "Err 628");
            continue;
        }
        // Asked for at most once per call, and only when some cabinet needs a download; a missing
        // store configuration gives an empty server text.
        if (!serverRead)
        {
            server = gpStoreConfig != nullptr ? gpStoreConfig->getCabinetInfoServer() : juce::String();
            serverRead = true;
        }
        const auto url = cabinetInformationUrl (server, name);
        const auto urlForLog = describeUrlForLog (url);

        HttpResponse response;
        // The body is streamed straight into the file being written. The callback's result tells
        // the writer whether the transfer was complete, and response is kept outside so that the
        // reason for a failure can be read afterwards.
        const auto written = writeInformationFile (target,
                                                   [&] (juce::OutputStream& out)
                                                   {
                                                       HttpRequest request;
                                                       request.msUrl = url;
                                                       request.miTotalTimeoutMs = 0;
                                                       request.miMaxBodyBytes = kMaxInformationFileBytes;
                                                       // Lets a stop end the transfer itself, since
                                                       // abortIfAsked is not reached while the request is
                                                       // running.
                                                       request.mShouldStop = makeWorkerStopCheck (*this);
                                                       request.mpBodyStream = &out;
                                                       response = performHttpRequest (request);
                                                       // A reply that declares a length of zero is rejected
                                                       // even when the request succeeded; it is logged
                                                       // below as Err 626, other incomplete transfers as
                                                       // Err 625.
                                                       return response.isOk() && response.miContentLength != 0;
                                                   });
        // Comes before the results are judged, so that a stop leaves by exception and is not
        // logged as a failed download.
        if (response.mResult == HttpResponse::Result::stopped || threadShouldExit())
            abortIfAsked();

        switch (written)
        {
            case InfoFileWrite::readOnly:
                writeLogAlways (gsLogText, "Err 627");
                continue;
            case InfoFileWrite::failed:
                writeLogAlways (gsLogText, "Err 628");
                continue;
            case InfoFileWrite::tooLarge:
                writeLogAlways (gsLogText, "Information file too large: %s (%s)", name.toRawUTF8(),
                                urlForLog.toRawUTF8());
                continue;
            case InfoFileWrite::incomplete:
                if (response.isOk() && response.miContentLength == 0)
                    writeLogAlways (gsLogText, "Err 626 %s (%s)", name.toRawUTF8(), urlForLog.toRawUTF8());
                else
                    writeLogAlways (gsLogText, "Err 625 %s (%s)", name.toRawUTF8(), urlForLog.toRawUTF8());
                continue;
            case InfoFileWrite::written:
                break;
        }

        bool verified = false;
        if (!unpackCabinetPackage (target.getFullPathName(), true, verified, {}))
        {
            writeLogAlways (gsLogText, "Err 629");
            continue;
        }
        // A file without pictures needs no rewriting, and the unpacking leaves
        // it as it came: it is the description itself. It is renamed over the
        // old description in one step (a move would delete that first).
        if (target.existsAsFile())
        {
            const auto described = cabinetFileIn (folder, name, ".pmcab");
            // A read-only description is left as it is. When it cannot be replaced, the downloaded
            // file is deleted and the product's records stay unchanged.
            if (platform::isReadOnlyFile (described) || !target.replaceFileIn (described))
            {
                writeLogAlways (gsLogText, "Err 629");
                target.deleteFile();
                continue;
            }
        }
        // Reached only when the new files are in place, because the record is built from the
        // cabinet folder as well as from the product element.
        refreshStoreCabinet (product);
        refreshed = true;
    }
    return refreshed;
}

// Removes the old pair of records, adds the new one and sorts again. The product element must
// belong to a document that outlives the call.
void InternetInfosThread::refreshStoreCabinet (const juce::XmlElement& product)
{
    const auto name = product.getStringAttribute ("name");
    // The refreshed cabinet takes the place of its earlier records, so that
    // the lists never hold one cabinet twice.
    EventLoopCaller::callOnMessageThread (
        [this, &name]
        {
            for (int i = 0; i < maStoreCabinetDescriptions.size(); ++i)
            {
                if (maStoreCabinetDescriptions.getReference (i).CabName == name)
                {
                    maStoreCabinetDescriptions.remove (i);
                    // One match is enough, as the list holds a cabinet once. Leaving at once also
                    // avoids going on with an index that the removal has shifted.
                    break;
                }
            }
            for (int i = 0; i < gaStoreCabItems.size(); ++i)
            {
                if (gaStoreCabItems.getReference (i).msName == name)
                {
                    gaStoreCabItems.remove (i);
                    break;
                }
            }
        });
    // The new item is appended at the end, so the list has to be sorted again to bring it to its
    // place.
    if (parseStoreCabinet (product))
        EventLoopCaller::callOnMessageThread ([this] { sortStoreCabItems (gaStoreCabItems); });
}
