/*
 * Turns a cabinet package, an XML document compressed as one zlib stream, into files in the
 * package's own folder. unpackCabinetPackage inflates and parses the document and decodes its
 * hexadecimal payloads in memory before it writes anything. It then writes the data file, checks
 * that file's digest and writes the pictures. A payload whose file was written is cut from the
 * document, and the shortened document, compressed again, replaces the package, so a payload that
 * could not be written stays there for another run. The inflating step is also used on its own by
 * callers that parse the text themselves.
 */
#include "cabinets/CabinetPackage.h"

#include "core/Logging.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "platform/FileReplacement.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
constexpr const char* kPackageExtension = ".pmcab";
constexpr const char* kDataFileExtension = ".obl";

// The pictures in the order they are extracted: element, file suffix and the
// message for a read-only target.
struct PictureKind
{
    const char* tag;
    // Appended to the base name without a dot: "Amp" and "F" give the file "AmpF".
    const char* suffix;
    const char* readOnlyMessage;
};

constexpr std::array<PictureKind, 4> kPictureKinds{{{"Image", "F", "Err 236  "},
                                                    {"Image_t", "T", "Err 237 "},
                                                    {"Image_b", "B", "Err 238 "},
                                                    {"Image_c", "C", "Err 239 "}}};

//==============================================================================
// The file name as messages show it: the text after the last separator of
// either kind, with control characters shown as '?'.
juce::String logNameOf (const juce::String& path)
{
    // Without a separator both searches give -1, so the substring below starts at 0 and keeps the
    // whole text.
    const int separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    juce::String name = path.substring (separator + 1);
    juce::String shown;
    for (auto c : name)
        shown += (c < 0x20 || c == 0x7f) ? (juce::juce_wchar)'?' : c;
    return shown;
}

// A base name from which every file written stays in the package's folder:
// no separator or drive colon, no "..", no control character.
bool isSafeBaseName (const juce::String& baseName)
{
    if (baseName.containsAnyOf ("/\\:") || baseName.contains (".."))
        return false;
    for (auto c : baseName)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// The file's read-only attribute (owner write permission cleared); folders
// and missing files are not read-only.
bool isReadOnlyFile (const juce::File& file)
{
    return file.existsAsFile() && platform::isReadOnlyFile (file);
}

juce::XmlElement* findChild (juce::XmlElement& root, const char* tag)
{
    // Only direct children are searched and the first match wins, so a second element of the same
    // tag is neither installed nor removed in that run.
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// Hexadecimal pairs, blanks between them allowed. Anything else, or an odd
// number of digits, is damage.
bool decodeHexData (const juce::String& text, juce::MemoryBlock& bytes)
{
    bytes.reset();
    size_t digits = 0;
    for (auto c : text)
    {
        // The characters are checked here because loadFromHexString skips whatever is not a digit,
        // so damage would only shorten the result. "0A 1f" counts 4 digits and must give 2 bytes.
        if (juce::CharacterFunctions::getHexDigitValue (c) >= 0)
            ++digits;
        else if (!juce::CharacterFunctions::isWhitespace (c))
            return false;
    }
    if (digits % 2 != 0)
        return false;
    if (digits > 0)
        bytes.loadFromHexString (text);
    // A text without digits succeeds with no bytes; callers decide whether an empty payload is
    // acceptable.
    return bytes.getSize() == digits / 2;
}

// Replaces target's content through a temporary file and a rename, so that
// target is either its old self or complete.
bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return platform::replaceFileContent (target, bytes.getData(), bytes.getSize()) == platform::ReplaceResult::written;
}

// The MD5 digest of the file's whole content in lower-case hexadecimal, or an
// empty text when it cannot be read.
juce::String md5OfFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    // The deleter frees the context on every return below.
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_md5(), nullptr) != 1)
        return {};
    std::vector<char> buffer (1 << 16);
    for (;;)
    {
        const int read = in.read (buffer.data(), (int)buffer.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        if (EVP_DigestUpdate (context.get(), buffer.data(), (size_t)read) != 1)
            return {};
    }
    // A read of 0 bytes ends the loop but does not prove that the whole file was seen, so the
    // position must also have reached the file's length. A digest of part of a file would look
    // like a mismatch.
    if (in.getStatus().failed() || in.getPosition() != in.getTotalLength())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex (context.get(), digest, &length) != 1)
        return {};
    // Group size 0 puts no blanks between the bytes, so the 16 bytes of an MD5 digest become 32
    // characters that compare directly with the expected text.
    return juce::String::toHexString (digest, (int)length, 0);
}

