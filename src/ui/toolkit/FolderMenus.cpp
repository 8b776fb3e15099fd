/*
 * Turns folders on disk, or ready-made lists of paths, into nested menus with numbered file
 * entries. The foldermenu functions take paths apart, read one folder and sort or filter its
 * files; the VandPopupMenu methods build on them. One route reads the disk through readFolder, the
 * other divides a given list through splitFileList and keeps its order. Both work one level at a
 * time: a subfolder becomes an entry with a submenu, and fillFolderEntry fills that submenu from
 * what the entry stores. File ids count from 1, so id n belongs to index n - 1 of the path list.
 */
#include "ui/toolkit/FolderMenus.h"

#include "core/Logging.h"
#include "ui/toolkit/VandPopupMenu.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace foldermenu
{
namespace
{
    int lastSeparator (const juce::String& path)
    {
        // Both separators count on every platform; the result is -1 when neither occurs, which the
        // callers rely on.
        return juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    }

    juce::String withSolidus (const juce::String& path)
    {
        return path.replaceCharacter ('\\', '/');
    }

    juce::String withoutTrailingSeparators (const juce::String& path)
    {
        auto trimmed = path;
        // The length test keeps a lone "/" intact, while "/a/b//" becomes "/a/b".
        while (trimmed.length() > 1 && (trimmed.endsWithChar ('/') || trimmed.endsWithChar ('\\')))
            trimmed = trimmed.dropLastCharacters (1);
        return trimmed;
    }

    // A relative path with a "." or ".." component does not stay below its folder.
    bool climbsOut (const juce::String& relative)
    {
        // Whole components are compared, so "../x.wav" is caught but a folder called "a..b" is
        // not.
        const auto components = juce::StringArray::fromTokens (relative, "/", "");
        return components.contains (".") || components.contains ("..");
    }

    juce::String fromPath (const std::filesystem::path& path)
    {
        return juce::String::fromUTF8 (path.string().c_str());
    }

    // A link whose target is the folder being read or one of its ancestors
    // would let the menu descend for ever.
    bool leadsBackUp (const std::filesystem::path& entry, const juce::String& canonicalFolder)
    {
        std::error_code error;
        // A plain folder cannot lead back up, so only links pay for the resolving below.
        if (!std::filesystem::is_symlink (entry, error))
            return false;
        const auto target = std::filesystem::canonical (entry, error);
        if (error)
            return true; // a dangling or looping link leads nowhere worth listing
        const auto targetText = withoutTrailingSeparators (fromPath (target));
        // With the folder "/a/b/c", a target "/a/b" matches as an ancestor, while "/a/bc" does not
        // thanks to the added "/". The root needs its own test because "/" plus "/" would be "//",
        // which no canonical path here starts with.
        return canonicalFolder == targetText || canonicalFolder.startsWith (targetText + "/") || targetText == "/";
    }
} // namespace

juce::String fileNameOf (const juce::String& path)
{
    // Without a separator this is substring (0), the whole text.
    return path.substring (lastSeparator (path) + 1);
}

juce::String baseNameOf (const juce::String& path)
{
    const auto name = fileNameOf (path);
    const int dot = name.lastIndexOfChar ('.');
    // A dot in first place is part of the name: ".hidden" stays whole, and "amp.v2.wav" gives
    // "amp.v2".
    return dot > 0 ? name.substring (0, dot) : name;
}

juce::String extensionOf (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    // The dot is kept, as in ".wav". A dot in a folder name does not count: in "a.b/c" it is at 1,
    // before the separator at 3, so the result is empty.
    return dot > lastSeparator (path) ? path.substring (dot) : juce::String();
}

juce::String parentFolderOf (const juce::String& path)
{
    const int separator = lastSeparator (path);
    // A file directly under the root, such as "/x.wav", gives an empty text just like a bare name.
    return separator < 0 ? juce::String() : path.substring (0, separator);
}

bool naturalLess (const juce::String& a, const juce::String& b)
{
    // Case is ignored and digits compare as numbers, so "Cab 2" comes before "Cab 10".
    return a.compareNatural (b, false) < 0;
}

void sortNaturally (juce::StringArray& paths)
{
    // Being stable, the sort leaves paths that compare as equal in the order they came in.
    std::stable_sort (paths.begin(), paths.end(), naturalLess);
}

juce::String filterExtensionAfterStar (const juce::String& filter)
{
    const int star = filter.indexOfChar ('*');
    // The text after the first star is taken, so "*_L.wav" gives "_L.wav", where
    // filterExtensionFromDot gives ".wav". For "*.wav" the two agree.
    return star < 0 ? juce::String() : filter.substring (star + 1);
}

juce::String filterExtensionFromDot (const juce::String& filter)
{
    const int dot = filter.lastIndexOfChar ('.');
    return dot < 0 ? filter : filter.substring (dot);
}

bool existsAsFileOrFolder (const juce::String& path)
{
    // The absolute test comes first because juce::File asserts when it is built from a relative
    // path.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

bool isExistingFolder (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
}

bool liesInside (const juce::String& file, const juce::String& folder)
{
    const auto inner = withSolidus (file);
    const auto outer = withoutTrailingSeparators (withSolidus (folder));
    // Something must follow the separator, so a folder does not lie inside itself. The added "/"
    // keeps "/a/bc/x" out of "/a/b". Only the text is compared, ignoring case; the disk is not
    // asked.
    return outer.isNotEmpty() && inner.length() > outer.length() + 1 && inner.startsWithIgnoreCase (outer + "/");
}

FolderContent readFolder (const juce::String& folder)
{
    FolderContent content;
    if (!isExistingFolder (folder))
        return content;

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root (folder.toStdString());
    // The error_code form reports a folder that cannot be opened instead of throwing.
    fs::directory_iterator it (root, fs::directory_options::none, error);
    if (error)
    {
        writeLogAlways (gsLogText, "Folder menu: the folder %s cannot be read (%s)", folder.toRawUTF8(),
                        error.message().c_str());
        return content;
    }
    const auto canonicalRoot = withoutTrailingSeparators (fromPath (fs::canonical (root, error)));

    int seen = 0;
    // The step to the next entry is at the bottom of the loop, since the iterator's ++ would throw
    // on a read error.
    for (const fs::directory_iterator end; it != end;)
    {
        // Everything found counts, even what is neither file nor folder. The cap applies before
        // sorting, so which entries survive depends on the order the file system gives them in.
        if (++seen > kMaxFolderEntries)
        {
            writeLogAlways (gsLogText,
                            "Folder menu: the folder %s holds more than %d entries; only those read are listed",
                            folder.toRawUTF8(), kMaxFolderEntries);
            break;
        }
        const auto& entry = *it;
        // With its own error object, an entry that cannot be examined fails both tests and is
        // skipped, while the reading goes on.
        std::error_code entryError;
        if (entry.is_directory (entryError))
        {
            // is_directory follows links, so a link to a folder arrives here and has to be checked
            // before it is listed.
            if (leadsBackUp (entry.path(), canonicalRoot))
                writeLogAlways (gsLogText, "Folder menu: the link %s leads back up and is not followed",
                                fromPath (entry.path()).toRawUTF8());
            else
                content.subFolders.add (fromPath (entry.path()));
        }
        else if (entry.is_regular_file (entryError))
        {
            content.files.add (fromPath (entry.path()));
        }

        it.increment (error);
        if (error)
        {
            // What was read before the failure is kept and still sorted below.
            writeLogAlways (gsLogText, "Folder menu: reading the folder %s stopped (%s)", folder.toRawUTF8(),
                            error.message().c_str());
            break;
        }
    }

    // Directory iteration promises no order.
    sortNaturally (content.subFolders);
    sortNaturally (content.files);
    return content;
}

juce::StringArray filesMatching (const juce::StringArray& files, const juce::String& filter,
                                 const juce::String& extension)
{
    juce::StringArray matching;
    for (const auto& file : files)
        if (fileNameOf (file).matchesWildcard (filter, true) && extensionOf (file) == extension)
            matching.add (file);
    return matching;
}

SplitFileList splitFileList (const juce::String& folder, const juce::StringArray& fileList)
{
    // Entries of one subfolder must be adjacent, because a new group starts whenever the first
    // component below the folder changes. For "/p" the list "/p/a.wav", "/p/x/1.wav",
    // "/p/x/y/2.wav", "/p/z/3.wav" gives the direct file a.wav, the subfolders "/p/x" and "/p/z",
    // and the groups {1.wav, 2.wav} and {3.wav}. If x came again after z it would be listed twice.
    SplitFileList split;
    const auto top = withoutTrailingSeparators (folder);
    const auto topKey = withSolidus (top);

    juce::String previousParent, currentSubFolder;
    juce::StringArray group;
    int outside = 0;
    for (const auto& entry : fileList)
    {
        const auto parent = withSolidus (parentFolderOf (entry));
        if (parent.equalsIgnoreCase (topKey))
        {
            split.directFiles.add (entry);
            continue;
        }
        // An empty folder accepts any path that does not climb. The added "/" keeps a neighbour
        // such as "/pq" from passing as part of "/p".
        const bool below = (topKey.isEmpty() || withSolidus (entry).startsWithIgnoreCase (topKey + "/")) &&
                           !climbsOut (withSolidus (entry).substring (topKey.length()));
        if (!below)
        {
            ++outside;
            continue;
        }
        // Entries with the same parent share their first component, so it is worked out only when
        // the parent changes.
        if (!parent.equalsIgnoreCase (previousParent))
        {
            previousParent = parent;
            const int start = topKey.isEmpty() ? 0 : top.length() + 1;
            const auto relative = entry.substring (start);
            int separator = relative.indexOfAnyOf ("\\/");
            const auto component = separator < 0 ? relative : relative.substring (0, separator);
            if (component != currentSubFolder)
            {
                currentSubFolder = component;
                // The subfolder's path is cut from the entry, keeping its spelling and separators:
                // for "/p/x/1.wav", start is 3 and "x" has length 1, so the first 4 characters,
                // "/p/x", are taken.
                split.subFolders.add (entry.substring (0, start + component.length()));
                // The group is empty only at the first subfolder; later it holds the previous
                // subfolder's files and is closed here, which keeps groups[k] in step with
                // subFolders[k].
                if (!group.isEmpty())
                {
                    split.groups.add (group);
                    group.clear();
                }
            }
        }
        group.add (entry);
    }
    // The last group has no successor to close it. Without subfolders this adds one empty group,
    // so loops must run over subFolders, not groups.
    split.groups.add (group);

    if (outside > 0)
        writeLogAlways (gsLogText, "Folder menu: %d listed files lie outside %s and are left out", outside,
                        folder.toRawUTF8());
    return split;
}
} // namespace foldermenu

//==============================================================================
namespace juce
{
namespace
{
    // Adds one more file entry unless the ids are used up; false then (logged once).
    bool roomForFile (int filesSoFar, const String& folder)
    {
        // This only tests and logs; the callers add the entry themselves and stop at the first
        // false, which is why the equality below is reached once per listing.
        if (filesSoFar < VandPopupMenu::kMaxFileEntries)
            return true;
        if (filesSoFar == VandPopupMenu::kMaxFileEntries)
            writeLogAlways (gsLogText, "Folder menu: %s lists more than %d files; the rest are left out",
                            folder.toRawUTF8(), VandPopupMenu::kMaxFileEntries);
        return false;
    }

    // Every kept file of every filter with its display name; with prefixes,
    // each filter's files grouped by prefix in the descriptor's order.
    void listFolderFiles (const String& folder, const foldermenu::FolderContent& content, PopupParam& descriptor,
                          bool showExtensions, bool filterFromDot, bool prefixWithoutGroups, StringArray& names,
                          StringArray& paths)
    {
        const int numFilters = jmax (0, descriptor.getNumFileFilters());
        const auto* filters = descriptor.getFileFilters();
        const int numPrefixes = jmax (0, descriptor.getNumPrefixes());
        StringArray prefixes;
        for (int k = 0; k < numPrefixes; ++k)
            prefixes.add (descriptor.getPrefix (k));

        // The count runs across all filters because their files share one range of ids. A file
        // that matches two filters is listed, and counted, twice.
        int listed = 0;
        for (int f = 0; f < numFilters && filters != nullptr; ++f)
        {
            const auto& filter = filters[f];
            if (filter.isEmpty())
                continue;
            const auto extension = filterFromDot ? foldermenu::filterExtensionFromDot (filter)
                                                 : foldermenu::filterExtensionAfterStar (filter);
            const auto kept = foldermenu::filesMatching (content.files, filter, extension);

            Array<StringArray> groupNames, groupPaths;
            // Sizing the arrays first gives each prefix an empty list, so getReference (k) is
            // valid even for a prefix without files.
            groupNames.resize (numPrefixes);
            groupPaths.resize (numPrefixes);
            for (const auto& path : kept)
            {
                const auto prefix = descriptor.getPrefixForFile (path);
                const auto shown = showExtensions ? foldermenu::fileNameOf (path) : foldermenu::baseNameOf (path);
                if (numPrefixes == 0)
                {
                    if (!roomForFile (listed, folder))
                        return;
                    // With no prefixes defined, collectFolderFiles passes false here and gets the
                    // bare name, while fillFromFolder passes true and gets whatever
                    // getPrefixForFile returns.
                    names.add (prefixWithoutGroups ? prefix + shown : shown);
                    paths.add (path);
                    ++listed;
                    continue;
                }
                // A file whose prefix is not among the descriptor's is left out, as it joins no
                // group.
                for (int k = 0; k < numPrefixes; ++k)
                {
                    if (prefixes[k] == prefix)
                    {
                        groupNames.getReference (k).add (prefix + shown);
                        groupPaths.getReference (k).add (path);
                    }
                }
            }
            // Writing the groups one after another puts the first prefix's files ahead of the
            // second's, each group in the natural order of readFolder.
            for (int k = 0; k < numPrefixes; ++k)
            {
                for (int i = 0; i < groupPaths.getReference (k).size(); ++i)
                {
                    if (!roomForFile (listed, folder))
                        return;
                    names.add (groupNames.getReference (k)[i]);
                    paths.add (groupPaths.getReference (k)[i]);
                    ++listed;
                }
            }
        }
    }

    bool listsReady (const VandPopupMenu& menu, const char* operation)
    {
        if (menu.getPathList() != nullptr && menu.getNameList() != nullptr)
            return true;
        writeLogAlways (gsLogText, "Folder menu: %s without file lists", operation);
        return false;
    }
} // namespace

bool VandPopupMenu::fillFromFolder (const String& folder, const String& currentFile)
{
    const bool currentExists = foldermenu::existsAsFileOrFolder (currentFile);
    mbListMode = false;
    clear();
    if (!listsReady (*this, "fillFromFolder"))
        return true;
    mpNameList->clear();
    mpPathList->clear();

    const auto content = foldermenu::readFolder (folder);
    for (const auto& subFolder : content.subFolders)
    {
        VandPopupMenu subMenu;
        subMenu.mbShowExtensions = mbShowExtensions;
        // The submenu has no items yet and no file list goes with it; fillFolderEntry is what
        // later reads the subfolder.
        addFolderSubMenu (foldermenu::fileNameOf (subFolder), subMenu, subFolder, mpFileDescriptor,
                          currentExists ? currentFile : String(),
                          currentExists && foldermenu::liesInside (currentFile, subFolder), {});
    }

    if (mpFileDescriptor != nullptr)
        listFolderFiles (folder, content, *mpFileDescriptor, mbShowExtensions, false, true, *mpNameList, *mpPathList);
    else if (!content.files.isEmpty())
        writeLogAlways (gsLogText, "Folder menu: fillFromFolder without a file descriptor");

    const auto currentBaseName = foldermenu::baseNameOf (currentFile);
    // Ids start at 1 because a JUCE menu returns 0 when it is dismissed without a choice.
    for (int i = 0; i < mpNameList->size(); ++i)
        addItem (i + 1, (*mpNameList)[i], currentExists && (*mpNameList)[i] == currentBaseName);

    // True means there is nothing to choose, and is also the answer when the lists are not set.
    return content.subFolders.isEmpty() && mpPathList->isEmpty();
}

void VandPopupMenu::collectFolderFiles (const String& folder)
{
    if (!listsReady (*this, "collectFolderFiles"))
        return;
    // Clearing comes before the checks, so a missing folder or descriptor leaves empty lists
    // rather than those of an earlier folder. No menu items are added here, only names and paths.
    mpNameList->clear();
    mpPathList->clear();
    if (!foldermenu::isExistingFolder (folder))
        return;
    if (mpFileDescriptor == nullptr)
    {
        writeLogAlways (gsLogText, "Folder menu: collectFolderFiles without a file descriptor");
        return;
    }
    const auto content = foldermenu::readFolder (folder);
    listFolderFiles (folder, content, *mpFileDescriptor, mbShowExtensions, true, mpFileDescriptor->getNumPrefixes() > 0,
                     *mpNameList, *mpPathList);
}

void VandPopupMenu::buildFolderMenu (const String& folder, const StringArray& fileList, const String& currentFile,
                                     const String& firstText)
{
    const bool currentExists = foldermenu::existsAsFileOrFolder (currentFile);
    clear();
    mbListMode = true;
    if (!listsReady (*this, "buildFolderMenu"))
        return;
    mpPathList->clear();
    mpNameList->clear();

    // The name list gets just this heading text, so unlike in fillFromFolder it does not run
    // parallel to the path list.
    mpNameList->add (firstText);
    addItem (kCurrentEntryId, firstText, false);
    addSeparator();

    auto split = foldermenu::splitFileList (folder, fileList);
    for (int k = 0; k < split.subFolders.size(); ++k)
    {
        const auto& subFolder = split.subFolders[k];
        VandPopupMenu subMenu;
        subMenu.mbShowExtensions = mbShowExtensions;
        // Each submenu takes its own share of the list, from which the next level is divided
        // without reading the disk.
        addFolderSubMenu (foldermenu::fileNameOf (subFolder), subMenu, subFolder, mpFileDescriptor,
                          currentExists ? currentFile : String(),
                          currentExists && foldermenu::liesInside (currentFile, subFolder), split.groups[k]);
    }

    for (int j = 0; j < split.directFiles.size(); ++j)
    {
        if (!roomForFile (j, folder))
            break;
        const auto& path = split.directFiles[j];
        mpPathList->add (path);
        // The tick goes by the full path, ignoring case, where fillFromFolder compares names.
        addItem (j + 1, mbShowExtensions ? foldermenu::fileNameOf (path) : foldermenu::baseNameOf (path),
                 currentExists && path.equalsIgnoreCase (currentFile));
    }
}

void VandPopupMenu::fillFolderEntry (Item& entry, StringArray& folderPaths, StringArray& folderNames)
{
    auto* shown = entry.mpSubMenu.get();
    if (shown == nullptr)
        return;
    // Emptying the submenu first keeps a second filling from doubling its items.
    shown->clear();
    const bool currentExists = foldermenu::existsAsFileOrFolder (entry.msCurrentFile);

    if (entry.mbListMode)
    {
        // In list mode the stored list alone decides what appears; folderNames is left untouched.
        auto split = foldermenu::splitFileList (entry.msFolder, entry.mFileList);
        for (int k = 0; k < split.subFolders.size(); ++k)
        {
            const auto& subFolder = split.subFolders[k];
            VandPopupMenu subMenu;
            subMenu.mbShowExtensions = shown->mbShowExtensions;
            shown->addFolderSubMenu (foldermenu::fileNameOf (subFolder), subMenu, subFolder, entry.mpFileDescriptor,
                                     currentExists ? entry.msCurrentFile : String(),
                                     currentExists && foldermenu::liesInside (entry.msCurrentFile, subFolder),
                                     split.groups[k]);
        }
        folderPaths.clear();
        for (int j = 0; j < split.directFiles.size(); ++j)
        {
            if (!roomForFile (j, entry.msFolder))
                break;
            const auto& path = split.directFiles[j];
            folderPaths.add (path);
            shown->addItem (j + 1,
                            shown->mbShowExtensions ? foldermenu::fileNameOf (path) : foldermenu::baseNameOf (path),
                            currentExists && path.equalsIgnoreCase (entry.msCurrentFile));
        }
        return;
    }

    const auto content = foldermenu::readFolder (entry.msFolder);
    for (const auto& subFolder : content.subFolders)
    {
        VandPopupMenu subMenu;
        subMenu.mbShowExtensions = shown->mbShowExtensions;
        shown->addFolderSubMenu (
            foldermenu::fileNameOf (subFolder), subMenu, subFolder, entry.mpFileDescriptor, entry.msCurrentFile,
            currentExists && foldermenu::liesInside (entry.msCurrentFile, subFolder), entry.mFileList);
    }

    // Both lists are emptied before the descriptor is checked, so without one they hold no paths
    // from another folder.
    folderPaths.clear();
    folderNames.clear();
    auto* descriptor = entry.mpFileDescriptor;
    if (descriptor == nullptr)
        return;
    const int numFilters = jmax (0, descriptor->getNumFileFilters());
    const auto* filters = descriptor->getFileFilters();
    // The id runs on across the filters, so the path of id n is at index n - 1 of folderPaths.
    // Files are not grouped by prefix here; they follow filter order, then natural order.
    int id = 0;
    for (int f = 0; f < numFilters && filters != nullptr; ++f)
    {
        const auto& filter = filters[f];
        if (filter.isEmpty())
            continue;
        for (const auto& path :
             foldermenu::filesMatching (content.files, filter, foldermenu::filterExtensionFromDot (filter)))
        {
            // Leaving the function, not just the inner loop, keeps later filters from going past
            // the limit.
            if (!roomForFile (id, entry.msFolder))
                return;
            ++id;
            const auto name = descriptor->getPrefixForFile (path) +
                              (shown->mbShowExtensions ? foldermenu::fileNameOf (path) : foldermenu::baseNameOf (path));
            shown->addItem (id, name, currentExists && path.equalsIgnoreCase (entry.msCurrentFile));
            folderNames.add (name);
            folderPaths.add (path);
        }
    }
}
} // namespace juce
