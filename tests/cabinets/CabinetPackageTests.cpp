// Cabinet packages: unpacking a delivered package into its data file and
// pictures, the digest check and its stamp, read-only files, damaged and
// truncated packages, external data files, cabinet-information files, names
// that would lead out of the folder, and writes that fail.
#include "support/CabinetFixtures.h"
#include "support/TestHelpers.h"

#include "../../tools/generators/CabinetPackageWriter.h"
#include "cabinets/CabinetPackage.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_graphics/juce_graphics.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace
{
using Bytes = std::vector<uint8_t>;

// Ties a picture's element in the package to the file it is unpacked to. The suffix follows the
// package's base name directly, with no extension: "Image_t" in Foo.pmcab becomes FooT.
struct PictureFile
{
    const char* tag;
    const char* suffix;
};
// The position in this table is also the index for pictureBytes(), so the order here must match
// the order of the pictures there.
constexpr std::array<PictureFile, 4> kPictures{{{"Image", "F"}, {"Image_t", "T"}, {"Image_b", "B"}, {"Image_c", "C"}}};

// Built on first use and then shared, so the bytes put into a package, the expected file contents
// and the expected digest come from one source.
const Bytes& dataFileBytes()
{
    static const Bytes bytes =
        ImpulseBankWriter::makeDataFile (CabinetFixtures::makeHeader ("Foo"),
                                         CabinetFixtures::makeIdentifiableBank (ImpulseBankWriter::CheckForm::running));
    return bytes;
}

Bytes pngOf (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 5, 4, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    // The bytes are copied into the result here, because the stream that owns them is destroyed on
    // return.
    return {bytes, bytes + out.getDataSize()};
}

// A different picture for every kind, so that a swap shows.
const Bytes& pictureBytes (size_t kind)
{
    // The kind is not range-checked, so it must be below 4.
    static const std::array<Bytes, 4> pictures{pngOf (juce::Colours::red), pngOf (juce::Colours::green),
                                               pngOf (juce::Colours::blue), pngOf (juce::Colours::yellow)};
    return pictures[kind];
}

juce::String md5Of (const Bytes& bytes)
{
    return juce::MD5 (bytes.data(), bytes.size()).toHexString();
}

// A package as delivered: a description, the data file and the pictures.
std::unique_ptr<juce::XmlElement> makeDocument (bool withData = true, bool withPictures = true)
{
    // The two switches leave out the data file or the pictures. With both off only the description
    // is left, which gives a package with nothing to extract.
    auto root = CabinetPackageWriter::makeRoot();
    root->setAttribute ("Date", "2014-05-24");
    root->setAttribute ("Version", 2);
    root->createNewChildElement ("CabDsc")->addTextElement ("A closed-back cabinet");
    if (withData)
        CabinetPackageWriter::addDataFile (*root, dataFileBytes());
    if (withPictures)
        for (size_t i = 0; i < kPictures.size(); ++i)
            CabinetPackageWriter::addPicture (*root, kPictures[i].tag, pictureBytes (i));
    return root;
}

// The full package as delivered, compressed once: the data file makes it slow to build.
const juce::MemoryBlock& deliveredPackage()
{
    static const juce::MemoryBlock bytes = CabinetPackageWriter::compressDocument (*makeDocument());
    return bytes;
}

// Returns false if the file cannot be written, so callers assert on it before they test the
// unpacking itself.
bool writeDelivered (const juce::File& target)
{
    return target.replaceWithData (deliveredPackage().getData(), deliveredPackage().getSize());
}

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return {data, data + block.getSize()};
}

// A file that is missing or cannot be loaded gives an empty result, so comparing it with non-empty
// expected bytes fails the test.
Bytes readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return bytesOf (block);
}

// Every entry of the folder, hidden ones included, sorted.
juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    // The sort is case-sensitive and goes by character code, so '.' comes before the letters:
    // "Foo.obl" and "Foo.pmcab" precede "FooB". Expected lists must be written in that order.
    names.sort (false);
    return names;
}

