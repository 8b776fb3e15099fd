/*
 * Runs one update pass on a worker thread: ask the server for a newer installer and for cabinet
 * packages, fetch the installer, then fetch and unpack the packages. Requests are atomic flags set
 * before launch(); run() serves them in that order, so what a check finds can be downloaded within
 * the same pass. Results live in mPluginUpdate and mCabUpdateList, which the worker changes
 * through EventLoopCaller on the message thread, with the fallback in setPluginUpdateState as the
 * exception. A stage that answers false ends the pass without telling the listeners; a failed
 * download is logged and still answers true.
 */
#include "network/DownloadUpdateThread.h"

#include "cabinets/CabinetPackage.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessFolders.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "network/DownloadTransfer.h"
#include "network/HttpRequest.h"
#include "network/StoreConfig.h"
#include "platform/FileAttributes.h"
#include "platform/FileReplacement.h"
#include "platform/UpdatePlatform.h"
#include "platform/UrlOpener.h"

namespace
{
// A missing file is judged by its folder alone, and a missing folder counts as not protected, so
// callers create the folder first. They also ask again after a failure, to choose between the log
// code for a protected target and the one for other causes.
bool isWriteProtected (const juce::File& file)
{
    if (file.existsAsFile() && platform::isReadOnlyFile (file))
        return true;
    const auto folder = file.getParentDirectory();
    return folder.isDirectory() && !folder.hasWriteAccess();
}

// The address's full text, blanks as "%20".
juce::String addressOf (const juce::URL& url)
{
    return url.toString (true).replace (" ", "%20");
}

// The file name for log lines: the text after the last separator.
juce::String fileNameOf (const juce::File& file)
{
    return file.getFileName();
}
} // namespace

DownloadUpdateThread::DownloadUpdateThread() : juce::Thread ("DownloadUpdate")
{
    writeLog (gsLogText, 1, "DownloadUpdateThread::DownloadUpdateThread");
}

// A juce::Thread has to be stopped before its object goes, so a running worker gets the full
// stop() here. That already includes EventLoopCaller::stopThread; the last line covers a worker
// that is not running.
DownloadUpdateThread::~DownloadUpdateThread()
{
    writeLog (gsLogText, 1, "DownloadUpdateThread::~DownloadUpdateThread");
    if (isThreadRunning())
        stop (1000);
    EventLoopCaller::stopThread (this);
}

void DownloadUpdateThread::launch()
{
    if (isThreadRunning())
        return;
    // Registered before it starts, since run() may reach its first EventLoopCaller call at once.
    EventLoopCaller::registerThread (this);
    startThread();
}

bool DownloadUpdateThread::stop (int timeoutMs)
{
    EventLoopCaller::stopThread (this);
    // The check stages fetch their replies through this queue, so it is emptied before the thread
    // is stopped. timeoutMs applies to the last step alone; the drain takes no time-out.
    mTaskQueue.waitForAll();
    return stopWorkerThread (*this, timeoutMs);
}

// Writes mPluginUpdate and both lists directly on the calling thread, without the hand-over the
// worker uses, so it must not overlap a pass that uses them. Of mPluginUpdate the state alone is
// reset: the other fields stay, but the download stage and launchInstaller() test the state before
// they use them.
void DownloadUpdateThread::resetRequests()
{
    mPluginUpdate.state = UpdateInfo::kNoUpdate;
    mCabUpdateList.clear();
    maInstalledPackages.clear();
    mbPluginDownloadFinished = false;
    mbCheckPluginUpdate = false;
    mbCheckCabinetUpdates = false;
    mbDownloadPluginUpdate = false;
    mbInstallCabinetUpdates = false;
}

void DownloadUpdateThread::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void DownloadUpdateThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

juce::String DownloadUpdateThread::updateScriptUrl (bool pluginCheck)
{
    // The base already holds a "?", so makeUrlWithQuery joins the further parameters with "&":
    // update.php?device=obl&ver=...&login=...&format=pellamar-suite for the plug-in check, with
    // os=... in the last place for the packages.
    const auto base = gsStoreModulesUrl.get() + "update.php?device=obl&ver=" + gsVersionText;
    if (pluginCheck)
        return makeUrlWithQuery (base, {{"login", gsRequestLogin.get()}, {"format", "pellamar-suite"}});
    return makeUrlWithQuery (base, {{"login", gsRequestLogin.get()}, {"os", platform::getUpdateOperatingSystemName()}});
}