// Message and name are joined as they are, so the blanks at the end of each message are what
// separates the two.
void logFault (const char* message, const juce::String& name)
{
    writeLogAlways (gsLogText, "%s%s", message, name.toRawUTF8());
}
} // namespace

//==============================================================================
bool readPackageDocumentText (juce::InputStream& in, juce::String& text, juce::int64 maxBytes, bool* tooLarge)
{
    // Cleared first, so that every failure leaves the caller with an empty text.
    text.clear();
    if (tooLarge != nullptr)
        *tooLarge = false;
    // inflateInit2 reads the allocator and input fields, so they must be zero beforehand. The 15
    // window bits accept a zlib header with a window of up to 32 KB; a gzip header is an error.
    z_stream stream{};
    if (inflateInit2 (&stream, 15) != Z_OK)
        return false;

    std::vector<unsigned char> input (1 << 15);
    juce::MemoryOutputStream output;
    std::vector<unsigned char> chunk (1 << 16);
    int result = Z_OK;
    while (result != Z_STREAM_END)
    {
        // Input is refilled only once it is used up. One input buffer can inflate to many output
        // chunks, and reading earlier would overwrite bytes not yet consumed.
        if (stream.avail_in == 0)
        {
            const int read = in.read (input.data(), (int)input.size());
            if (read <= 0)
                break; // the stream ends before its end mark
            stream.next_in = input.data();
            stream.avail_in = (uInt)read;
        }
        stream.next_out = chunk.data();
        stream.avail_out = (uInt)chunk.size();
        result = inflate (&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible this time, so the loop goes on with
        // more input or a fresh chunk. Other codes, such as damaged data or a needed dictionary,
        // end it.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            break;
        const size_t produced = chunk.size() - stream.avail_out;
        // Tested before the write, so the output never grows past maxBytes; the excess exists only
        // in the 64 KB chunk. A document of exactly maxBytes passes.
        if ((juce::int64) (output.getDataSize() + produced) > maxBytes)
        {
            // Refused even when this was the stream's last piece.
            if (tooLarge != nullptr)
                *tooLarge = true;
            inflateEnd (&stream);
            return false;
        }
        output.write (chunk.data(), produced);
    }
    inflateEnd (&stream);
    // Without the end mark the stream is cut short or damaged, and what was inflated so far is
    // dropped.
    if (result != Z_STREAM_END)
        return false;
    text = textFromFileBytes (output.getData(), output.getDataSize());
    return true;
}

bool isWellFormedPackageDocument (const juce::String& text)
{
    return isSafeXmlDocument (text, kMaxPackageDocumentDepth);
}

std::unique_ptr<juce::XmlElement> readPackageDocument (juce::InputStream& in)
{
    juce::String text;
    // The text is checked before parseXML sees it, so the depth limit holds before the parser
    // starts. Unreadable and refused documents both give null.
    if (!readPackageDocumentText (in, text) || !isWellFormedPackageDocument (text))
        return nullptr;
    return juce::parseXML (text);
}

juce::String formatPackageStampDate (const juce::Time& time)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // getMonth counts from 0, so month 2 gives "Mar". The names are fixed English ones,
    // independent of the system's language, and the year is padded to four digits, 987 becoming
    // "0987".
    return juce::String (time.getDayOfMonth()) + " " + months[juce::jlimit (0, 11, time.getMonth())] + " " +
           juce::String (time.getYear()).paddedLeft ('0', 4);
}