// Gives the tags in document order. A package that cannot be read gives an empty list rather than
// a failure of its own.
juce::StringArray childTagsOf (const juce::File& package)
{
    juce::StringArray tags;
    if (auto document = CabinetPackageWriter::readDocument (package))
        for (auto* child : document->getChildIterator())
            tags.add (child->getTagName());
    return tags;
}

// Looks at the owner's write bit itself, so the answer does not depend on whether the user running
// the tests could write to the file anyway.
bool isReadOnly (const juce::File& file)
{
    const auto permissions = std::filesystem::status (file.getFullPathName().toStdString()).permissions();
    return (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// Shorthand for tests that care only about the return value. The verified flag is dropped here, so
// tests that check it call unpackCabinetPackage() directly.
bool unpack (const juce::File& package, bool imagesOnly = false, const juce::String& expectedMd5 = {})
{
    bool verified = false;
    return unpackCabinetPackage (package.getFullPathName(), imagesOnly, verified, expectedMd5);
}

// Compresses the text exactly as given, without passing it through an XML element, so that
// malformed documents can be packed too.
juce::MemoryBlock compressText (const std::string& text)
{
    return CabinetPackageWriter::compress (text.data(), text.size());
}

// The local date of now as the C library writes it ("27 Dec 2026").
juce::String localDateNow()
{
    const std::time_t now = std::time (nullptr);
    std::tm local{};
    localtime_r (&now, &local);
    char text[32];
    std::strftime (text, sizeof (text), "%d %b %Y", &local);
    const juce::String date (text);
    // strftime pads the day to two digits, while the stamp has none: "05 Jan 2014" becomes "5 Jan
    // 2014".
    return date.startsWithChar ('0') ? date.substring (1) : date;
}

// Switches the time zone of the whole process for the lifetime of the object and puts the former
// one back afterwards, so later tests see the zone they started with.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const char* zone)
    {
        // The value is copied because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (const char* old = std::getenv ("TZ"))
            mSaved = old;
        // Kept apart from the text so that a variable that was unset is removed again, not left
        // behind as an empty one.
        mHadZone = std::getenv ("TZ") != nullptr;
        setenv ("TZ", zone, 1);
        // Makes the C library take up the new zone at once; localtime_r is not required to look at
        // TZ by itself.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (mHadZone)
            setenv ("TZ", mSaved.c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
    }

private:
    std::string mSaved;
    bool mHadZone = false;
};

// Writes beyond the limit fail (with EFBIG, not the signal) while it exists.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &mSaved);
        // By default this signal ends the process. Ignoring it turns a write past the limit into
        // an ordinary error that the code under test can handle.
        mSavedHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        // The limit goes back before the signal handler does, so there is no moment at which a
        // large write could end the process.
        setrlimit (RLIMIT_FSIZE, &mSaved);
        std::signal (SIGXFSZ, mSavedHandler);
    }

private:
    rlimit mSaved{};
    void (*mSavedHandler) (int) = nullptr;
};

// Gives every test its own temporary folder, which lets a test compare the full folder listing and
// so notice stray files.
class CabinetPackage : public ::testing::Test
{
protected:
    CabinetFixtures::TempFolder mFolder;

    juce::File file (const juce::String& name) const { return mFolder.get().getChildFile (name); }
    juce::File package() const { return file ("Foo.pmcab"); }
    juce::File writeDocument (const juce::XmlElement& root, const juce::String& name = "Foo.pmcab") const
    {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a file.
        EXPECT_TRUE (CabinetPackageWriter::writePackage (file (name), root));
        return file (name);
    }
};

