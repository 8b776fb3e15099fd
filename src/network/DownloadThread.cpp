/*
 * Runs one download pass on a worker thread: either the queued addresses in order, or the single
 * download set beforehand. A caller sets or queues a request and calls launch(); run() picks the
 * path, stores the result in the public fields and has the listeners called. Cached downloads ask
 * the shared cache first and go to the network when it cannot serve them; plain ones go straight
 * to a file. The fields of the single download have no lock, so the setters stop a running pass
 * before writing them, while the queue has its own lock and can grow during a pass.
 */
#include "network/DownloadThread.h"

#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessFolders.h"
#include "network/DownloadCache.h"
#include "network/DownloadTransfer.h"
#include "platform/FileAttributes.h"
#include "platform/FileReplacement.h"

namespace
{
// Priorities are given on a 0 to 10 scale, 5 being normal.
juce::Thread::Priority priorityOf (int value)
{
    // Negative values and 5 give normal, 0 to 4 low, 6 to 8 high, and 9 upwards highest.
    if (value < 0 || value == 5)
        return juce::Thread::Priority::normal;
    if (value < 5)
        return juce::Thread::Priority::low;
    return value >= 9 ? juce::Thread::Priority::highest : juce::Thread::Priority::high;
}

// A file that cannot be opened for writing counts as write-protected when it,
// or the folder it goes into, is read-only.
bool isWriteProtected (const juce::File& file)
{
    // A missing file is judged by its folder alone. If the folder is missing too, the answer is
    // false and the callers log "Err 804" instead of "Err 803".
    if (file.existsAsFile() && platform::isReadOnlyFile (file))
        return true;
    const auto folder = file.getParentDirectory();
    return folder.isDirectory() && !folder.hasWriteAccess();
}
} // namespace

DownloadThread::DownloadThread (const juce::String& name, int startPriority)
    : juce::Thread (name), miPriority (startPriority)
{
    writeLog (gsLogText, 1, "DownloadThread :: DownloadThread");
}

DownloadThread::~DownloadThread()
{
    writeLog (gsLogText, 1, "DownloadThread :: ~DownloadThread");
    // The worker uses this object's members, so it has to be stopped here, before they are
    // destroyed; the base class destructor runs too late for that.
    if (isThreadRunning())
        stop (getStopTimeOutMs());
    EventLoopCaller::stopThread (this);
}

juce::String DownloadThread::escapeBlanks (const juce::URL& url)
{
    // The argument true keeps the query parameters. The result serves both as the request address
    // and as the text the cache file name is derived from, so a change here would orphan existing
    // cache files.
    return url.toString (true).replace (" ", "%20");
}

void DownloadThread::stopRunningPass()
{
    if (isThreadRunning())
        stop (getStopTimeOutMs());
}

void DownloadThread::setDownload (const juce::URL& url, const juce::File& target)
{
    stopRunningPass();
    miMode = kModePlain;
    mUrl = escapeBlanks (url);
    mTargetFile = target;
}

void DownloadThread::setCachedDownload (const juce::URL& url, const juce::String& target, int channel)
{
    // run() calls this for each queued item on the worker itself, which must not stop and wait for
    // its own thread.
    if (juce::Thread::getCurrentThread() != this)
        stopRunningPass();
    miMode = kModeCached;
    msTargetName = target;
    miChannel = channel;
    mUrl = escapeBlanks (url);
}

void DownloadThread::addDownload (const juce::URL& url, const juce::String& target, int channel)
{
    const juce::ScopedLock lock (mQueueLock);
    // Only queues: a pass has to be running or launched later for the item to be fetched.
    mDownloadQueue.add ({url, target, channel, 2});
}

int DownloadThread::getNumQueuedDownloads()
{
    const juce::ScopedLock lock (mQueueLock);
    return mDownloadQueue.size();
}

void DownloadThread::launch()
{
    if (isThreadRunning() && !stop (getStopTimeOutMs()))
        return;
    // Cleared before the start, so that a reader polling isDownloadOk() does not take the previous
    // pass's success for this one's.
    mbDownloadOk = false;
    EventLoopCaller::registerThread (this);
    startThread (priorityOf (miPriority));
}

bool DownloadThread::stop (int timeoutMs)
{
    // The time-out bounds only the last of these steps; waitForAll is given none.
    EventLoopCaller::stopThread (this);
    mTaskQueue.waitForAll();
    return stopWorkerThread (*this, timeoutMs, true);
}

