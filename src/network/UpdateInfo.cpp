/*
 * Reads the plug-in's and the cabinets' update replies into UpdateInfo records and compares local
 * files with them. Both parsers check the encoding, parse the text, require their own document
 * element and test each file name before joining it to a folder. The plug-in parser returns at
 * most one record and settles its state at once by MD5. The cabinet parser returns a list of sizes
 * and checksums, which isPackageUpToDate can compare with the files on disk.
 */
#include "network/UpdateInfo.h"

#include "core/Logging.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

namespace
{
int hexValue (juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return (int)(c - '0');
    if (c >= 'a' && c <= 'f')
        return (int)(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return (int)(c - 'A') + 10;
    return -1;
}

int parseSkippingNonHex (const juce::String& text)
{
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const int digit = hexValue (*p);
        // Each hex digit shifts the earlier ones up by four bits and other characters are skipped,
        // so "0x1F" gives 0, 1, then 31. Beyond eight digits the leading ones fall out:
        // "112345678" gives 0x12345678.
        if (digit >= 0)
            value = (value << 4) | (juce::uint32)digit;
    }
    return (int)value;
}

juce::String childText (const juce::XmlElement& element, const char* name)
{
    if (const auto* child = element.getChildByName (name))
        return child->getAllSubText();
    // A missing child and an empty one look the same to the caller.
    return {};
}
} // namespace

bool isValidUtf8Text (const juce::String& text)
{
    return isWellFormedUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8()));
}

bool isSafeDownloadName (const juce::String& name)
{
    // A leading "~" would make the framework read the name as a path from the
    // home folder.
    if (name.isEmpty() || name.length() > 200 || name.startsWithChar ('.') || name.startsWithChar ('~'))
        return false;
    // The leading-dot test above has already refused "." and "..", and with separators refused
    // here the name stays a single path part.
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || juce::String ("/\\<>:\"|?*").containsChar (c))
            return false;
    }
    return true;
}

void computePackageChecksum (const void* data, size_t size, int& sum1, int& sum2)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    unsigned a = 0, b = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // The first sum ignores byte order and the second, a running total of the first, depends
        // on it: bytes 1, 2, 3 give 6 and 10, while 3, 2, 1 give 6 and 14. Both are kept to eight
        // bits.
        a = (a + bytes[i]) & 0xff;
        b = (b + a) & 0xff;
    }
    sum1 = (int)a;
    sum2 = (int)b;
}

int computePackageChecksum (const juce::File& file, int& sum1, int& sum2)
{
    juce::FileInputStream in (file);
    // Returns 1 for failure and 0 for success. An empty file counts as a failure, and the sums are
    // then left untouched.
    if (!in.openedOk() || in.getTotalLength() <= 0)
        return 1;
    // Both sums carry over from block to block, so the result matches the in-memory form whatever
    // the block size.
    unsigned a = 0, b = 0;
    juce::HeapBlock<juce::uint8> buffer (32768);
    for (;;)
    {
        const int got = in.read (buffer.get(), 32768);
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i)
        {
            a = (a + buffer[i]) & 0xff;
            b = (b + a) & 0xff;
        }
    }
    sum1 = (int)a;
    sum2 = (int)b;
    return 0;
}

void parsePackageChecksumText (const juce::String& text, int& sum1, int& sum2)
{
    juce::StringArray parts;
    parts.addTokens (text, ";", {});
    // "1F;0A" gives 31 and 10. A missing part reads as 0, and parts after the second are ignored.
    sum1 = parts.size() > 0 ? parseSkippingNonHex (parts[0]) : 0;
    sum2 = parts.size() > 1 ? parseSkippingNonHex (parts[1]) : 0;
}

juce::String md5OfFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    return juce::MD5 (in).toHexString().toLowerCase();
}

juce::String lastPathPartOf (const juce::URL& url)
{
    auto address = url.toString (false);
    // Cut first, because a query may contain slashes of its own: a path ending in
    // "/files/setup%20v2.exe?from=/b" gives "setup v2.exe".
    address = address.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto scheme = address.indexOf ("://");
    // Without a slash after the host there is no path, and the last-slash search below would
    // return the host as a file name.
    if (scheme >= 0 && !address.substring (scheme + 3).containsChar ('/'))
        return {};
    // Escapes are decoded after the split, so a "%2F" turns into a slash inside the result, where
    // isSafeDownloadName refuses it.
    return juce::URL::removeEscapeChars (address.fromLastOccurrenceOf ("/", false, false));
}