//==============================================================================
TEST_F (CabinetPackage, AFreshPackageInstallsItsDataFileAndPicturesAndKeepsOnlyItsDescription)
{
    ASSERT_TRUE (writeDelivered (package()));

    ASSERT_TRUE (unpack (package()));

    EXPECT_EQ (readBytes (file ("Foo.obl")), dataFileBytes());
    for (size_t i = 0; i < kPictures.size(); ++i)
        EXPECT_EQ (readBytes (file (juce::String ("Foo") + kPictures[i].suffix)), pictureBytes (i)) << kPictures[i].tag;
    // Listing the whole folder, not just the wanted files, also catches temporary files left by
    // the unpacking.
    EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray ({"Foo.obl", "Foo.pmcab", "FooB", "FooC", "FooF", "FooT"}));

    auto document = CabinetPackageWriter::readDocument (package());
    ASSERT_NE (document, nullptr);
    // The data and picture elements are taken out of the package once their files exist, while the
    // description and the root's attributes stay.
    EXPECT_EQ (childTagsOf (package()), juce::StringArray ({"CabDsc"}));
    EXPECT_EQ (document->getStringAttribute ("Date"), "2014-05-24");
    EXPECT_EQ (document->getChildByName ("CabDsc")->getAllSubText(), "A closed-back cabinet");
}

TEST_F (CabinetPackage, APackageWithNothingToExtractStaysAsItWas)
{
    writeDocument (*makeDocument (false, false));
    const Bytes before = readBytes (package());

    // A digest is passed although the package holds no data file. Comparing the bytes afterwards
    // shows that neither a stamp nor a plain rewrite took place.
    EXPECT_TRUE (unpack (package(), false, md5Of (dataFileBytes())));

    EXPECT_EQ (readBytes (package()), before);
    EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray ({"Foo.pmcab"}));
}

TEST_F (CabinetPackage, UnpackingAnUnpackedPackageAgainChangesNoFile)
{
    ASSERT_TRUE (writeDelivered (package()));
    const auto digest = md5Of (dataFileBytes());
    ASSERT_TRUE (unpack (package(), false, digest));

    // Old times, which any rewrite would replace.
    const juce::Time old (2001, 0, 1, 12, 0);
    std::map<juce::String, Bytes> contents;
    for (const auto& entry : mFolder.get().findChildFiles (juce::File::findFiles, false, "*"))
    {
        ASSERT_TRUE (entry.setLastModificationTime (old));
        contents[entry.getFileName()] = readBytes (entry);
    }

    // The flag starts at false, so the second run has to set it itself, although the first run has
    // already taken the data out of the package.
    bool verified = false;
    EXPECT_TRUE (unpackCabinetPackage (package().getFullPathName(), false, verified, digest));
    EXPECT_TRUE (verified);

    // Together with the loop below this covers both directions: no file was added, and none was
    // lost, changed or rewritten with the same contents.
    EXPECT_EQ ((size_t)entriesOf (mFolder.get()).size(), contents.size());
    for (const auto& [name, bytes] : contents)
    {
        EXPECT_EQ (readBytes (file (name)), bytes) << name;
        EXPECT_EQ (file (name).getLastModificationTime(), old) << name;
    }
}

