// One downloadable item of the update worker (the plug-in installer, or a
// cabinet package), the update script's two replies read into such items,
// and the package checksum the cabinet list is checked with.
#pragma once

#include <juce_core/juce_core.h>

struct UpdateInfo
{
    enum State
    {
        kNoUpdate = 0,
        kAvailable = 1,   // installer found online
        kDownloading = 2, // installer being downloaded
        kDownloaded = 3   // installer downloaded and verified
    };

    int kind = 0; // 0 the plug-in installer, 1 a cabinet package
    juce::URL url;
    juce::File downloadFile;
    juce::String changeLog;
    juce::String name;
    juce::String version;
    int size = -1;
    int checksum1 = 0;
    int checksum2 = 0;
    juce::String md5;
    int state = kNoUpdate;
};

// A file name taken from a server reply that may be written into one of the
// plug-in's folders: not empty, at most 200 characters, no folder separator,
// no control character, none of < > : " | ? * and neither "." nor "..", nor
// a name that starts with a dot (a hidden file) or with "~".
bool isSafeDownloadName (const juce::String& name);

// Whether the text's bytes are well-formed UTF-8. Text made from a server's
// bytes without that check can make the framework read past its end; the
// parsers here refuse such text.
bool isValidUtf8Text (const juce::String& text);

// The two running sums of a package: a := (a + byte) mod 256, then
// b := (b + a) mod 256, from 0. The file is only read. Returns 0 with the sums
// set, or 1 for a file that is empty or cannot be read (sums left as given).
int computePackageChecksum (const juce::File& file, int& sum1, int& sum2);
void computePackageChecksum (const void* data, size_t size, int& sum1, int& sum2);

// The "filechecksum" text "<hex>;<hex>": each part read as a hexadecimal
// number, characters that are not hexadecimal digits skipped, a missing part 0.
void parsePackageChecksumText (const juce::String& text, int& sum1, int& sum2);

// The hexadecimal MD5 digest of a file's content, lower case; empty when it
// cannot be read.
juce::String md5OfFile (const juce::File& file);

// The installer offered by a plug-in update reply: the first "download" whose
// "platform" and "runtime" are exactly the ones given, of the first "update"
// of product "obl" whose "version" is newer than this plug-in's. The result's
// state is kAvailable, or kDownloaded when the file of its name already in
// downloadsFolder has the expected digest (compared ignoring case); kNoUpdate
// when nothing is offered. A matching entry without "url" or "md5" logs
// "Update information missing for <platform> <runtime>"; one whose address
// gives no usable file name is logged and skipped. Text that is not UTF-8
// offers nothing.
UpdateInfo parsePluginUpdateReply (const juce::String& reply, const juce::String& platformName,
                                   const juce::String& runtimeName, const juce::File& downloadsFolder);

// The "pmcab" items of a cabinet update reply (root "pellamar"), in document
// order: url = packageServer + "/" + the encoded "<name>.pmcab", downloadFile
// in cabinetFolder. Items without a "name", or whose name fails
// isSafeDownloadName, are skipped (the latter logged); a missing "filesize"
// counts as 0 and a missing "filechecksum" as 0;0, which no real package
// has, so such a package is always fetched again. Up-to-date packages are
// not filtered here (isPackageUpToDate).
juce::Array<UpdateInfo> parseCabinetUpdateReply (const juce::String& reply, const juce::String& packageServer,
                                                 const juce::File& cabinetFolder);

// True when item's downloadFile exists with the expected size and checksum.
bool isPackageUpToDate (const UpdateInfo& item);

// The last part of an address's path (after the last "/", query removed),
// decoded; empty when there is none.
juce::String lastPathPartOf (const juce::URL& url);