// verified is assigned only by the digest step; on every other path it keeps the caller's value,
// so the caller must set it beforehand. With imagesOnly the data file and its digest are left
// alone.
bool unpackCabinetPackage (const juce::String& packagePath, bool imagesOnly, bool& verified,
                           const juce::String& expectedMd5)
{
    const juce::String name = logNameOf (packagePath);
    if (packagePath.isEmpty() || !juce::File::isAbsolutePath (packagePath))
    {
        logFault ("Err 230 ", name);
        return false;
    }
    const juce::File package (packagePath);
    const juce::String baseName = package.getFileNameWithoutExtension();
    if (!isSafeBaseName (baseName))
    {
        writeLogAlways (gsLogText, "Err 230 %s: the name would lead out of its folder", name.toRawUTF8());
        return false;
    }
    if (!package.existsAsFile())
    {
        logFault ("Err 230 ", name);
        return false;
    }

    std::unique_ptr<juce::XmlElement> document;
    {
        // The inner scope closes the package before it is deleted or replaced further down, which
        // some platforms refuse while the file is open.
        juce::FileInputStream in (package);
        if (!in.openedOk())
        {
            logFault ("Err 231 ", name);
            return false;
        }
        document = readPackageDocument (in);
    }
    if (document == nullptr)
    {
        logFault ("Err 233 ", name);
        package.deleteFile();
        return false;
    }

    const juce::File folder = package.getParentDirectory();
    auto sibling = [&] (const juce::String& suffix) { return folder.getChildFile (baseName + suffix); };
    auto damaged = [&]
    {
        logFault ("Err 233 ", name);
        package.deleteFile();
        return false;
    };

    // What the package asks for, decided and decoded before anything is written.
    bool changed = false;
    const juce::File dataFile = sibling (kDataFileExtension);
    // With imagesOnly the data element is not looked up, so it stays in the document and is
    // carried over into the rewritten package.
    juce::XmlElement* dataElement = imagesOnly ? nullptr : findChild (*document, "Obl");
    juce::MemoryBlock dataBytes;
    if (dataElement != nullptr)
    {
        // With "ext" set the "Data" attribute is not read: the element refers to a data file that
        // must already be in the folder.
        const bool external = dataElement->getBoolAttribute ("ext");
        if (external && !dataFile.existsAsFile())
        {
            package.deleteFile();
            logFault ("Err 234 ", name);
            return false;
        }
        if (external)
        {
            // Removing the element also deletes it, so the pointer is cleared to keep the write
            // step below from using it.
            document->removeChildElement (dataElement, true);
            dataElement = nullptr;
            changed = true;
        }
        else if (!decodeHexData (dataElement->getStringAttribute ("Data"), dataBytes) || dataBytes.isEmpty())
            return damaged();
    }

    // Both arrays run parallel to kPictureKinds. The document owns the elements, and each pointer
    // stays valid until its own element is removed in the picture loop.
    std::array<juce::XmlElement*, kPictureKinds.size()> pictureElements{};
    std::array<juce::MemoryBlock, kPictureKinds.size()> pictureBytes;
    for (size_t i = 0; i < kPictureKinds.size(); ++i)
    {
        pictureElements[i] = findChild (*document, kPictureKinds[i].tag);
        if (pictureElements[i] != nullptr &&
            !decodeHexData (pictureElements[i]->getStringAttribute ("Data"), pictureBytes[i]))
            return damaged();
    }

    // A file that could not be written makes the result false, even when the
    // package needed no other change: nothing reports it as installed.
    bool writeFailed = false;
    auto write = [&] (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        // The folder comparison repeats for each target what the base name check established for
        // the package. A failure here is remembered in writeFailed, but the remaining files are
        // still attempted.
        if (target.getParentDirectory() == folder && !target.isDirectory() && replaceFileContent (target, bytes))
            return true;
        writeLogAlways (gsLogText, "Cabinet package %s: %s could not be written", name.toRawUTF8(),
                        logNameOf (target.getFullPathName()).toRawUTF8());
        writeFailed = true;
        return false;
    };

    if (dataElement != nullptr)
    {
        // A read-only data file is logged and keeps its content. Its element stays in the
        // document, and writeFailed is not set.
        if (isReadOnlyFile (dataFile))
            logFault ("Err 235 ", name);
        else if (write (dataFile, dataBytes))
        {
            document->removeChildElement (dataElement, true);
            changed = true;
        }
    }

    // An empty expected digest and "0" both switch the check off.
    const bool checkDigest = expectedMd5.isNotEmpty() && expectedMd5 != "0";
    if (!imagesOnly && checkDigest && dataFile.existsAsFile())
    {
        if (findChild (*document, "Oblmd5") != nullptr)
            verified = true;
        else
        {
            // The digest is taken from the file on disk, not from dataBytes, so it also covers a
            // data file that was there before this call.
            const juce::String digest = md5OfFile (dataFile);
            if (digest.isNotEmpty() && digest.equalsIgnoreCase (expectedMd5))
            {
                // The stamp is saved with the rewritten package, so a later run finds it and sets
                // verified without hashing the file again.
                document->createNewChildElement ("Oblmd5")->setAttribute (
                    "time", formatPackageStampDate (juce::Time::getCurrentTime()));
                verified = true;
                changed = true;
            }
            else
            {
                // A mismatch is reported through verified and the log only; the pictures are still
                // unpacked and the return value does not change.
                verified = false;
                writeLogAlways (gsLogText, "Err for %s: %s[obl] != %s[xml] (verify listes.php^)", name.toRawUTF8(),
                                digest.isEmpty() ? "unreadable" : digest.toRawUTF8(), expectedMd5.toRawUTF8());
            }
        }
    }

    for (size_t i = 0; i < kPictureKinds.size(); ++i)
    {
        if (pictureElements[i] == nullptr)
            continue;
        const juce::File target = sibling (kPictureKinds[i].suffix);
        if (isReadOnlyFile (target))
            logFault (kPictureKinds[i].readOnlyMessage, name);
        // An empty picture element carries nothing to install and replaces nothing.
        else if (pictureBytes[i].isEmpty() || write (target, pictureBytes[i]))
        {
            document->removeChildElement (pictureElements[i], true);
            changed = true;
        }
    }

    // With nothing taken out or stamped, the package is not rewritten, so a repeated run on an
    // already unpacked package leaves the file as it is.
    if (!changed)
        return !writeFailed;

    juce::MemoryOutputStream compressed;
    {
        const juce::String text = document->toString();
        // The compressor writes its last bytes when it is destroyed, so this block must end before
        // the compressed data is used. Its default format is zlib, which readPackageDocumentText
        // expects.
        juce::GZIPCompressorOutputStream zlib (compressed);
        if (!zlib.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
    }

    // With imagesOnly the result goes to the package extension whatever the source was called:
    // "Amp.tmp" becomes "Amp.pmcab".
    const juce::File target = imagesOnly ? sibling (kPackageExtension) : package;
    // The source is tested as well as the target, because it is either overwritten or deleted
    // below. Files already extracted stay in place, and the package still holds their payloads.
    if (isReadOnlyFile (package) || !package.hasWriteAccess() || isReadOnlyFile (target))
    {
        logFault ("Err 240  ", name);
        return false;
    }
    if (!write (target, compressed.getMemoryBlock()))
        return false;
    // The source is deleted only after the new package is complete, and not at all when both are
    // the same file. An earlier failed file still makes the result false.
    return (target == package || package.deleteFile()) && !writeFailed;
}