TEST_F (CabinetPackage, TheDigestCheckSetsTheVerifiedFlagAndStampsAMatch)
{
    const juce::String digest = md5Of (dataFileBytes());
    const juce::String other = md5Of (pictureBytes (0));
    struct Case
    {
        const char* label;
        juce::String expected;
        bool verifiedBefore;
        bool verifiedAfter;
        bool stamped;
        bool mismatchLogged;
    };
    // The first two rows start the flag at different values and expect it untouched. The last
    // three start it at the opposite of what they expect, so a check that never sets it fails. The
    // upper-case row shows that the comparison ignores case.
    const Case cases[] = {
        {"no digest given", "", true, true, false, false},
        {"digest 0 means no check", "0", false, false, false, false},
        {"matching digest", digest, false, true, true, false},
        {"matching digest in upper case", digest.toUpperCase(), false, true, true, false},
        {"different digest", other, true, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case needs its own folder, since unpacking rewrites the package and would leave the
        // next case nothing to extract.
        CabinetFixtures::TempFolder folder;
        const auto target = folder.get().getChildFile ("Foo.pmcab");
        ASSERT_TRUE (writeDelivered (target));
        const testhelpers::LogMark mark;

        bool verified = c.verifiedBefore;
        EXPECT_TRUE (unpackCabinetPackage (target.getFullPathName(), false, verified, c.expected));

        EXPECT_EQ (verified, c.verifiedAfter);
        EXPECT_EQ (childTagsOf (target).contains ("Oblmd5"), c.stamped);
        // The message names the digest computed from the data first and the expected one second,
        // the latter in the caller's own spelling.
        const juce::String mismatch =
            "Err for Foo.pmcab: " + digest + "[obl] != " + c.expected + "[xml] (verify listes.php^)";
        EXPECT_EQ (mark.lines().contains (mismatch), c.mismatchLogged) << mark.since();
        // The data file is installed whatever the digest says.
        EXPECT_EQ (readBytes (folder.get().getChildFile ("Foo.obl")), dataFileBytes());
    }
}

TEST_F (CabinetPackage, TheStampCarriesTheLocalDate)
{
    // Twenty-six hours apart: the two zones never share a date.
    for (const char* zone : {"XST-14", "YST+12"})
    {
        SCOPED_TRACE (zone);
        // POSIX zone strings count hours west of Greenwich, so "XST-14" is 14 hours ahead of UTC
        // and "YST+12" is 12 hours behind. A stamp in UTC or in a fixed zone would fail for at
        // least one of them.
        const ScopedTimeZone timeZone (zone);
        CabinetFixtures::TempFolder folder;
        const auto target = folder.get().getChildFile ("Foo.pmcab");
        ASSERT_TRUE (CabinetPackageWriter::writePackage (target, *makeDocument (true, false)));

        // The date is read before and after the unpacking because midnight may pass in between; a
        // stamp with either date is accepted.
        const juce::String before = localDateNow();
        ASSERT_TRUE (unpack (target, false, md5Of (dataFileBytes())));
        const juce::String after = localDateNow();

        auto document = CabinetPackageWriter::readDocument (target);
        ASSERT_NE (document, nullptr);
        auto* stamp = document->getChildByName ("Oblmd5");
        ASSERT_NE (stamp, nullptr);
        const auto date = stamp->getStringAttribute ("time");
        EXPECT_TRUE (date == before || date == after) << date << " / " << before;
    }
}

TEST_F (CabinetPackage, TheStampDateIsDayMonthAndFourDigitYear)
{
    // Month numbers start at 0, so 11 is December and 4 is May. The rows also cover a one-digit
    // day, the last minute of a day and the 31st.
    const std::pair<juce::Time, const char*> cases[] = {
        {juce::Time (2026, 11, 27, 23, 59), "27 Dec 2026"},
        {juce::Time (2014, 0, 5, 0, 0), "5 Jan 2014"},
        {juce::Time (2019, 4, 31, 12, 0), "31 May 2019"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ (formatPackageStampDate (time), text);
}

//==============================================================================
TEST_F (CabinetPackage, AReadOnlyTargetIsKeptWithItsElement)
{
    // Pairs a read-only file with the element that would have replaced it and with the message
    // expected in the log.
    struct Case
    {
        const char* fileSuffix;
        const char* tag;
        const char* message;
    };
    // The messages are compared as written, spacing included: the one for "Image" has two spaces
    // after its number.
    const Case cases[] = {
        {".obl", "Obl", "Err 235 Foo.pmcab"},  {"F", "Image", "Err 236  Foo.pmcab"},
        {"T", "Image_t", "Err 237 Foo.pmcab"}, {"B", "Image_b", "Err 238 Foo.pmcab"},
        {"C", "Image_c", "Err 239 Foo.pmcab"},
    };
    const Bytes oldBytes{1, 2, 3, 4, 5};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        CabinetFixtures::TempFolder folder;
        const auto target = folder.get().getChildFile ("Foo.pmcab");
        ASSERT_TRUE (writeDelivered (target));
        const auto kept = folder.write (juce::String ("Foo") + c.fileSuffix, oldBytes);
        ASSERT_TRUE (kept.setReadOnly (true));
        const testhelpers::LogMark mark;

        // A read-only target is not a failure: it is logged and skipped, and the call still
        // returns true.
        EXPECT_TRUE (unpack (target));

        EXPECT_TRUE (mark.lines().contains (c.message)) << mark.since();
        EXPECT_EQ (readBytes (kept), oldBytes);
        EXPECT_TRUE (isReadOnly (kept));
        const auto tags = childTagsOf (target);
        EXPECT_TRUE (tags.contains (c.tag)) << tags.joinIntoString (" ");
        // Everything else was extracted.
        EXPECT_EQ (tags.size(), 2) << tags.joinIntoString (" ");
    }
}

TEST_F (CabinetPackage, AReadOnlyPackageThatMustBeRewrittenIsLeftAsItWas)
{
    ASSERT_TRUE (writeDelivered (package()));
    const Bytes before = readBytes (package());
    ASSERT_TRUE (package().setReadOnly (true));
    const testhelpers::LogMark mark;

    // This package holds elements to remove, so it has to be rewritten. Unlike a read-only target
    // file, a read-only package makes the call fail.
    EXPECT_FALSE (unpack (package()));

    EXPECT_TRUE (mark.lines().contains ("Err 240  Foo.pmcab")) << mark.since();
    EXPECT_EQ (readBytes (package()), before);
    EXPECT_TRUE (isReadOnly (package()));
}

//==============================================================================
TEST_F (CabinetPackage, ADamagedPackageIsDeletedWithoutInstallingAnything)
{
    const auto& whole = deliveredPackage();
    const auto* wholeBytes = static_cast<const uint8_t*> (whole.getData());
    auto cut = [&] (size_t size) { return Bytes (wholeBytes, wholeBytes + size); };
    auto flipped = bytesOf (whole);
    // XOR with a non-zero value is certain to change the byte, whatever it was.
    flipped[flipped.size() / 2] ^= 0x5a;

    // Apart from the given element the document holds only a description, so the bad data text is
    // the one reason for refusal. No pictures are included that could fail first.
    auto documentWith = [] (const juce::String& dataText, const char* tag = "Obl")
    {
        auto root = makeDocument (false, false);
        root->createNewChildElement (tag)->setAttribute ("Data", dataText);
        return bytesOf (CabinetPackageWriter::compressDocument (*root));
    };
    // Builds elements nested to the given depth. The row with 200000 levels has to be refused by a
    // depth check, since a parser that recurses that far could run out of stack.
    auto nested = [] (int levels)
    {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return bytesOf (compressText (text));
    };
    // The padding alone is as long as the limit, and the two tags add 19 characters, so the text
    // is just too long. Repeated spaces compress well, so the file stays small and only the
    // unpacked size gives it away.
    std::string oversized = "<Cabinet>";
    oversized.append ((size_t)kMaxPackageDocumentBytes, ' ');
    oversized += "</Cabinet>";
    const juce::String plainXml = makeDocument()->toString();

    struct Case
    {
        const char* label;
        Bytes bytes;
    };
    const Case cases[] = {
        {"plain uncompressed XML", Bytes (plainXml.toRawUTF8(), plainXml.toRawUTF8() + plainXml.getNumBytesAsUTF8())},
        {"empty file", {}},
        {"compressed text that is not XML", bytesOf (compressText ("not a document"))},
        {"stream cut in half", cut (whole.getSize() / 2)},
        {"stream without its check value", cut (whole.getSize() - 4)},
        {"stream with a damaged byte", flipped},
        {"document with a document type", bytesOf (compressText ("<!DOCTYPE c [<!ENTITY e \"x\">]><c a=\"&e;\"/>"))},
        {"document one level deeper than allowed", nested (kMaxPackageDocumentDepth + 1)},
        {"document deep enough to exhaust a stack", nested (200000)},
        {"document beyond the size limit", bytesOf (compressText (oversized))},
        {"data file that is not hexadecimal", documentWith ("0A0BZZ")},
        {"data file with an odd digit", documentWith ("0A0B0")},
        {"data file without data", documentWith ("")},
        {"picture that is not hexadecimal", documentWith ("89504E47-0D0A", "Image_t")},
    };
    const Bytes oldData{9, 8, 7};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CabinetFixtures::TempFolder folder;
        const auto target = folder.write ("Foo.pmcab", c.bytes);
        // The empty row needs a file that exists. Without one the test would reach the
        // missing-package case, which reports a different error and deletes nothing.
        ASSERT_TRUE (target.existsAsFile() || target.create().wasOk());
        const auto data = folder.write ("Foo.obl", oldData);
        const testhelpers::LogMark mark;

        EXPECT_FALSE (unpack (target));

        EXPECT_TRUE (mark.lines().contains ("Err 233 Foo.pmcab")) << mark.since();
        // The damaged package is gone, no picture was written and the earlier data file is
        // untouched. The document is therefore checked as a whole before anything is installed,
        // even when only a picture is bad.
        EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ({"Foo.obl"}));
        EXPECT_EQ (readBytes (data), oldData);
    }
}

