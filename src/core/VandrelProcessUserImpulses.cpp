// The processor's user impulse files: each channel's list of user impulses,
// finding stored files again, and giving a channel back its cabinet or user
// impulse after a state or preset load.
#include "core/VandrelProcess.h"

#include "cabinets/AudioImpulseFile.h"
#include "cabinets/CabinetCatalogue.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/StoredPaths.h"
#include "dsp/VandrelSimulationHP.h"
#include "network/StoreConfig.h"

#include <algorithm>

namespace
{
constexpr int kVurHeaderSize = 14;
constexpr int kVurSingleImpulseFlagOffset = 12;
constexpr int kMaxFolderLevels = 256; // a bound on the walk up a stored path

// A user impulse record for a file: its name without extension, its path and type.
CabinetDescription makeUserImpulseRecord (const juce::String& path, int type)
{
    CabinetDescription record;
    record.CabName = storedpath::nameWithoutExtensionOf (path);
    record.CabPath = path;
    record.CabSize = 0;
    record.CabOpen = false;
    record.CabType = type;
    return record;
}

// The type of a .vur file from byte 12 of its header; the spectral layout when
// the header cannot be read (the loader then reports the file as unusable).
int vurFileType (const juce::String& path)
{
    juce::FileInputStream in ((juce::File (path)));
    juce::uint8 header[kVurHeaderSize] = {};
    if (!in.openedOk() || in.read (header, kVurHeaderSize) != kVurHeaderSize)
        return kCabTypeVurSpectral;
    return header[kVurSingleImpulseFlagOffset] == 0 ? kCabTypeVurSpectral : kCabTypeVurSingle;
}

// The header's single-impulse flag (byte 12) of a .vur file; -1 when the
// header cannot be read.
int vurSingleImpulseFlag (const juce::String& path)
{
    juce::FileInputStream in ((juce::File (path)));
    juce::uint8 header[kVurHeaderSize] = {};
    if (!in.openedOk() || in.read (header, kVurHeaderSize) != kVurHeaderSize)
        return -1;
    return header[kVurSingleImpulseFlagOffset];
}

// The folder scan's record type for a file whose extension is written exactly
// as the patterns have it; -1 for a file it leaves out.
int scannedFileType (const juce::String& path)
{
    const auto extension = storedpath::extensionOf (path);
    if (extension == ".wav")
        return kCabTypeWav;
    if (extension == ".aif" || extension == ".aiff")
        return kCabTypeAiff;
    if (extension != ".vur")
        return -1;
    const int flag = vurSingleImpulseFlag (path);
    return flag == 0 ? kCabTypeVurSpectral : flag == 1 ? kCabTypeVurSingle : -1;
}

// A path of this system below folder, at any depth.
bool liesInside (const juce::String& path, const juce::String& folder)
{
    return juce::File::isAbsolutePath (path) && juce::File::isAbsolutePath (folder) &&
           juce::File (path).isAChildOf (juce::File (folder));
}

// The loader of audio impulse files follows the process's alignment mode.
[[maybe_unused]] const bool gAlignModeFollowed = (audioimpulse::setAlignModeSource (&giUserImpulseAlignMode), true);

// A Windows drive ("D:"), above which a stored path has no folder.
bool isDriveRoot (const juce::String& folder)
{
    return folder.length() == 2 && folder[1] == ':' && juce::CharacterFunctions::isLetter (folder[0]);
}

// A relative path of stored folder names below a folder of this system.
juce::String joinBelow (const juce::String& folder, const juce::String& relative)
{
    // Only a path that stays below the folder: a stored ".." never leads out of it.
    if (!juce::File::isAbsolutePath (folder))
        return {};
    const juce::File base (folder);
    const auto joined = base.getChildFile (relative.replaceCharacter ('\\', '/'));
    return joined.isAChildOf (base) ? joined.getFullPathName() : juce::String();
}
} // namespace

