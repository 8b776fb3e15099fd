// The update script's two replies, the package checksum and the name check
// every file name from a reply passes.
#include "support/TestHelpers.h"

#include "network/UpdateInfo.h"

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

namespace
{
// An empty address or digest leaves its element out entirely instead of writing an empty one,
// which is how the tests make incomplete entries.
juce::String download (const juce::String& platform, const juce::String& runtime, const juce::String& url,
                       const juce::String& md5)
{
    juce::String text = "<download platform=\"" + platform + "\" runtime=\"" + runtime + "\">";
    if (url.isNotEmpty())
        text << "<url>" << url << "</url>";
    if (md5.isNotEmpty())
        text << "<md5>" << md5 << "</md5>";
    return text + "</download>";
}

// The change log holds an escaped ampersand, so the expected "Fixes & news" also shows that the
// text was decoded.
juce::String update (const juce::String& product, const juce::String& version, const juce::String& downloads,
                     const juce::String& name = "Orbalune")
{
    return "<update product=\"" + product + "\" name=\"" + name + "\" version=\"" + version +
           "\"><change-log>Fixes &amp; news</change-log><downloads>" + downloads + "</downloads></update>";
}

// Adds the root and the list element the parser looks for; the "wrong root" case builds its reply
// by hand to avoid them.
juce::String pluginReply (const juce::String& updates)
{
    return "<?xml version=\"1.0\"?><pellamar-updates><software-updates>" + updates +
           "</software-updates></pellamar-updates>";
}

// Has the shape of an MD5 digest but isn't that of the installer written below, so it also serves
// as the mismatch there.
const juce::String kDigest = "0123456789abcdef0123456789abcdef";

class UpdateScript : public ::testing::Test
{
protected:
    // getChildFile just names the Downloads folder. The test that needs an installer in it creates
    // the folder itself.
    void SetUp() override { mFolder = testhelpers::useFreshDataRoot().getChildFile ("Downloads"); }
    // The platform and runtime are fixed, so a download is taken when it is for Linux64 and vst.
    UpdateInfo parse (const juce::String& reply) { return parsePluginUpdateReply (reply, "Linux64", "vst", mFolder); }
    juce::File mFolder;
};

TEST_F (UpdateScript, TheFirstMatchingDownloadOfTheFirstNewerUpdateIsOffered)
{
    // State 1 means an update is offered and 0 that there is none. 4.4.5 is offered and 4.4.4 is
    // not; "4.5" is passed over because it has two parts, though its numbers are higher. In the
    // last two cases the version is newer, but the address gives no usable file name, so nothing
    // is offered.
    const struct
    {
        const char* what;
        juce::String reply;
        int state;
        const char* url;
    } cases[] = {
        {"two matches: the first",
         pluginReply (update ("obl", "4.5.0",
                              download ("Linux64", "vst", "https://127.0.0.1/a/Setup-1.bin", kDigest) +
                                  download ("Linux64", "vst", "https://127.0.0.1/a/Setup-2.bin", kDigest))),
         1, "https://127.0.0.1/a/Setup-1.bin"},
        {"other runtimes and platforms skipped",
         pluginReply (update ("obl", "4.5.0",
                              download ("Linux64", "vst3", "https://127.0.0.1/vst3.bin", kDigest) +
                                  download ("Win64", "vst", "https://127.0.0.1/win.bin", kDigest) +
                                  download ("Linux64", "vst", "https://127.0.0.1/vst.bin", kDigest))),
         1, "https://127.0.0.1/vst.bin"},
        {"other products skipped",
         pluginReply (update ("arc", "9.0.0", download ("Linux64", "vst", "https://127.0.0.1/arc.bin", kDigest)) +
                      update ("obl", "4.4.5", download ("Linux64", "vst", "https://127.0.0.1/obl.bin", kDigest))),
         1, "https://127.0.0.1/obl.bin"},
        {"same version", pluginReply (update ("obl", "4.4.4", download ("Linux64", "vst", "https://h/x.bin", kDigest))),
         0, ""},
        {"older version",
         pluginReply (update ("obl", "4.3.9", download ("Linux64", "vst", "https://h/x.bin", kDigest))), 0, ""},
        {"two version parts",
         pluginReply (update ("obl", "4.5", download ("Linux64", "vst", "https://h/x.bin", kDigest))), 0, ""},
        {"an older update first, a newer second",
         pluginReply (update ("obl", "4.4.4", download ("Linux64", "vst", "https://127.0.0.1/old.bin", kDigest)) +
                      update ("obl", "5.0.0", download ("Linux64", "vst", "https://127.0.0.1/new.bin", kDigest))),
         1, "https://127.0.0.1/new.bin"},
        {"wrong root",
         "<updates><software-updates>" +
             update ("obl", "5.0.0", download ("Linux64", "vst", "https://h/x.bin", kDigest)) +
             "</software-updates></updates>",
         0, ""},
        {"not XML", "<pellamar-updates><software-updates>", 0, ""},
        {"empty", "", 0, ""},
        {"a file name that climbs out",
         pluginReply (update ("obl", "5.0.0", download ("Linux64", "vst", "https://127.0.0.1/a/..", kDigest))), 0, ""},
        {"an address without a path",
         pluginReply (update ("obl", "5.0.0", download ("Linux64", "vst", "https://127.0.0.1", kDigest))), 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto found = parse (c.reply);
        EXPECT_EQ (found.state, c.state);
        // With nothing offered the address must be empty too, which is why those rows expect "".
        EXPECT_EQ (found.url.toString (true), juce::String (c.url));
        if (c.state != 0)
        {
            // Kind 0 marks a software update; the cabinet packages further down have kind 1.
            EXPECT_EQ (found.kind, 0);
            EXPECT_EQ (found.name, "Orbalune");
            EXPECT_EQ (found.changeLog, "Fixes & news");
            EXPECT_EQ (found.md5, kDigest);
            EXPECT_EQ (found.downloadFile, mFolder.getChildFile (juce::URL (c.url).getFileName()));
        }
    }
}

// Bytes from the server that are not UTF-8 are refused before anything reads
// them as text.
TEST_F (UpdateScript, AReplyThatIsNotUtf8OffersNothing)
{
    auto bytes = pluginReply (update ("obl", "5.0.0", download ("Linux64", "vst", "https://127.0.0.1/x.bin", kDigest)))
                     .toStdString();
    // 0xc3 opens a two-byte UTF-8 sequence, but the "." after it can't continue one, so the text
    // is invalid. The change is made on raw bytes because a juce::String is meant to hold valid
    // text.
    bytes[bytes.find ("x.bin")] = '\xc3';
    const auto reply = juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
    EXPECT_EQ (parse (reply).state, 0);
    // 0xff occurs nowhere in valid UTF-8, so the cabinet reply has to be refused whole, not merely
    // lose the name.
    EXPECT_TRUE (
        parseCabinetUpdateReply (juce::String::fromUTF8 ("<pellamar><pmcab><name>\xff</name></pmcab></pellamar>"),
                                 "https://127.0.0.1/p", mFolder)
            .isEmpty());
}

TEST_F (UpdateScript, AnEntryWithoutAddressOrDigestIsLoggedAndTheNextOneTaken)
{
    // Has to exist before the parse, so that the lines the parse logs are the ones counted.
    testhelpers::LogMark mark;
    // The first download lacks its address and the second its digest. Both match the platform and
    // runtime, so both are logged and passed over, and the third is taken.
    const auto found = parse (pluginReply (
        update ("obl", "4.5.0",
                download ("Linux64", "vst", "", kDigest) + download ("Linux64", "vst", "https://127.0.0.1/x.bin", "") +
                    download ("Linux64", "vst", "https://127.0.0.1/good.bin", kDigest))));
    EXPECT_EQ (found.url.toString (true), "https://127.0.0.1/good.bin");
    auto lines = mark.lines();
    lines.removeEmptyStrings();
    // One line for each incomplete entry, none for the good one.
    EXPECT_EQ (lines.size(), 2);
    for (const auto& line : lines)
        EXPECT_EQ (line, "Update information missing for Linux64 vst");
}

// An installer already downloaded is offered for installation only when its
// digest matches, whatever the letter case of the reply's digest.
TEST_F (UpdateScript, AnInstallerAlreadyDownloadedCountsWhenItsDigestMatches)
{
    ASSERT_TRUE (mFolder.createDirectory());
    const juce::String content = "installer bytes";
    // The text is plain ASCII without line breaks, so the bytes on disk are the ones hashed on the
    // next line.
    mFolder.getChildFile ("Setup.bin").replaceWithText (content);
    const auto digest = juce::MD5 (content.toUTF8()).toHexString();
    // State 3 means the installer is already there with the right digest. With another digest the
    // file doesn't count, and the update goes back to state 1, an ordinary download.
    for (const auto& [md5, state] :
         {std::pair<juce::String, int>{digest.toLowerCase(), 3}, {digest.toUpperCase(), 3}, {kDigest, 1}})
    {
        const auto found = parse (
            pluginReply (update ("obl", "4.5.0", download ("Linux64", "vst", "https://127.0.0.1/Setup.bin", md5))));
        EXPECT_EQ (found.state, state) << md5;
    }
}

//==============================================================================
juce::String pmcab (const juce::String& name, const juce::String& size, const juce::String& checksum)
{
    // Like download() above, an empty argument leaves its element out.
    juce::String text = "<pmcab>";
    if (name.isNotEmpty())
        text << "<name>" << name << "</name>";
    if (size.isNotEmpty())
        text << "<filesize>" << size << "</filesize>";
    if (checksum.isNotEmpty())
        text << "<filechecksum>" << checksum << "</filechecksum>";
    return text + "</pmcab>";
}

TEST (CabinetUpdateScript, ItemsAreReadWithTheirAddressSizeAndChecksum)
{
    const auto folder = juce::File ("/tmp/cabinets");
    // The entry without a name and the one named "../evil" are dropped, and the unknown element is
    // passed over, so three of the five packages remain, in reply order.
    const auto items = parseCabinetUpdateReply (
        "<pellamar>" + pmcab ("Big Box", "1234", "1f;A2") + "<other/>" + pmcab ("", "1", "1;1") +
            pmcab ("../evil", "1", "1;1") + pmcab ("Odd", "77 bytes", "x3y;") + pmcab ("Bare", "", "") + "</pellamar>",
        "https://127.0.0.1:4443/packages", folder);
    // Stops the test here if the count is wrong, since the checks below rely on these positions.
    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (items[0].kind, 1);
    EXPECT_EQ (items[0].name, "Big Box");
    // The blank is escaped in the address but stays a blank in the file name on the next line.
    EXPECT_EQ (items[0].url.toString (true), "https://127.0.0.1:4443/packages/Big%20Box.pmcab");
    EXPECT_EQ (items[0].downloadFile, folder.getChildFile ("Big Box.pmcab"));
    EXPECT_EQ (items[0].size, 1234);
    // The two sums are hexadecimal, parted by a semicolon, in either letter case: "1f;A2" gives
    // 0x1f and 0xa2.
    EXPECT_EQ (items[0].checksum1, 0x1f);
    EXPECT_EQ (items[0].checksum2, 0xa2);
    EXPECT_EQ (items[1].name, "Odd");
    // Reading stops after the digits, so "77 bytes" is 77.
    EXPECT_EQ (items[1].size, 77);
    // In "x3y;" the letters that aren't hex digits are skipped, leaving 3, and the empty second
    // half gives 0.
    EXPECT_EQ (items[1].checksum1, 3);
    EXPECT_EQ (items[1].checksum2, 0);
    EXPECT_EQ (items[2].name, "Bare");
    // A package with a name but no size or checksum is still listed, with size 0.
    EXPECT_EQ (items[2].size, 0);

    // A server address ending with "/" gets no second one.
    const auto slash = parseCabinetUpdateReply ("<pellamar>" + pmcab ("A", "1", "1;1") + "</pellamar>",
                                                "https://127.0.0.1/p/", folder);
    ASSERT_EQ (slash.size(), 1);
    EXPECT_EQ (slash[0].url.toString (true), "https://127.0.0.1/p/A.pmcab");

    // An empty reply, a root without packages, another root and broken XML all give an empty list,
    // never a partial one.
    for (const char* reply : {"", "<pellamar/>", "<other><pmcab><name>A</name></pmcab></other>", "<pellamar><pmcab>"})
        EXPECT_TRUE (parseCabinetUpdateReply (reply, "https://127.0.0.1/p", folder).isEmpty()) << reply;
}

TEST (CabinetUpdateScript, APackageIsUpToDateOnlyWithItsSizeAndBothSums)
{
    const auto folder = testhelpers::useFreshDataRoot();
    const auto file = folder.getChildFile ("Box.pmcab");
    // The length is given because these are raw bytes, not text. The 0xff byte matters: it takes
    // the first sum from 3 down to 2, so the sum must not simply grow by 255.
    const juce::MemoryBlock bytes ("\x01\x02\xff\x10", 4);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    // a: 1, 3, 2, 0x12; b: 1, 4, 6, 0x18.
    int a = -1, b = -1;
    // Both sums start at -1 so that values left unwritten can't pass. The second adds up each new
    // first sum, ending with 6 + 0x12 = 0x18.
    ASSERT_EQ (computePackageChecksum (file, a, b), 0);
    EXPECT_EQ (a, 0x12);
    EXPECT_EQ (b, 0x18);

    // Each failing row changes one of the three values, so leaving any of them out of the
    // comparison would make a row fail.
    const struct
    {
        const char* what;
        int size, sum1, sum2;
        bool upToDate;
    } cases[] = {{"all equal", 4, 0x12, 0x18, true},
                 {"other size", 5, 0x12, 0x18, false},
                 {"other first sum", 4, 0x13, 0x18, false},
                 {"other second sum", 4, 0x12, 0x19, false}};
    for (const auto& c : cases)
    {
        UpdateInfo item;
        item.downloadFile = file;
        item.size = c.size;
        item.checksum1 = c.sum1;
        item.checksum2 = c.sum2;
        EXPECT_EQ (isPackageUpToDate (item), c.upToDate) << c.what;
    }

    UpdateInfo missing;
    missing.downloadFile = folder.getChildFile ("None.pmcab");
    // A package that isn't on disk counts as out of date.
    EXPECT_FALSE (isPackageUpToDate (missing));
    const auto empty = folder.getChildFile ("Empty.pmcab");
    empty.create();
    // An empty file is reported as an error with 1, where 0 means that the sums were computed.
    EXPECT_EQ (computePackageChecksum (empty, a, b), 1);

    // A read-only package can still be checked.
    file.setReadOnly (true);
    EXPECT_EQ (computePackageChecksum (file, a, b), 0);
    file.setReadOnly (false);
}

TEST (DownloadNames, OnlyPlainFileNamesPass)
{
    // Blanks, brackets, dashes and accented letters are allowed in a download name.
    for (const char* good : {"Setup.bin", "Big Box.pmcab", "a-b_c (2).pmcab", "Cabinet\xc3\xa9.pmcab"})
        EXPECT_TRUE (isSafeDownloadName (juce::CharPointer_UTF8 (good))) << good;
    // A leading dot or tilde is refused wherever it stands first, along with separators of both
    // kinds, colons, line breaks, pipes and wildcards.
    for (const char* bad :
         {"", ".", "..", ".hidden", "~", "~user.pmcab", "a/b", "..\\x", "a\\b", "c:x", "x\ny", "a|b", "q?", "s*"})
        EXPECT_FALSE (isSafeDownloadName (bad)) << bad;
    // Every character here is allowed, so the length of 201 alone must cause the refusal.
    EXPECT_FALSE (isSafeDownloadName (juce::String::repeatedString ("x", 201)));
}
} // namespace