TEST_F (CabinetPackage, AWellFormedDocumentOfTheLimitDepthIsRead)
{
    // The root is level 1 and the loop starts at 1, so the innermost <a> lies exactly at the
    // limit. The comment, the CDATA text with its '<' and the processing instruction must not
    // count as levels, nor must the self-closing <b/> inside that innermost element.
    std::string nested = "<?xml version=\"1.0\"?><!-- c --><r a='1 &amp; 2' b=\"&#x41;\">";
    for (int i = 1; i < kMaxPackageDocumentDepth; ++i)
        nested += "<a><![CDATA[<not an element>]]>text &lt;<?pi x?>";
    for (int i = 1; i < kMaxPackageDocumentDepth; ++i)
        nested += "<b/></a>";
    nested += "</r>";
    const auto compressed = compressText (nested);
    // With false the stream reads the block in place, so the compressed block must outlive it.
    juce::MemoryInputStream in (compressed, false);

    auto document = readPackageDocument (in);

    ASSERT_NE (document, nullptr);
    // The entities have been resolved: "&amp;" gives "&", and "&#x41;" gives "A", whose code is 41
    // in hexadecimal.
    EXPECT_EQ (document->getStringAttribute ("a"), "1 & 2");
    EXPECT_EQ (document->getStringAttribute ("b"), "A");
}