//==============================================================================
bool VandrelProcess::addCabinetNotice (juce::Array<CabinetNotice>& notices, const CabinetNotice& notice)
{
    for (const auto& queued : notices)
        if (queued.cabinetName == notice.cabinetName && queued.code == notice.code)
            return false;
    notices.add (notice);
    return true;
}

//==============================================================================
int VandrelProcess::getNumUserImpulses (int c) const
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots))
        return 0;
    const juce::ScopedLock lock (mCatalogueLock);
    return mUserImpulses[c].size();
}

void VandrelProcess::chooseUserImpulseFolder()
{
    juce::FileChooser chooser ("Please select your user impulse folder",
                               juce::File::isAbsolutePath (msUserImpulseFolder) ? juce::File (msUserImpulseFolder)
                                                                                : juce::File());
    if (!chooser.browseForDirectory())
        return;
    useUserImpulseFolder (chooser.getResult().getFullPathName());
}

void VandrelProcess::useUserImpulseFolder (const juce::String& folder)
{
    writeLog (gsLogText, 1, "VandrelProcess::useUserImpulseFolder %s", folder.toRawUTF8());
    setUserImpulseFolder (folder);
    saveConfig();
    mFilterThread.setUserImpulseFolder (folder);
    mFilterThread.requestUpdate (false);
    scanUserImpulseFolder();
}

void VandrelProcess::scanUserImpulseFolder()
{
    const auto folder = msUserImpulseFolder;
    for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
    {
        // The file the channel plays now, kept first when it lies outside the folder.
        const auto playing = getChannelCabinetPath (c);
        juce::Array<CabinetDescription> list;
        bool keptOutside = false;
        if (playing.isNotEmpty() && storedpath::extensionOf (playing) != ".obl" &&
            storedpath::isExistingFile (playing) && !liesInside (playing, folder))
        {
            const auto lower = storedpath::extensionOf (playing).toLowerCase();
            int type = kCabTypeWav;
            if (lower == ".vur")
                type = vurSingleImpulseFlag (playing) == 0 ? kCabTypeVurSpectral : kCabTypeVurSingle;
            else if (lower == ".aif" || lower == ".aiff")
                type = kCabTypeAiff;
            list.add (makeUserImpulseRecord (playing, type));
            keptOutside = true;
        }

        // The folder of the file played, or the user impulse folder; then every
        // folder below it in natural order, up to the first that has files.
        const auto basePath =
            liesInside (playing, folder) ? juce::File (playing).getParentDirectory().getFullPathName() : folder;
        if (juce::File::isAbsolutePath (basePath) && juce::File (basePath).isDirectory())
        {
            const juce::File base (basePath);
            // A link back up the tree is not followed round again.
            auto folders =
                base.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::noCycles);
            std::sort (folders.begin(), folders.end(),
                       [] (const juce::File& a, const juce::File& b)
                       { return a.getFullPathName().compareNatural (b.getFullPathName()) < 0; });
            folders.insert (0, base);
            for (const auto& dir : folders)
            {
                // Listing order differs between file systems; natural name order
                // keeps a channel's list the same everywhere.
                auto files = dir.findChildFiles (juce::File::findFiles, false, "*.vur;*.wav;*.aif;*.aiff");
                std::sort (files.begin(), files.end(),
                           [] (const juce::File& a, const juce::File& b)
                           { return a.getFileName().compareNatural (b.getFileName()) < 0; });
                bool added = false;
                for (const auto& file : files)
                {
                    const auto path = file.getFullPathName();
                    const int type = scannedFileType (path);
                    if (type < 0)
                        continue;
                    list.add (makeUserImpulseRecord (path, type));
                    added = true;
                }
                if (added)
                    break;
            }
        }

        {
            const juce::ScopedLock lock (mCatalogueLock);
            mUserImpulses[c].swapWith (list);
        }
        if (keptOutside)
            mfVandrelParam[hostIndexOf (c, kDescMikingCabinet)] = (float)miNumOfficialCabinets * 0.001f;
    }
}

