// The rules behind the folder menus of juce::VandPopupMenu: the names a file
// is shown by, the natural order of folders and files, the extension match of
// the wildcard filters, reading one folder level from the disk, and splitting
// a given file list into the files of a folder and its sub-folders.
//
// Paths from the disk use this system's solidus; stored lists may come with
// the reverse solidus: both count as separators.
#pragma once

#include <juce_core/juce_core.h>

namespace foldermenu
{
// The most directory entries one folder read looks at; a folder holding more
// is listed with the first ones read (and logged), so the menu still opens at once.
constexpr int kMaxFolderEntries = 20000;

// Name rules.
juce::String fileNameOf (const juce::String& path);
// Up to the file name's last "." unless that "." is its first character.
juce::String baseNameOf (const juce::String& path);
// From the last "." on, when it comes after the last separator; else empty.
juce::String extensionOf (const juce::String& path);
juce::String parentFolderOf (const juce::String& path);

// The framework's natural order: ignoring case, runs of digits as numbers.
bool naturalLess (const juce::String& a, const juce::String& b);
void sortNaturally (juce::StringArray& paths);

// The extension a filter asks for: the text after its first "*" (the folder
// fill), or from its last "." (the file collection and the lazy fill).
juce::String filterExtensionAfterStar (const juce::String& filter);
juce::String filterExtensionFromDot (const juce::String& filter);

// An absolute path that names an existing file or folder.
bool existsAsFileOrFolder (const juce::String& path);
bool isExistingFolder (const juce::String& path);
// True when file lies in folder or below it (paths compared ignoring case).
bool liesInside (const juce::String& file, const juce::String& folder);

// One level of a folder from the disk: its sub-folders and its files, each
// sorted naturally, hidden ones included. A folder that cannot be read gives
// nothing and a log line; sub-folders that lead back to the folder or above
// it (link loops) are left out; past kMaxFolderEntries reading stops.
struct FolderContent
{
    juce::StringArray subFolders;
    juce::StringArray files;
};
FolderContent readFolder (const juce::String& folder);

// The files of content that a filter takes: the wildcard (ignoring case, as
// the framework's own directory search does), then the exact extension.
juce::StringArray filesMatching (const juce::StringArray& files, const juce::String& filter,
                                 const juce::String& extension);

// A file list split under a folder: the files right in it, and one group per
// run of adjacent entries below the same sub-folder. Entries outside the
// folder, or climbing out of it through "..", are left out (and logged).
struct SplitFileList
{
    juce::StringArray directFiles;
    juce::StringArray subFolders;
    juce::Array<juce::StringArray> groups; // groups[k] belongs to subFolders[k]
};
SplitFileList splitFileList (const juce::String& folder, const juce::StringArray& fileList);
} // namespace foldermenu