void DownloadThread::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void DownloadThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

void DownloadThread::run()
{
    EventLoopCaller::runWorkerBody (*this,
                                    [this]
                                    {
                                        bool queued;
                                        {
                                            // The lock covers just the test, so addDownload is not
                                            // blocked while a download runs.
                                            const juce::ScopedLock lock (mQueueLock);
                                            queued = !mDownloadQueue.isEmpty();
                                        }
                                        if (!queued)
                                        {
                                            if (miMode == kModePlain)
                                                plainDownload();
                                            else if (miMode == kModeCached)
                                                cachedDownload();
                                            if (!threadShouldExit())
                                                notifyListeners();
                                            return;
                                        }

                                        int processed = 0;
                                        // The size is read again in each round, so items appended
                                        // meanwhile are served in the same pass.
                                        for (int i = 0;; ++i)
                                        {
                                            DownloadItem item;
                                            {
                                                const juce::ScopedLock lock (mQueueLock);
                                                if (i >= mDownloadQueue.size())
                                                    break;
                                                // Copied out under the lock: an addDownload during
                                                // the transfer may reallocate the array and would
                                                // leave a reference dangling.
                                                item = mDownloadQueue.getReference (i);
                                            }
                                            // Counted before the fetch, so an item whose download
                                            // fails, or is broken off by the exit test below, is
                                            // still removed and not tried again.
                                            processed = i + 1;
                                            EventLoopCaller::checkAborted();
                                            if (item.state == 2)
                                            {
                                                // Overwrites the mode, address, target name and
                                                // channel of the single download; this is how
                                                // listeners can tell which item has just finished.
                                                setCachedDownload (item.url, item.target, item.channel);
                                                cachedDownload();
                                            }
                                            if (threadShouldExit())
                                                break;
                                            EventLoopCaller::checkAborted();
                                            notifyListeners();
                                        }
                                        const juce::ScopedLock lock (mQueueLock);
                                        // Removes only what was reached. If three items were
                                        // processed and a fourth was added after the last size
                                        // test, the fourth stays queued for the next launch.
                                        mDownloadQueue.removeRange (0, processed);
                                    });
}

void DownloadThread::notifyListeners()
{
    // The worker waits for this call, so mData and the other result fields do not change while the
    // listeners read them.
    EventLoopCaller::callOnMessageThread (
        [this] { mListeners.callFromLast ([] (Listener& l) { l.downloadThreadStatusChanged(); }); });
}

// Into a temporary file beside the target, renamed over it only once the
// body arrived whole: a failure leaves the previous file as it was.
void DownloadThread::plainDownload()
{
    mbDownloadOk = false;
    mdProgress = 0.0;
    if (mTargetFile == juce::File())
    {
        writeLogAlways (gsLogText, "Err 804");
        return;
    }
    const auto folder = mTargetFile.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    // Tested before the request, so a target that cannot be written costs no network traffic.
    if (isWriteProtected (mTargetFile))
    {
        writeLogAlways (gsLogText, "Err 803");
        return;
    }

    // Its destructor deletes the temporary file, which cleans up on each early return below.
    juce::TemporaryFile temporary (mTargetFile, juce::TemporaryFile::useHiddenFile);
    DownloadTransfer transfer;
    {
        // The inner scope closes the stream before the rename; Windows would not replace the
        // target from a file that is still open for writing.
        juce::FileOutputStream out (temporary.getFile(), 32768);
        if (!out.openedOk())
        {
            writeLogAlways (gsLogText, isWriteProtected (mTargetFile) ? "Err 803" : "Err 804");
            return;
        }
        transfer = downloadInto (mUrl, out, makeWorkerStopCheck (*this), [this] (double f) { mdProgress = f; });
    }

    switch (transfer.mOutcome)
    {
        case DownloadTransfer::Outcome::noReply:
            writeLogAlways (gsLogText, "Err 801");
            return;
        case DownloadTransfer::Outcome::emptyBody:
            writeLogAlways (gsLogText, "Err 802");
            return;
        case DownloadTransfer::Outcome::cutShort:
            writeLogAlways (gsLogText, "Err 805");
            return;
        case DownloadTransfer::Outcome::complete:
            break;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        writeLogAlways (gsLogText, isWriteProtected (mTargetFile) ? "Err 803" : "Err 804");
        return;
    }
    platform::clearReadOnly (mTargetFile, false);
    mdProgress = 1.0;
    // Set last, so whoever sees true also finds the file in place and the progress at 1.0.
    mbDownloadOk = true;
}