//==============================================================================
void VandrelProcess::addUserImpulseToChannel (int c, const juce::String& path)
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots) || !storedpath::isExistingFile (path))
        return;

    const auto extension = storedpath::extensionOf (path).toLowerCase();
    int type = kCabTypeWav;
    if (extension == ".vur")
        type = vurFileType (path);
    else if (extension == ".aif" || extension == ".aiff")
        type = kCabTypeAiff;

    const juce::ScopedLock lock (mCatalogueLock);
    for (const auto& record : mUserImpulses[c])
        if (record.CabPath == path)
            return;
    mUserImpulses[c].add (makeUserImpulseRecord (path, type));
}

int VandrelProcess::loadUserImpulse (const juce::String& path, int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return -1;
    addUserImpulseToChannel (c, path);
    if (mbPairLinked != nullptr && mbPairLinked[(size_t)(c / 2)])
    {
        const juce::ScopedLock lock (mCatalogueLock);
        mUserImpulses[c ^ 1] = mUserImpulses[c];
    }
    int index = 0;
    return findUserImpulseInChannel (c, path, index) ? index : -1;
}

bool VandrelProcess::findUserImpulseInChannel (int c, const juce::String& nameOrPath, int& index)
{
    index = 0;
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots))
        return false;

    const auto extension = storedpath::extensionOf (nameOrPath);
    if (extension.isEmpty() || extension == ".obl")
    {
        // A cabinet of the catalogue, by its name or by its data file.
        const auto fileName = storedpath::fileNameOf (nameOrPath);
        const auto name = extension.isEmpty() ? fileName : storedpath::nameWithoutExtensionOf (nameOrPath);
        const juce::ScopedLock lock (mCatalogueLock);
        for (int i = 0; i < mOfficialCabinets.size(); ++i)
        {
            const auto& record = mOfficialCabinets.getReference (i);
            if (record.CabName == name ||
                (extension.isNotEmpty() && storedpath::fileNameOf (record.CabPath) == fileName))
            {
                index = i;
                return true;
            }
        }
        return false;
    }

    auto& list = mUserImpulses[c];
    {
        const juce::ScopedLock lock (mCatalogueLock);
        for (int j = 0; j < list.size(); ++j)
            if (list.getReference (j).CabPath == nameOrPath)
            {
                index = miNumOfficialCabinets + j;
                return true;
            }
    }

    const auto located = locateUserImpulseFile (nameOrPath);
    if (!storedpath::isExistingFile (located))
        return false;
    const auto lower = storedpath::extensionOf (located).toLowerCase();
    int type = -1;
    if (lower == ".wav")
        type = kCabTypeWav;
    else if (lower == ".aif" || lower == ".aiff")
        type = kCabTypeAiff;
    else if (lower == ".vur")
        type = kCabTypeVurSpectral;
    const juce::ScopedLock lock (mCatalogueLock);
    list.add (makeUserImpulseRecord (located, type));
    index = miNumOfficialCabinets + list.size() - 1;
    return true;
}

juce::String VandrelProcess::locateUserImpulseFile (const juce::String& storedPath)
{
    if (storedpath::isExistingFile (storedPath))
        return storedPath;

    const auto folder = msUserImpulseFolder;
    if (folder.isEmpty() || !juce::File::isAbsolutePath (folder))
        return storedPath;

    // The file, then the file in its stored folder, then in that folder's
    // parent, and so on, each below the current user impulse folder.
    auto tail = storedpath::fileNameOf (storedPath);
    auto dir = storedpath::folderOf (storedPath);
    for (int level = 0; level < kMaxFolderLevels && tail.isNotEmpty(); ++level)
    {
        if (isDriveRoot (dir))
            return storedPath;
        const auto candidate = joinBelow (folder, tail);
        if (storedpath::isExistingFile (candidate))
            return candidate;
        if (dir.isEmpty())
            return storedPath;
        tail = storedpath::fileNameOf (dir) + "/" + tail;
        dir = storedpath::folderOf (dir);
    }
    return storedPath;
}