TEST_F (CabinetPackage, ThePackageTextIsReadOnlyFromAWholeStream)
{
    const juce::String text = makeDocument (false)->toString();
    const auto whole = CabinetPackageWriter::compress (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The second size lacks just the last byte, so the text may be complete by then, and the
    // stream still has to be refused because its end is missing.
    const std::pair<size_t, bool> cases[] = {{whole.getSize(), true}, {whole.getSize() - 1, false}, {2, false}};
    for (const auto& [size, readable] : cases)
    {
        SCOPED_TRACE (size);
        juce::MemoryInputStream in (whole.getData(), size, false);
        // Filled beforehand to show that a failed read empties the text instead of leaving old or
        // partial contents.
        juce::String read = "left over";
        EXPECT_EQ (readPackageDocumentText (in, read), readable);
        EXPECT_EQ (read, readable ? text : juce::String());
    }
}

//==============================================================================
TEST_F (CabinetPackage, AnExternalDataFileThatIsMissingDeletesThePackage)
{
    auto root = makeDocument (false);
    // The last argument marks the data as external: the package carries the element without bytes,
    // and the data file is expected next to it.
    CabinetPackageWriter::addDataFile (*root, {}, true);
    writeDocument (*root);
    const testhelpers::LogMark mark;

    EXPECT_FALSE (unpack (package()));

    EXPECT_TRUE (mark.lines().contains ("Err 234 Foo.pmcab")) << mark.since();
    // The document also holds pictures, yet none was written. The external data file is looked for
    // before any picture is installed.
    EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray());
}