void DownloadThread::cachedDownload()
{
    mbDownloadOk = false;
    mdProgress = 0.0;
    // True means that mData already holds the cached copy; every other case, an unreadable cache
    // file included, falls through to a full GET.
    if (fetchIfModified())
    {
        mdProgress = 1.0;
        mbDownloadOk = true;
        return;
    }

    juce::MemoryOutputStream out;
    const auto transfer = downloadInto (
        mUrl, out, makeWorkerStopCheck (*this), [this] (double f) { mdProgress = f; }, kMaxInMemoryBytes);
    switch (transfer.mOutcome)
    {
        case DownloadTransfer::Outcome::noReply:
            writeLogAlways (gsLogText, "Err 806");
            return;
        case DownloadTransfer::Outcome::emptyBody:
            writeLogAlways (gsLogText, "Err 807");
            return;
        case DownloadTransfer::Outcome::cutShort:
            // The partial body is kept although mbDownloadOk stays false, whereas the two cases
            // above leave mData from the previous download. Readers therefore have to check
            // mbDownloadOk before using mData.
            mData = out.getMemoryBlock();
            writeLogAlways (gsLogText, "Err 809");
            return;
        case DownloadTransfer::Outcome::complete:
            break;
    }
    mData = out.getMemoryBlock();
    mdProgress = 1.0;
    mbDownloadOk = true;
    // Comes after the success flag because the data in memory is valid whether or not the cache
    // file can be written. Only complete bodies get here.
    writeCache();
}

bool DownloadThread::fetchIfModified()
{
    const juce::File folder (gsCacheFolder.get());
    if (gsCacheFolder.get().isEmpty())
        return false;
    if (!folder.isDirectory())
        folder.createDirectory();

    const auto file = downloadcache::cacheFileFor (mUrl);
    const auto name = file.getFileName();
    if (!file.existsAsFile())
        return false;

    // Held through the HEAD, which its time-out bounds, so that two workers
    // never revalidate one file at once.
    const std::lock_guard<std::mutex> lock (downloadcache::cacheLock());
    // Moves the content into mData only after a successful, non-empty read, so a failure leaves
    // mData untouched.
    auto readCached = [this, &file]
    {
        juce::MemoryBlock content;
        if (!platform::readFileContent (file, content) || content.isEmpty())
            return false;
        mData = std::move (content);
        return true;
    };

    // The checked set is read here under the lock this scope already holds.
    if (downloadcache::wasCheckedLocked (name))
        return readCached();

    // Reached once per file and run as long as the file stays marked. A failed HEAD or a status
    // other than 200 leaves the file unmarked and sends the caller to the network.
    const auto head = headRequest (mUrl, makeWorkerStopCheck (*this));
    if (!head.isCompleted() || head.miStatusCode != 200)
        return false;

    downloadcache::markCheckedLocked (name);
    const auto serverTime = parseLastModifiedDate (head.msLastModified);
    if (serverTime == 0)
    {
        writeLogAlways (gsLogText, "Err 806.cache ");
        return false;
    }
    // Both in milliseconds; file times here have whole seconds, so a copy
    // written in the second the server's changed counts as outdated.
    if (file.getLastModificationTime().toMilliseconds() > serverTime)
        return readCached();

    // For a server date of 784111777000, a file stamped with the same value is dropped here, while
    // one stamped 784111778000 was served above. The mark goes with the file, and writeCache sets
    // it again after the new download.
    downloadcache::forgetCheckedLocked (name);
    file.deleteFile();
    return false;
}

void DownloadThread::writeCache()
{
    if (gsCacheFolder.get().isEmpty())
        return;
    const auto file = downloadcache::cacheFileFor (mUrl);
    // fetchIfModified has released this non-recursive lock by the time it returns, so taking it
    // again here does not deadlock.
    const std::lock_guard<std::mutex> lock (downloadcache::cacheLock());
    if (mData.isEmpty())
    {
        file.deleteFile();
        return;
    }
    // What was just downloaded counts as revalidated, so later requests in this run are served
    // without a HEAD. A failed write sets no mark.
    if (platform::replaceFileContent (file, mData.getData(), mData.getSize()) == platform::ReplaceResult::written)
        downloadcache::markCheckedLocked (file.getFileName());
}