juce::String VandrelProcess::findUserImpulseFile (bool userImpulse, const juce::String& name,
                                                  const juce::String& folder)
{
    // Stored names may use either separator; this system's is the solidus.
    const auto relative = name.replaceCharacter ('\\', '/');
    if (!userImpulse)
    {
        const auto cabinetFolder = gsCabinetFolder.get();
        return cabinetFolder.isEmpty() ? relative + ".obl" : joinBelow (cabinetFolder, relative + ".obl");
    }
    // The name as stored first, then with its reverse solidi read as
    // separators; either only where it stays below the folder once its ".."
    // steps are resolved.
    if (!juce::File::isAbsolutePath (folder))
        return {};
    const juce::File base (folder);
    for (const char* extension : {".vur", ".wav", ".aif", ".aiff"})
        for (const auto& stem : {name, relative})
        {
            const auto candidate = base.getChildFile (stem + extension);
            if (candidate.isAChildOf (base) && candidate.existsAsFile())
                return candidate.getFullPathName();
        }
    return {};
}

juce::String VandrelProcess::getChannelCabinetPath (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return {};
    const int index = cabinetIndexFromValue (mfVandrelParam[hostIndexOf (c, kDescMikingCabinet)]);
    juce::String path;
    visitCabinetRecord (c, index,
                        [&path] (const CabinetDescription& record, bool official)
                        { path = official && record.CabPath.isEmpty() ? record.CabName : record.CabPath; });
    return path;
}

//==============================================================================
void VandrelProcess::restoreChannelCabinets (int c, const juce::String& nameOrPath, bool isCabinetFile)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;

    const int cabinetIndex = hostIndexOf (c, kDescMikingCabinet);
    // The host is told of the new cabinet with no browser lock held, since it
    // may call back into the processor from another thread.
    auto notifyCabinet = [this, cabinetIndex] (FilterThread::ResultsView& view, int index)
    {
        view = FilterThread::ResultsView();
        setParameterThroughHost (cabinetIndex, (float)index * 0.001f);
        view = mFilterThread.lockResults();
    };

    auto view = mFilterThread.lockResults();
    juce::String s = nameOrPath;

    if (gInternetInfosThread.giStoreInfoState == 2 && mFilterThread.getPassState() == 2)
    {
        const auto& all = *view.mpAllItems;
        auto fallbackPosition = [&all]
        {
            const auto firstName = []
            {
                const juce::ScopedLock lock (gCabinetListLock);
                return gCabinetList.isEmpty() ? juce::String() : gCabinetList.getReference (0).CabName;
            }();
            for (int i = 0; i < all.size(); ++i)
                if (all.getReference (i).name == firstName)
                    return i;
            return 0;
        };

        CabinetListItem item;
        if (!isCabinetFile)
        {
            s = locateUserImpulseFile (s);
            if (storedpath::isExistingFile (s))
            {
                addUserImpulseToChannel (c, s);
                item.valid = true;
                item.name = storedpath::fileNameOf (s);
                item.isCabinet = false;
                item.instrumentType = 2;
                item.location = 0;
                item.path = s;
                item.favourite = false;
            }
            else
            {
                {
                    const juce::ScopedLock lock (mCabinetNoticesLock);
                    addCabinetNotice (mCabinetNotices, {s, CabinetNotice::kUserImpulseMissing});
                }
                const int position = fallbackPosition();
                if (juce::isPositiveAndBelow (position, all.size()))
                    item = all.getReference (position);
            }
        }
        else
        {
            const auto name = storedpath::nameWithoutExtensionOf (s);
            int position = -1;
            for (int i = 0; i < all.size() && position < 0; ++i)
                if (all.getReference (i).isCabinet && all.getReference (i).name == name)
                    position = i;
            if (position < 0)
            {
                {
                    const juce::ScopedLock lock (mCabinetNoticesLock);
                    addCabinetNotice (mCabinetNotices, {name, CabinetNotice::kCabinetMissing});
                }
                position = fallbackPosition();
            }
            if (juce::isPositiveAndBelow (position, all.size()))
                item = all.getReference (position);
        }

        setCabSelected (item, c);
        if (item.name.isEmpty())
            return;

        if (!item.isCabinet && item.location == 0)
        {
            const int index = loadUserImpulse (item.path, c);
            if (index >= 0)
                notifyCabinet (view, index);
        }
        else if (item.isCabinet && item.location == 0)
        {
            if (item.catalogueIndex >= 0)
                notifyCabinet (view, item.catalogueIndex);
        }
        else if (item.isCabinet && item.location == 1)
        {
            // A store cabinet that is not installed: its preview package is
            // downloaded for the channel unless the channel has it already.
            if (mChannelCabinet[c].CabName == item.name)
            {
                updateMicSlots (c);
            }
            else if (gpStoreConfig != nullptr && mpPreviewDownloadThread != nullptr)
            {
                gpStoreConfig->loadServers();
                const juce::URL url (gpStoreConfig->getPreviewCabinetServer() +
                                     juce::URL::addEscapeChars (item.name, false) + ".pmcab");
                mpPreviewDownloadThread->addDownload (url, item.name, c);
            }
        }
        return;
    }

    // The browser's lists are not ready: the channel's own list and the
    // processor's catalogue copy decide.
    const auto extension = storedpath::extensionOf (s);
    if (extension.isNotEmpty() && extension != ".obl")
        addUserImpulseToChannel (c, s);

    int index = 0;
    if (findUserImpulseInChannel (c, s, index))
    {
        notifyCabinet (view, index);
        view = FilterThread::ResultsView();
        findCabSelectedToLoad (c);
        if (auto* engine = mpSimulation[(size_t)c].get())
            engine->selectCabinetFromParameter();
        return;
    }

    // Kept for when the store information has arrived; a channel waits for
    // one cabinet only, the latest restored.
    // Not built yet: loading the kept cabinets once the store information
    // has arrived (nothing takes them from the list yet).
    for (int i = mOblFilesToLoadAfterValidation.size(); --i >= 0;)
        if (mOblFilesToLoadAfterValidation.getReference (i).channel == c)
            mOblFilesToLoadAfterValidation.remove (i);
    mOblFilesToLoadAfterValidation.add ({c, s});
}