TEST_F (CabinetPackage, AnExternalDataFileThatIsPresentIsKeptAndItsElementRemoved)
{
    auto root = makeDocument (false);
    CabinetPackageWriter::addDataFile (*root, {}, true);
    writeDocument (*root);
    const auto data = mFolder.write ("Foo.obl", dataFileBytes());
    bool verified = false;

    // Here the digest can only be taken from the file on disk, since the package carries no data
    // bytes.
    EXPECT_TRUE (unpackCabinetPackage (package().getFullPathName(), false, verified, md5Of (dataFileBytes())));

    EXPECT_TRUE (verified);
    EXPECT_EQ (readBytes (data), dataFileBytes());
    // The element is removed although nothing was extracted from it, and the stamp is added after
    // the description.
    EXPECT_EQ (childTagsOf (package()), juce::StringArray ({"CabDsc", "Oblmd5"}));
    EXPECT_EQ (readBytes (file ("FooF")), pictureBytes (0));
}

//==============================================================================
TEST_F (CabinetPackage, ACabinetInformationFileWithPicturesBecomesThePackage)
{
    ASSERT_TRUE (writeDelivered (file ("Foo.infocab")));
    const testhelpers::LogMark mark;
    // The flag starts at true and the digest "0123" does not match, yet the flag stays true. With
    // images only, no digest is checked.
    bool verified = true;

    EXPECT_TRUE (unpackCabinetPackage (file ("Foo.infocab").getFullPathName(), true, verified, "0123"));

    EXPECT_TRUE (verified);
    EXPECT_FALSE (mark.since().contains ("Err"));
    // Foo.infocab itself is gone: the rewritten document is stored under the package name instead
    // of beside the old file.
    EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray ({"Foo.pmcab", "FooB", "FooC", "FooF", "FooT"}));
    // The data is not this mode's business: it stays in the package.
    EXPECT_EQ (childTagsOf (package()), juce::StringArray ({"CabDsc", "Obl"}));
    for (size_t i = 0; i < kPictures.size(); ++i)
        EXPECT_EQ (readBytes (file (juce::String ("Foo") + kPictures[i].suffix)), pictureBytes (i)) << kPictures[i].tag;
}

TEST_F (CabinetPackage, ACabinetInformationFileWithoutPicturesStaysAsItWas)
{
    const auto info = writeDocument (*makeDocument (false, false), "Foo.infocab");
    const Bytes before = readBytes (info);

    // Without pictures there is nothing to take out, so the file is neither rewritten nor renamed,
    // although it still counts as a success.
    EXPECT_TRUE (unpack (info, true));

    EXPECT_EQ (readBytes (info), before);
    EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray ({"Foo.infocab"}));
}

//==============================================================================
TEST_F (CabinetPackage, AMissingPackageOrAFolderIsReported)
{
    // The folder carries a package's extension, so the name alone must not be enough to accept it.
    mFolder.get().getChildFile ("Folder.pmcab").createDirectory();
    for (const auto& path :
         {juce::String(), file ("Missing.pmcab").getFullPathName(), file ("Folder.pmcab").getFullPathName()})
    {
        SCOPED_TRACE (path);
        const testhelpers::LogMark mark;
        // Starts at true to show that a path refused at the outset does not touch the caller's
        // flag.
        bool verified = true;
        EXPECT_FALSE (unpackCabinetPackage (path, false, verified, "0"));
        EXPECT_TRUE (mark.since().startsWith ("Err 230 ")) << mark.since();
        EXPECT_TRUE (verified);
    }
}