void DownloadUpdateThread::run()
{
    EventLoopCaller::runWorkerBody (
        *this,
        [this]
        {
            // The checks come before the downloads because the download stages act on what
            // mPluginUpdate and mCabUpdateList hold when they begin.
            if (mbCheckPluginUpdate && !checkPluginUpdate())
                return;
            if (mbCheckCabinetUpdates && !checkCabinetUpdates())
                return;
            if (mbDownloadPluginUpdate && !downloadPluginUpdate())
                return;
            if (mbInstallCabinetUpdates && !installCabinetUpdates())
                return;
            EventLoopCaller::callOnMessageThread (
                [this] { mListeners.callFromLast ([] (Listener& l) { l.updateStatusChanged(); }); });
            // Cleared after the listeners were told, so updateStatusChanged() can still read which
            // stages were requested. A stage that answers false returns above, which leaves the
            // flags set.
            mbCheckPluginUpdate = false;
            mbCheckCabinetUpdates = false;
            mbDownloadPluginUpdate = false;
            mbInstallCabinetUpdates = false;
        });
}

// The editors and the update dialogs read mPluginUpdate on the message
// thread, so the worker changes it only there, while it waits.
void DownloadUpdateThread::setPluginUpdateState (int state)
{
    try
    {
        EventLoopCaller::callOnMessageThread ([this, state] { mPluginUpdate.state = state; });
    }
    catch (const EventLoopCaller::Exception&)
    {
        // Stopped meanwhile: the state must still leave "downloading", or no
        // later download would start; the stage ends at its next check.
        mPluginUpdate.state = state;
    }
}

bool DownloadUpdateThread::checkPluginUpdate()
{
    // An earlier find is withdrawn before the server is asked, so a reply that offers nothing
    // leaves the state at "no update".
    setPluginUpdateState (UpdateInfo::kNoUpdate);
    if (threadShouldExit())
        return false;
    const auto reply = getTextInWorkerQueue (*this, mTaskQueue, updateScriptUrl (true));
    EventLoopCaller::checkAborted();
    const auto found = parsePluginUpdateReply (reply, platform::getUpdatePlatformName(),
                                               platform::getUpdateRuntimeName(), platform::getDownloadsFolder());
    // The lambda may hold the local by reference because the worker waits until the message thread
    // has run it. The whole record is replaced, so state, address, digest and target file change
    // together for readers on that thread.
    if (found.state != UpdateInfo::kNoUpdate)
        EventLoopCaller::callOnMessageThread ([this, &found] { mPluginUpdate = found; });
    return true;
}

bool DownloadUpdateThread::checkCabinetUpdates()
{
    // Emptied first, so the early returns below leave no packages of an earlier check on offer.
    EventLoopCaller::callOnMessageThread ([this] { mCabUpdateList.clear(); });
    const auto reply = getTextInWorkerQueue (*this, mTaskQueue, updateScriptUrl (false));
    EventLoopCaller::checkAborted();

    const juce::File folder (gsCabinetFolder.get());
    const auto server = gpStoreConfig != nullptr ? gpStoreConfig->getCabinetPackageServer() : juce::String();
    const auto items = parseCabinetUpdateReply (reply, server, folder);
    if (items.isEmpty())
        return true;
    // Reached only when the reply names packages, so a reply without any neither creates the
    // folder nor logs an error. The failures here answer true, since false is kept for a stop and
    // would end the whole pass.
    if (gsCabinetFolder.get().isEmpty() || !platform::createWritableFolder (folder))
    {
        writeLogAlways (gsLogText, "Err 910");
        return true;
    }
    if (server.isEmpty())
    {
        writeLogAlways (gsLogText, "Cabinet updates: no package server known");
        return true;
    }

    juce::Array<UpdateInfo> wanted;
    for (const auto& item : items)
    {
        if (threadShouldExit())
            return false;
        if (!isPackageUpToDate (item))
            wanted.add (item);
    }
    // Published in one step after the loop: a stop during the comparisons leaves the list empty,
    // not half filled.
    EventLoopCaller::callOnMessageThread ([this, &wanted] { mCabUpdateList = wanted; });
    return true;
}