void VandrelProcess::restartPreviewDownloads()
{
    auto* thread = mpPreviewDownloadThread.get();
    if (thread == nullptr || thread->getNumQueuedDownloads() == 0)
        return;
    if (thread->isThreadRunning())
    {
        EventLoopCaller::stopThread (thread);
        thread->signalThreadShouldExit();
        thread->notify();
        if (!thread->waitForThreadToExit (1000))
            return;
    }
    thread->launch();
}

//==============================================================================
// Cabinet notices and the alignment of audio impulse files.
CabinetNotice VandrelProcess::getFirstCabinetNotice() const
{
    const juce::ScopedLock lock (mCabinetNoticesLock);
    return mCabinetNotices.isEmpty() ? CabinetNotice{} : mCabinetNotices.getFirst();
}

void VandrelProcess::popCabinetNotice()
{
    const juce::ScopedLock lock (mCabinetNoticesLock);
    if (!mCabinetNotices.isEmpty())
        mCabinetNotices.remove (0);
}

void VandrelProcess::clearCabinetNotices()
{
    const juce::ScopedLock lock (mCabinetNoticesLock);
    mCabinetNotices.clear();
}

void VandrelProcess::setUserImpulseAlignMode (int mode)
{
    if (mode == giUserImpulseAlignMode.load())
        return;
    giUserImpulseAlignMode = mode;
    saveConfig();
    reloadUserImpulsesOfAllProcessors();
}

void VandrelProcess::reloadUserImpulses()
{
    // The alignment applies to audio impulse files only.
    for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
    {
        auto* engine = mpSimulation[(size_t)c].get();
        if (engine == nullptr)
            continue;
        const int type = engine->getCabinet().CabType;
        if (type == kCabTypeWav || type == kCabTypeAiff)
            engine->reloadImpulse();
    }
}

void reloadUserImpulsesOfAllProcessors()
{
    for (auto* processor : gProcessorInstances)
        processor->reloadUserImpulses();
}