TEST_F (CabinetPackage, ANameThatWouldLeadOutOfItsFolderIsRefused)
{
    // The extra level gives a name that leads upwards a place to land inside the test's own
    // folder, where the listing below would show it.
    const auto inner = mFolder.get().getChildFile ("inner");
    ASSERT_TRUE (inner.createDirectory());
    // The document includes pictures, so unpacking it would create files. That makes an unchanged
    // listing proof of the refusal.
    const auto bytes = bytesOf (CabinetPackageWriter::compressDocument (*makeDocument (false)));
    // On POSIX systems a backslash, a colon and control characters are allowed in file names, so
    // these files can really be created. The last name is ".." once its extension is removed.
    for (const char* name : {"..\\Foo.pmcab", "..\\..\\Foo.pmcab", "a\\b.pmcab", "C:Foo.pmcab", "Fo\no.pmcab",
                             "Fo\x01o.pmcab", "...pmcab"})
    {
        SCOPED_TRACE (name);
        const auto target = inner.getChildFile (name);
        ASSERT_TRUE (target.replaceWithData (bytes.data(), bytes.size()));
        const testhelpers::LogMark mark;

        EXPECT_FALSE (unpack (target));

        EXPECT_TRUE (mark.since().startsWith ("Err 230 ")) << mark.since();
        EXPECT_EQ (readBytes (target), bytes);
        EXPECT_EQ (entriesOf (inner), juce::StringArray ({target.getFileName()}));
        EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray ({"inner"}));
        // Removed so that the next round finds its own file alone in the folder.
        target.deleteFile();
    }
    // Relative paths are refused even when the name itself is harmless, as "Foo.pmcab" is.
    for (const char* relative : {"Foo.pmcab", "../Foo.pmcab"})
    {
        SCOPED_TRACE (relative);
        const testhelpers::LogMark mark;
        bool verified = true;
        EXPECT_FALSE (unpackCabinetPackage (relative, false, verified, {}));
        EXPECT_TRUE (mark.since().startsWith ("Err 230 ")) << mark.since();
    }
}

//==============================================================================
TEST_F (CabinetPackage, AFailedPackageWriteLeavesTheOldPackage)
{
    const auto info = writeDocument (*makeDocument (false), "Foo.infocab");
    const Bytes before = readBytes (info);
    // A folder in the package's place that no rename can replace.
    ASSERT_TRUE (file ("Foo.pmcab").getChildFile ("keep").create().wasOk());

    EXPECT_FALSE (unpack (info, true));

    // The information file may go only once the package is in place, so after the failed write it
    // is still there with all its contents.
    EXPECT_EQ (readBytes (info), before);
    EXPECT_TRUE (file ("Foo.pmcab").getChildFile ("keep").existsAsFile());
    // No temporary file is left behind.
    EXPECT_EQ (entriesOf (mFolder.get()),
               juce::StringArray ({"Foo.infocab", "Foo.pmcab", "FooB", "FooC", "FooF", "FooT"}));
}

TEST_F (CabinetPackage, WritesThatFailLeaveTheOldFiles)
{
    ASSERT_TRUE (writeDelivered (package()));
    const Bytes before = readBytes (package());
    const Bytes oldData{9, 8, 7};
    mFolder.write ("Foo.obl", oldData);
    const testhelpers::LogMark mark;
    bool result = true;
    {
        // Room for the pictures, not for the data file or the package.
        const ScopedFileSizeLimit limit (4096);
        // Only the unpacking runs under the limit. The checks come after it is lifted, so their
        // own output cannot be cut off.
        result = unpack (package());
    }

    EXPECT_FALSE (result);
    EXPECT_TRUE (mark.lines().contains ("Cabinet package Foo.pmcab: Foo.obl could not be written")) << mark.since();
    // The package keeps its data element because the data file could not be installed, so the
    // unpacking can be tried again. The pictures are already in the folder by then.
    EXPECT_EQ (readBytes (package()), before);
    EXPECT_EQ (readBytes (file ("Foo.obl")), oldData);
    EXPECT_EQ (entriesOf (mFolder.get()), juce::StringArray ({"Foo.obl", "Foo.pmcab", "FooB", "FooC", "FooF", "FooT"}));

    // A package that holds only its data file: the failed write is not
    // reported as a package that needed no change.
    auto dataOnly = CabinetPackageWriter::makeRoot();
    CabinetPackageWriter::addDataFile (*dataOnly, dataFileBytes());
    ASSERT_TRUE (CabinetPackageWriter::writePackage (package(), *dataOnly));
    {
        const ScopedFileSizeLimit limit (4096);
        result = unpack (package());
    }
    // Nothing was extracted here, so no element has to be removed and the package needs no
    // rewrite. That must not be taken for the case with nothing to extract, which returns true.
    EXPECT_FALSE (result);
    EXPECT_EQ (readBytes (file ("Foo.obl")), oldData);
}
} // namespace