// The installer goes to a temporary file beside its target, which is renamed
// over the target only once its digest matched.
bool DownloadUpdateThread::downloadPluginUpdate()
{
    mdProgress = 0.0;
    mbPluginDownloadFinished = false;
    if (threadShouldExit())
        return false;

    // The installer was verified by an earlier pass, so nothing is fetched again and the progress
    // shows as complete.
    if (mPluginUpdate.state == UpdateInfo::kDownloaded)
    {
        mdProgress = 1.0;
        return true;
    }
    if (mPluginUpdate.state != UpdateInfo::kAvailable)
        return true;

    const auto target = mPluginUpdate.downloadFile;
    const auto url = addressOf (mPluginUpdate.url);
    // The exits below go through here. The state is set before mbPluginDownloadFinished, so
    // whoever sees the flag raised finds the final state. A failure returns to kAvailable, which
    // lets a later request try again; kDownloading would make this stage return at its state test.
    auto finish = [this] (int state)
    {
        setPluginUpdateState (state);
        mbPluginDownloadFinished = true;
        return true;
    };

    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    if (isWriteProtected (target))
    {
        writeLogAlways (gsLogText, "Err 903");
        return finish (UpdateInfo::kAvailable);
    }

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    DownloadTransfer transfer;
    {
        // The block closes the stream before the file is read again. Without it, up to 32768
        // buffered bytes could be missing from the digest, and Windows could refuse to rename a
        // file that is still open.
        juce::FileOutputStream out (temporary.getFile(), 32768);
        if (!out.openedOk())
        {
            writeLogAlways (gsLogText, isWriteProtected (target) ? "Err 903" : "Err 904");
            return finish (UpdateInfo::kAvailable);
        }
        // Set once the file is open and the transfer is about to begin; from here on, finish() has
        // to move the state on.
        setPluginUpdateState (UpdateInfo::kDownloading);
        transfer = downloadInto (url, out, makeWorkerStopCheck (*this), [this] (double f) { mdProgress = f; });
    }

    switch (transfer.mOutcome)
    {
        case DownloadTransfer::Outcome::noReply:
            writeLogAlways (gsLogText, "Err 901 status: %d", transfer.miStatusCode);
            return finish (UpdateInfo::kAvailable);
        case DownloadTransfer::Outcome::emptyBody:
            writeLogAlways (gsLogText, "Err 902");
            return finish (UpdateInfo::kAvailable);
        case DownloadTransfer::Outcome::cutShort:
            writeLogAlways (gsLogText, "Err 905");
            return finish (UpdateInfo::kAvailable);
        case DownloadTransfer::Outcome::complete:
            break;
    }

    // The digest is compared without regard to case or surrounding blanks: "AB12 " in the reply
    // matches a computed "ab12".
    const auto digest = md5OfFile (temporary.getFile());
    if (!digest.equalsIgnoreCase (mPluginUpdate.md5.trim()))
    {
        writeLogAlways (gsLogText, "Err Invalid MD5: waiting %s but got %s for %s", mPluginUpdate.md5.toRawUTF8(),
                        digest.toRawUTF8(), fileNameOf (target).toRawUTF8());
        return finish (UpdateInfo::kAvailable);
    }
    // An installer already at the target stays untouched up to this call. On the returns before
    // it, the TemporaryFile's destructor deletes the partial download.
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        writeLogAlways (gsLogText, isWriteProtected (target) ? "Err 903" : "Err 904");
        return finish (UpdateInfo::kAvailable);
    }
    // isWriteProtected refuses a read-only target, so an installer left read-only would block the
    // next download to the same name.
    platform::clearReadOnly (target, false);
    writeLogAlways (gsLogText, "Update installer downloaded and verified: %s", target.getFullPathName().toRawUTF8());
    mdProgress = 1.0;
    return finish (UpdateInfo::kDownloaded);
}