UpdateInfo parsePluginUpdateReply (const juce::String& reply, const juce::String& platformName,
                                   const juce::String& runtimeName, const juce::File& downloadsFolder)
{
    UpdateInfo found;
    if (!isValidUtf8Text (reply))
        return found;
    const auto root = parseSafeXml (reply);
    if (root == nullptr || root->getTagName() != "pellamar-updates")
        return found;
    const auto* updates = root->getChildByName ("software-updates");
    if (updates == nullptr)
        return found;

    for (const auto* update : updates->getChildWithTagNameIterator ("update"))
    {
        if (update->getStringAttribute ("product") != "obl")
            continue;
        const auto version = update->getStringAttribute ("version");
        if (version.isEmpty() || !isNewerVersion (version))
            continue;
        const auto* downloads = update->getChildByName ("downloads");
        if (downloads == nullptr)
            continue;
        for (const auto* download : downloads->getChildWithTagNameIterator ("download"))
        {
            if (download->getStringAttribute ("platform") != platformName ||
                download->getStringAttribute ("runtime") != runtimeName)
                continue;
            const auto url = childText (*download, "url").trim();
            const auto md5 = childText (*download, "md5").trim();
            if (url.isEmpty() || md5.isEmpty())
            {
                writeLogAlways (gsLogText, "Update information missing for %s %s", platformName.toRawUTF8(),
                                runtimeName.toRawUTF8());
                // A faulty entry skips only itself; later downloads and updates are still tried.
                continue;
            }
            const juce::URL address (url);
            const auto fileName = lastPathPartOf (address);
            if (!isSafeDownloadName (fileName))
            {
                writeLogAlways (gsLogText, "Update installer refused: its address names no usable file");
                continue;
            }
            found.kind = 0;
            found.url = address;
            found.downloadFile = downloadsFolder.getChildFile (fileName);
            found.changeLog = childText (*update, "change-log");
            found.name = update->getStringAttribute ("name");
            found.version = version;
            found.size = -1;
            found.md5 = md5;
            // The file is hashed only if it exists. An unreadable one gives an empty digest, which
            // cannot equal the non-empty md5, and ignoring case accepts digests in capitals.
            found.state = found.downloadFile.existsAsFile() && md5OfFile (found.downloadFile).equalsIgnoreCase (md5)
                              ? UpdateInfo::kDownloaded
                              : UpdateInfo::kAvailable;
            // The first download to pass every test ends the search, so document order decides
            // between several newer versions.
            return found;
        }
    }
    return found;
}

juce::Array<UpdateInfo> parseCabinetUpdateReply (const juce::String& reply, const juce::String& packageServer,
                                                 const juce::File& cabinetFolder)
{
    juce::Array<UpdateInfo> items;
    if (!isValidUtf8Text (reply))
        return items;
    const auto root = parseSafeXml (reply);
    if (root == nullptr || root->getTagName() != "pellamar")
        return items;

    for (const auto* child : root->getChildIterator())
    {
        if (child->getTagName() != "pmcab")
            continue;
        const auto name = childText (*child, "name");
        if (name.isEmpty())
            continue;
        // Tested with its extension, so the 200-character limit leaves 194 for the name itself.
        if (!isSafeDownloadName (name + ".pmcab"))
        {
            writeLogAlways (gsLogText, "Cabinet package refused: unusable name");
            continue;
        }
        UpdateInfo item;
        item.kind = 1;
        auto address = packageServer;
        if (!address.endsWithChar ('/'))
            address << "/";
        // The name is escaped for the address only: "Amp 1" is requested as "Amp%201.pmcab" and
        // stored as "Amp 1.pmcab".
        item.url = juce::URL (address + juce::URL::addEscapeChars (name + ".pmcab", false));
        item.downloadFile = cabinetFolder.getChildFile (name + ".pmcab");
        item.name = name;
        item.size = childText (*child, "filesize").trim().getIntValue();
        parsePackageChecksumText (childText (*child, "filechecksum"), item.checksum1, item.checksum2);
        items.add (item);
    }
    return items;
}

bool isPackageUpToDate (const UpdateInfo& item)
{
    // The size comparison costs little and spares reading the whole file when it already differs.
    if (!item.downloadFile.existsAsFile() || item.downloadFile.getSize() != (juce::int64)item.size)
        return false;
    int a = 0, b = 0;
    // A file of length 0 is never up to date, even for a listed size of 0, since the checksum
    // reports failure for it.
    return computePackageChecksum (item.downloadFile, a, b) == 0 && a == item.checksum1 && b == item.checksum2;
}