// Works through a copy of the list, one package at a time. A package that fails a test is logged
// and skipped, so the others still get their turn and it stays listed for another try. An unusable
// folder ends the loop but still reaches the hand-over below, which records the packages finished
// so far; a stop returns before it.
bool DownloadUpdateThread::installCabinetUpdates()
{
    mdProgress = 0.0;
    juce::Array<UpdateInfo> list;
    EventLoopCaller::callOnMessageThread ([this, &list] { list = mCabUpdateList; });
    if (list.isEmpty())
        return true;

    const juce::File folder (gsCabinetFolder.get());
    const int n = list.size();
    juce::Array<int> done;
    juce::StringArray installed;
    for (int k = 0; k < n; ++k)
    {
        if (threadShouldExit())
            return false;
        EventLoopCaller::checkAborted();
        const auto item = list[k];
        const auto target = item.downloadFile;
        const auto name = fileNameOf (target);
        // Every package is written into the cabinet folder and nowhere else.
        if (target.getParentDirectory() != folder || !isSafeDownloadName (name))
        {
            writeLogAlways (gsLogText, "Err 914");
            continue;
        }
        // Tested again for each package, since the folder can vanish while earlier ones download.
        if (!folder.isDirectory() && !platform::createWritableFolder (folder))
        {
            writeLogAlways (gsLogText, "Err 910");
            break;
        }
        if (isWriteProtected (target))
        {
            writeLogAlways (gsLogText, "Err 913");
            continue;
        }

        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        DownloadTransfer transfer;
        {
            juce::FileOutputStream out (temporary.getFile(), 32768);
            if (!out.openedOk())
            {
                writeLogAlways (gsLogText, isWriteProtected (target) ? "Err 913" : "Err 914");
                continue;
            }
            // The packages share one progress range equally, whatever their sizes: with n = 4, the
            // second package (k = 1) half received gives (1 + 0.5) / 4 = 0.375.
            transfer = downloadInto (addressOf (item.url), out, makeWorkerStopCheck (*this),
                                     [this, k, n] (double f) { mdProgress = ((double)k + f) / (double)n; });
        }
        // Asked before the outcome is read, so that a transfer ended by a stop is not logged as a
        // failed package.
        if (threadShouldExit())
            return false;
        EventLoopCaller::checkAborted();

        if (transfer.mOutcome == DownloadTransfer::Outcome::noReply)
        {
            writeLogAlways (gsLogText, "Err 911 %d", transfer.miStatusCode);
            continue;
        }
        if (transfer.mOutcome == DownloadTransfer::Outcome::emptyBody)
        {
            writeLogAlways (gsLogText, "Err 912");
            continue;
        }
        if (transfer.mOutcome == DownloadTransfer::Outcome::cutShort)
        {
            writeLogAlways (gsLogText, "Err 915");
            continue;
        }
        const auto size = temporary.getFile().getSize();
        if (size != (juce::int64)item.size)
        {
            writeLogAlways (gsLogText, "Err 918 %s: downloaded[%i] expected [%i]", name.toRawUTF8(), (int)size,
                            item.size);
            continue;
        }
        // A file whose checksum cannot be computed is treated like one whose checksums differ.
        // Both values must match before the package in the cabinet folder is replaced.
        int a = 0, b = 0;
        if (computePackageChecksum (temporary.getFile(), a, b) != 0 || a != item.checksum1 || b != item.checksum2)
        {
            writeLogAlways (gsLogText, "Err 917 cabName = %s", name.toRawUTF8());
            continue;
        }
        if (target.getFileExtension() != ".pmcab")
        {
            writeLogAlways (gsLogText, "Err 916");
            done.add (k);
            continue;
        }
        if (!temporary.overwriteTargetFileWithTemporary())
        {
            writeLogAlways (gsLogText, isWriteProtected (target) ? "Err 913" : "Err 914");
            continue;
        }
        platform::clearReadOnly (target, false);
        mdProgress = (double)(k + 1) / (double)n;

        // A package that does not unpack is not installed: it stays listed.
        bool verified = false;
        // Unpacking reads the file at its final place, so a failure here leaves the new package in
        // the folder while its entry stays in the list.
        if (!unpackCabinetPackage (target.getFullPathName(), false, verified, {}))
        {
            writeLogAlways (gsLogText, "Cabinet package %s could not be unpacked", name.toRawUTF8());
            continue;
        }
        done.add (k);
        installed.add (target.getFullPathName());
    }

    EventLoopCaller::callOnMessageThread (
        [this, &done, &installed, &list]
        {
            // Removed by identity, the highest index first: the list is the
            // one this stage copied unless someone rebuilt it meanwhile.
            for (int i = done.size(); --i >= 0;)
            {
                // done holds positions in the copied list, so entries are matched by their target
                // file. If [A, B, C] was copied and the list has since become [C, D], position 2
                // means C, which is found at j = 0 and removed; D stays.
                const auto& item = list.getReference (done[i]);
                for (int j = mCabUpdateList.size(); --j >= 0;)
                    if (mCabUpdateList.getReference (j).downloadFile == item.downloadFile)
                    {
                        mCabUpdateList.remove (j);
                        break;
                    }
            }
            maInstalledPackages.addArray (installed);
        });
    return true;
}

bool DownloadUpdateThread::launchInstaller()
{
    if (threadShouldExit())
        return false;
    // The file is looked for again because it may have been deleted or moved since it was
    // verified.
    if (mPluginUpdate.state != UpdateInfo::kDownloaded || !mPluginUpdate.downloadFile.existsAsFile())
        return false;
    writeLogAlways (gsLogText, "Update installer ready, not started by the plug-in: %s",
                    mPluginUpdate.downloadFile.getFullPathName().toRawUTF8());
    return platform::openUrlInBrowser (platform::getProductDownloadPage());
}
