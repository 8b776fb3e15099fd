// A cabinet's description: the attributes and children of its package's
// document merged into a record (numbers and dates as the C library reads
// them, the version that enables the store facts, tag and attribute case),
// the catalogue entry it updates or adds, packages that change nothing, the
// picture beside the data file, and hostile packages.
#include "CabinetPackageWriter.h"
#include "support/CabinetFixtures.h"
#include "support/TestHelpers.h"
#include "support/TestWorker.h"

#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "cabinets/CabinetDescriptionReader.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <zlib.h>

namespace
{
using Root = std::unique_ptr<juce::XmlElement>;

// Local time is Paris time (CET, CEST in summer) while one exists.
class ScopedParisTime
{
public:
    ScopedParisTime()
    {
        // The old value is copied into a string at once, because the pointer getenv returns need
        // not survive the setenv below. An unset TZ leaves mOld empty, which the destructor treats
        // differently from a TZ set to "".
        if (const char* old = std::getenv ("TZ"))
            mOld = old;
        setenv ("TZ", "Europe/Paris", 1);
        // Changing the variable alone is not enough: tzset makes the C library take up the new
        // zone before the next local-time conversion.
        tzset();
    }
    // Puts back the state the constructor found: the old value if there was one, otherwise no TZ
    // at all. The zone is process-wide, so without this the tests that run later would see Paris
    // time.
    ~ScopedParisTime()
    {
        if (mOld)
            setenv ("TZ", mOld->c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
    }

private:
    std::optional<std::string> mOld;
};

// Midnight in Paris, from the UTC instants: 2014-05-24 00:00 CEST and
// 2014-01-15 00:00 CET.
constexpr juce::int64 k24May2014 = 1400882400000;
constexpr juce::int64 k15January2014 = 1389740400000;

// The caller owns the tree. In calls such as *rootWith (...) passed as an argument, the temporary
// owner lives until the whole statement ends, so the reference stays valid for the merge but must
// not be kept after it.
Root rootWith (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto root = CabinetPackageWriter::makeRoot();
    for (const auto& [name, value] : attributes)
        root->setAttribute (name, value);
    return root;
}

// Adds a new list element on each call, even when one with that tag exists; the tag-matching test
// uses this to build a second list.
void addNames (juce::XmlElement& root, const char* tag, std::initializer_list<const char*> names)
{
    auto* list = root.createNewChildElement (tag);
    for (const auto* name : names)
        list->createNewChildElement ("item")->setAttribute ("name", name);
}

juce::Image solidPicture (juce::Colour colour, int width = 6, int height = 4)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// PNG is lossless, so a test can compare pixels after decoding these bytes with the colour that
// went in.
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// A record as a rebuild has it from the data file's header.
CabinetDescription headerRecord()
{
    // Several values are chosen to differ from what a merge produces: CabInMemory is true where a
    // merge clears it, CabOnSale is false where a missing attribute gives true, and one microphone
    // is already listed so that appending can be told from replacing.
    CabinetDescription record;
    record.CabName = "Vintage";
    record.CabPath = "/cabinets/Vintage.obl";
    record.CabHeader[60] = 6;
    record.CabSize = 6;
    record.CabType = kCabTypeGuitar;
    record.CabOpen = false;
    record.CabInMemory = true;
    record.CabImage = solidPicture (juce::Colours::brown);
    record.CabStoreId = 77;
    record.CabSizeText = "4x12";
    record.CabDsc = "from before";
    record.CabMics = juce::StringArray ("Old mic");
    record.CabOnSale = false;
    return record;
}

//==============================================================================
TEST (CabinetDescriptionMerge, AVersionTwoDescriptionFillsItsFieldsAndKeepsTheRest)
{
    ScopedParisTime paris;
    // "CrdMicX_b" is 0 while "CrdMicY_b" is 41, so one axis takes its front value and the other
    // keeps its own. "InfDate" has a month without a leading zero.
    auto root = rootWith ({{"Date", "2014-05-24"},
                           {"Hauteur", "420"},
                           {"HauteurCm", "71"},
                           {"OffsetY", "-12"},
                           {"CrdMicX", "120"},
                           {"CrdMicY", "88"},
                           {"CrdMicX_b", "0"},
                           {"CrdMicY_b", "41"},
                           {"Version", "2"},
                           {"InfDate", "2014-1-15"},
                           {"Studio", "Studio B"},
                           {"Size", "9"},
                           {"Instrument", "1"},
                           {"Open", "1"}});
    // The tree goes straight to the merge and is never written out and parsed, so these entities
    // are still literal text in it. Turning them into characters is the work of the merge itself.
    root->createNewChildElement ("CabDsc")->addTextElement ("A caf&eacute; &amp; &#x1F600;");
    root->createNewChildElement ("Obl")->setAttribute ("ext", "true");
    addNames (*root, "Mics", {"Dyn 57", "Ribbon 121"});
    addNames (*root, "CATGS", {"Vintage"});
    const auto picture = solidPicture (juce::Colours::orange);

    auto record = headerRecord();
    mergeCabinetDescription (record, *root, picture);

    EXPECT_EQ (record.CabDate, k24May2014);
    EXPECT_EQ (record.Hauteur, 420);
    EXPECT_EQ (record.HauteurCm, 71);
    EXPECT_EQ (record.OffsetY, -12);
    EXPECT_EQ (record.CrdMicX, 120);
    EXPECT_EQ (record.CrdMicY, 88);
    // The back X reads 0 and becomes the front X, 120; the next line shows that the back Y of 41
    // is left alone, so each axis falls back separately.
    EXPECT_EQ (record.CrdMicX_b, 120);
    EXPECT_EQ (record.CrdMicY_b, 41);
    EXPECT_EQ (record.CabDsc, juce::CharPointer_UTF8 ("A caf\xC3\xA9 & \xF0\x9F\x98\x80"));
    EXPECT_EQ (record.CabDateInfo, k15January2014);
    EXPECT_TRUE (record.CabOnSale); // no "OnSale": on sale
    EXPECT_EQ (record.Studio, "Studio B");
    // The names from the document follow the one the header record already had; the list is
    // extended, not replaced.
    EXPECT_EQ (record.CabMics, juce::StringArray ({"Old mic", "Dyn 57", "Ribbon 121"}));
    EXPECT_EQ (record.CabCatgs, juce::StringArray ({"Vintage"}));
    EXPECT_EQ (record.CabSize, 9);
    EXPECT_EQ (record.CabType, kCabTypeBass);
    EXPECT_TRUE (record.CabOpen);
    // Image equality in JUCE compares the shared pixel data, not the colours, so this holds only
    // if the record refers to the very picture passed in.
    EXPECT_EQ (record.CabPicture, picture);
    EXPECT_FALSE (record.CabInMemory);

    // What the description does not carry stays as the header gave it.
    const auto before = headerRecord();
    EXPECT_EQ (record.CabName, before.CabName);
    EXPECT_EQ (record.CabPath, before.CabPath);
    EXPECT_EQ (record.CabHeader[60], 6);
    EXPECT_TRUE (record.CabImage.isValid());
    EXPECT_EQ (record.CabStoreId, 77);
    EXPECT_EQ (record.CabSizeText, "4x12");
}

// The store facts, the lists and the picture need a version above 1.
TEST (CabinetDescriptionMerge, OnlyAVersionAboveOneChangesTheStoreFactsListsAndPicture)
{
    // The version goes through the same whole-number reading as other attributes: "1.9" reads as 1
    // and stays below the limit, while " 2 beta" reads as 2 and passes it.
    const struct
    {
        const char* version; // null: no attribute
        bool readsStoreFacts;
    } cases[] = {{nullptr, false}, {"1", false},      {"1.9", false}, {"-3", false},
                 {"2", true},      {" 2 beta", true}, {"10", true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version != nullptr ? c.version : "(none)");
        // Each of these store facts differs from the value the record holds before the merge, so a
        // fact read by mistake at a low version shows up below.
        auto root = rootWith ({{"Size", "12"},
                               {"Instrument", "1"},
                               {"Open", "1"},
                               {"OnSale", "1"},
                               {"Studio", "New"},
                               {"InfDate", "2014-05-24"},
                               {"Hauteur", "5"}});
        if (c.version != nullptr)
            root->setAttribute ("Version", c.version);
        addNames (*root, "mics", {"New mic"});
        addNames (*root, "catgs", {"New category"});

        auto record = headerRecord();
        record.Studio = "Old";
        // 123 is a marker: the dates expected in these tests are whole seconds in milliseconds,
        // and 123 is not a multiple of 1000.
        record.CabDateInfo = 123;
        mergeCabinetDescription (record, *root, solidPicture (juce::Colours::red));

        EXPECT_EQ (record.Hauteur, 5); // read whatever the version
        EXPECT_EQ (record.CabSize, c.readsStoreFacts ? 12 : 6);
        EXPECT_EQ (record.CabType, c.readsStoreFacts ? kCabTypeBass : kCabTypeGuitar);
        EXPECT_EQ (record.CabOpen, c.readsStoreFacts);
        EXPECT_EQ (record.CabOnSale, c.readsStoreFacts);
        EXPECT_EQ (record.Studio, c.readsStoreFacts ? "New" : "Old");
        // Only whether the marker was replaced is checked. This test does not fix the time zone,
        // so the exact midnight depends on the machine.
        EXPECT_EQ (record.CabDateInfo == 123, !c.readsStoreFacts);
        // The record starts with one microphone and no category, so one added name gives 2 and 1.
        EXPECT_EQ (record.CabMics.size(), c.readsStoreFacts ? 2 : 1);
        EXPECT_EQ (record.CabCatgs.size(), c.readsStoreFacts ? 1 : 0);
        EXPECT_EQ (record.CabPicture.isValid(), c.readsStoreFacts);
    }
}

TEST (CabinetDescriptionMerge, DatesAreLocalMidnightsAndDaysBefore1970GiveMinusOneThousand)
{
    // Must stay alive for the whole test, because the expected values are Paris midnights and the
    // conversion uses the zone in force at the time of the call.
    ScopedParisTime paris;
    // The parts are read as numbers, so a missing zero, a plus sign or trailing letters do no
    // harm. Midnight on 1970-01-01 in Paris is -3600 seconds, yet the result is -1000, the same as
    // for text that is no date: earlier days are not told apart.
    const struct
    {
        const char* text;
        juce::int64 expected;
    } cases[] = {
        {"2014-05-24", k24May2014},     {"2014-5-24", k24May2014},    {" 2014-+5-24th", k24May2014},
        {"2014-01-15", k15January2014}, {"2014-05-0", 1398808800000}, // day 0: the last of April
        {"2014-3-31", 1396216800000},                                 // the first midnight in summer time
        {"1970-01-02", 82800000},                                     // CET: one hour before the day in UTC
        {"1970-01-01", -1000},                                        // 23:00 UTC the day before
        {"1969-12-31", -1000},          {"0000-00-00", -1000},        {"", -1000},
        {"not a date", -1000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (cabinetDateOf (c.text), c.expected);
    }

    // Without "Date" and "InfDate" both dates are the unrepresentable default.
    auto record = headerRecord();
    // The third argument is an empty image, standing for a cabinet with no picture file.
    mergeCabinetDescription (record, *rootWith ({{"Version", "2"}}), {});
    // A missing date does not keep the old one: both fields are overwritten, unlike CabDsc, which
    // stays when its element is missing.
    EXPECT_EQ (record.CabDate, -1000);
    EXPECT_EQ (record.CabDateInfo, -1000);
}

TEST (CabinetDescriptionMerge, NumbersAreReadAsTheCLibraryReadsThem)
{
    // The two long numbers overflow in different ways. 99999999999 fits in 64 bits but not in an
    // int, and simply cutting it to 32 bits would give 1215752191 rather than the maximum; the
    // negative one does not fit in 64 bits either. Both must stop at the int limits. In "- 3" the
    // space parts the sign from the digit, so nothing is read.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {{"42", 42},
                 {"  42px", 42},
                 {"+7", 7},
                 {"-7", -7},
                 {"4.9", 4},
                 {"x12", 0},
                 {"", 0},
                 {"- 3", 0},
                 {"99999999999", std::numeric_limits<int>::max()},
                 {"-99999999999999999999", std::numeric_limits<int>::min()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto record = headerRecord();
        // OffsetY is read at any version, so a document with this one attribute is enough to test
        // the number reading.
        mergeCabinetDescription (record, *rootWith ({{"OffsetY", c.text}}), {});
        EXPECT_EQ (record.OffsetY, c.expected);
    }
}

// A back coordinate of 0, or none, takes the front one.
TEST (CabinetDescriptionMerge, BackMicrophoneCoordinatesFallBackToTheFrontOnes)
{
    // "zero" holds no number and reads as 0, so it falls back just as "0" does. A negative value
    // is a real coordinate and is kept.
    const struct
    {
        const char* back; // null: no attribute
        int expected;
    } cases[] = {{nullptr, 120}, {"0", 120}, {"zero", 120}, {"35", 35}, {"-35", -35}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.back != nullptr ? c.back : "(none)");
        // The front coordinates differ in value and sign, so a back coordinate that took the wrong
        // axis would be noticed.
        auto root = rootWith ({{"CrdMicX", "120"}, {"CrdMicY", "-64"}});
        if (c.back != nullptr)
        {
            root->setAttribute ("CrdMicX_b", c.back);
            root->setAttribute ("CrdMicY_b", c.back);
        }
        auto record = headerRecord();
        mergeCabinetDescription (record, *root, {});
        EXPECT_EQ (record.CrdMicX_b, c.expected);
        // The expected column is written for X. 120 there means the fallback happened, which for Y
        // means -64; this works because no case gives 120 as its own back value.
        EXPECT_EQ (record.CrdMicY_b, c.expected == 120 ? -64 : c.expected);
    }
}

TEST (CabinetDescriptionMerge, OnSaleIsTrueUnlessANumberReadsZero)
{
    // A missing attribute and an empty one are different: without "OnSale" the cabinet is on sale,
    // but an empty text reads as 0 and takes it off sale, as does "no".
    const struct
    {
        const char* onSale; // null: no attribute
        bool expected;
    } cases[] = {{nullptr, true}, {"1", true}, {"2", true}, {"0", false}, {"no", false}, {"", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.onSale != nullptr ? c.onSale : "(none)");
        // The version is needed here, since below 2 the merge would not look at "OnSale" and the
        // record would keep its false.
        auto root = rootWith ({{"Version", "2"}});
        if (c.onSale != nullptr)
            root->setAttribute ("OnSale", c.onSale);
        auto record = headerRecord();
        mergeCabinetDescription (record, *root, {});
        EXPECT_EQ (record.CabOnSale, c.expected);
    }
}

// Tags are found ignoring case, the first of each only; attribute names must
// match exactly, on the root and on the list entries alike.
TEST (CabinetDescriptionMerge, TagsMatchIgnoringCaseAndAttributeNamesExactly)
{
    // Only "Version" counts here. "date" leaves the date at its default of -1000, and "ONSALE"
    // with 0 does not take the cabinet off sale.
    auto root = rootWith ({{"date", "2014-05-24"}, {"version", "2"}, {"Version", "2"}, {"ONSALE", "0"}});
    root->createNewChildElement ("cabdsc")->addTextElement ("first");
    root->createNewChildElement ("CabDsc")->addTextElement ("second");
    // This list is found despite its capitals. The text between its entries is a child node as
    // well, and must not become a microphone; the entry with "Name" has no "name", so it adds an
    // empty string instead of being skipped.
    auto* mics = root->createNewChildElement ("MICS");
    mics->createNewChildElement ("m")->setAttribute ("name", "Dyn 57");
    mics->addTextElement ("text between the entries");
    mics->createNewChildElement ("m")->setAttribute ("Name", "unnamed");
    addNames (*root, "mics", {"from the second list"});
    addNames (*root, "Catgs", {"Vintage", "Modern"});

    auto record = headerRecord();
    // Drops the microphone from the header record, so that the list afterwards holds exactly what
    // the document gave.
    record.CabMics.clear();
    mergeCabinetDescription (record, *root, {});

    EXPECT_EQ (record.CabDate, -1000);
    EXPECT_TRUE (record.CabOnSale);
    EXPECT_EQ (record.CabDsc, "first");
    EXPECT_EQ (record.CabMics, juce::StringArray ({"Dyn 57", ""}));
    EXPECT_EQ (record.CabCatgs, juce::StringArray ({"Vintage", "Modern"}));

    // Without a description element the text stays; a version-2 document
    // without lists leaves them.
    record.CabDsc = "kept";
    // A second merge into the same record, which now holds two microphones. With no "mics" element
    // there is nothing to append, and the list must not be emptied either.
    mergeCabinetDescription (record, *rootWith ({{"Version", "2"}}), {});
    EXPECT_EQ (record.CabDsc, "kept");
    EXPECT_EQ (record.CabMics.size(), 2);
}

// An instrument outside guitar and bass would turn the cabinet into a user
// impulse type, which the loader and the host state treat as a file.
TEST (CabinetDescriptionMerge, AnInstrumentOtherThanGuitarOrBassKeepsTheCabinetsType)
{
    for (const char* instrument : {"2", "4", "-1", "1000"})
    {
        SCOPED_TRACE (instrument);
        auto record = headerRecord();
        // Version 2 matters: at a lower version the instrument is not read at all, and the type
        // would stay for that reason instead of because the number was turned down.
        mergeCabinetDescription (record, *rootWith ({{"Version", "2"}, {"Instrument", instrument}}), {});
        EXPECT_EQ (record.CabType, kCabTypeGuitar);
    }
}

//==============================================================================
// The package and the picture beside a data file.
TEST (CabinetDescriptionFiles, PackageAndPictureAreNamedFromTheBaseNameInTheDataFilesFolder)
{
    // Only the last extension is removed, so "My.Cab.obl" gives "My.Cab". The picture is the base
    // name with "C" added and no extension. A base name of ".." does not lead out of the folder,
    // because the suffix makes it an ordinary file name such as "..C".
    const struct
    {
        const char* dataFile;
        const char* baseName;
        const char* package;
        const char* picture;
    } cases[] = {
        {"/c/Vintage.obl", "Vintage", "/c/Vintage.pmcab", "/c/VintageC"},
        {"/c/My.Cab.obl", "My.Cab", "/c/My.Cab.pmcab", "/c/My.CabC"},
        {"/c/NoExtension", "NoExtension", "/c/NoExtension.pmcab", "/c/NoExtensionC"},
        {"/c/.obl", "", "/c/.pmcab", "/c/C"},
        {"/c/...obl", "..", "/c/...pmcab", "/c/..C"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dataFile);
        const juce::File dataFile (c.dataFile);
        EXPECT_EQ (cabinetBaseNameOf (dataFile), c.baseName);
        EXPECT_EQ (cabinetPackageOf (dataFile).getFullPathName(), c.package);
        EXPECT_EQ (cabinetDescriptionPictureOf (dataFile).getFullPathName(), c.picture);
    }
}

// Hostile documents are refused before they reach the parser: too large
// once decompressed, too many elements (however deeply nested), a document
// type whose entities the parser would expand, a processing instruction
// (the parser loops on one followed by text), or a character reference by
// number the parser would read past the text or write as malformed UTF-8.
// Malformed UTF-8 never reaches the parser.
TEST (CabinetDescriptionFiles, HostileDocumentsAreRefusedWithAReason)
{
    // Each level is one element, so depth and element count are the same here: nested (3) gives
    // three opening and three closing tags. The limit on elements therefore bounds the nesting
    // too.
    auto nested = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return juce::String (text);
    };
    // The root and the "mics" element count as the first two, which is why the loop starts at 2:
    // flat (5) writes three entries for a total of five elements.
    auto flat = [] (int elements)
    {
        std::string text ("<Cabinet Version=\"2\"><mics>");
        for (int i = 2; i < elements; ++i)
            text += "<m name=\"" + std::to_string (i) + "\"/>";
        return juce::String (text + "</mics></Cabinet>");
    };

    // The first two cases sit on either side of the element limit. 0xFFFFFFF0 and 4294967280 are
    // the same number, once in each notation, and U+10FFFF is the last code point, so a reference
    // to it is still accepted. The entity in the document type refers to itself twice, so
    // expanding it would never end. Markup inside a comment or a CDATA section is plain text and
    // does not cause a refusal.
    const struct
    {
        const char* what;
        juce::String text;
        const char* refusal; // null: parsed
    } cases[] = {
        {"the most elements", flat (kMaxCabinetDescriptionElements), nullptr},
        {"one element more", flat (kMaxCabinetDescriptionElements + 1), "more than 1000 elements"},
        {"deep nesting", nested (200000), "more than 1000 elements"},
        {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY a \"&a;&a;\">]><c>&a;</c>", "document type"},
        {"a document type in lower case", "<!doctype c><c/>", "document type"},
        {"an instruction inside an element", "<c><?p x?>text</c>", "processing instruction"},
        {"an instruction after the declaration", "<?xml version=\"1.0\"?><?p x?><c/>", "processing instruction"},
        {"a text that ends in a reference", "<c a=\"&#x41", "ends inside a character reference"},
        {"a reference beyond U+10FFFF", "<c>&#xFFFFFFF0;</c>", "beyond U+10FFFF"},
        {"a long decimal reference", "<c a=\"&#4294967280;\"/>", "beyond U+10FFFF"},
        {"a decimal reference with letters", "<c>&#1a;</c>", "malformed character reference"},
        {"an entity read as markup", "<c>&<d>&#x41</d>;</c>", "read as markup"},
        {"references the parser takes", "<c a=\"&#x10FFFF;&#65;\">&#x41&#;&#x;&amp;</c>", nullptr},
        {"comments and sections", "\n <?xml version=\"1.0\"?><!-- <b> --><c><![CDATA[<x>]]><d/>text</c>", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh string for each case: it must remain empty when a document is returned and hold
        // the reason when none is.
        juce::String refusal;
        const auto root = parseCabinetDescriptionText (c.text, &refusal);
        EXPECT_EQ (root != nullptr, c.refusal == nullptr);
        EXPECT_TRUE (c.refusal == nullptr ? refusal.isEmpty() : refusal.contains (c.refusal)) << refusal;
    }

    // A text that is not well-formed UTF-8, up to its last byte, is read as
    // Windows-1252, as the framework reads such a stream.
    {
        // The literal is split after \xFF because a hexadecimal escape takes as many digits as
        // follow, and the B would become part of it. FF is never valid in UTF-8, E2 82 is a
        // three-byte sequence cut short, and the final F0 opens a sequence that never continues.
        const char bytes[] = "<Cabinet Version=\"2\" Studio=\"A\xFF"
                             "B\xE2\x82\"/>\xF0";
        // One is subtracted so that the terminating zero of the literal does not become part of
        // the document.
        const auto package = CabinetPackageWriter::compress (bytes, sizeof (bytes) - 1);
        // With false the stream reads from the block without copying it, so the package has to
        // outlive the stream.
        juce::MemoryInputStream in (package, false);
        const auto root = readCabinetDescriptionDocument (in);
        ASSERT_NE (root, nullptr);
        auto record = headerRecord();
        mergeCabinetDescription (record, *root, {});
        // In Windows-1252 each byte is one character: FF is U+00FF, E2 is U+00E2 and 82 is U+201A,
        // written here as their UTF-8 bytes.
        EXPECT_EQ (record.Studio, juce::CharPointer_UTF8 ("A\xC3\xBF"
                                                          "B\xC3\xA2\xE2\x80\x9A"));
    }

    // A text just at the size bound is read; one byte more is refused before
    // it is all decompressed.
    for (const std::size_t padding : {kMaxCabinetDescriptionBytes - 4, kMaxCabinetDescriptionBytes - 3})
    {
        // "<c/>" takes 4 bytes, so the first padding makes a text of exactly the limit and the
        // second one byte more. The spaces compress to very little, so it is the decompressed size
        // that is bounded, not the size of the package.
        std::string text = "<c/>" + std::string (padding, ' ');
        const auto package = CabinetPackageWriter::compress (text.data(), text.size());
        juce::MemoryInputStream in (package, false);
        juce::String refusal;
        const auto root = readCabinetDescriptionDocument (in, &refusal);
        EXPECT_EQ (root != nullptr, padding == kMaxCabinetDescriptionBytes - 4);
        EXPECT_EQ (refusal.isEmpty(), padding == kMaxCabinetDescriptionBytes - 4) << refusal;
    }
}

//==============================================================================
// The catalogue as the first processor leaves it, restored afterwards.
class CabinetDescriptionReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue is global and a running processor would be using it. A failed ASSERT here
        // makes GoogleTest skip the test body, though TearDown still runs.
        ASSERT_EQ (giNumOfInstancesRunning.load(), 0);
        // The list is reduced to the built-in cabinets before the catalogue is seeded from it. The
        // tests rely on the result: two entries, "Caldora" at 0 and "Morvenna" at 1, so an added
        // cabinet lands at 2.
        CabinetFixtures::useBuiltInCabinetListAlone();
        seedOfficialCabinets();
    }

    void TearDown() override
    {
        // The entries and the count are separate globals and have to be reset together, or the
        // next test would start with a count that does not match the catalogue.
        emptyCabinetCatalogue();
        giNumOfficialCabinets = 0;
    }

    // Writes "<name>.pmcab" and returns the path of its data file (which the
    // reader does not open).
    juce::String writePackage (const juce::String& name, const juce::XmlElement& root) const
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns nothing.
        EXPECT_TRUE (CabinetPackageWriter::writePackage (mFolder.get().getChildFile (name + ".pmcab"), root));
        return dataFilePath (name);
    }

    juce::String dataFilePath (const juce::String& name) const
    {
        return mFolder.get().getChildFile (name + ".obl").getFullPathName();
    }

    void writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        // A fatal failure here leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE (mFolder.get().getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Returns the first entry with that name, or null. The pointer leads into the catalogue's own
    // storage, so look the entry up again after a call that may add or remove entries.
    const CabinetDescription* entryNamed (const juce::String& name) const
    {
        for (const auto& record : gOfficialCabinets)
            if (record.CabName == name)
                return &record;
        return nullptr;
    }

    CabinetFixtures::TempFolder mFolder;
};

TEST_F (CabinetDescriptionReader, APackageNamedLikeABuiltInUpdatesTheBuiltInEntry)
{
    // A copy, not a reference: the entry is changed in place by the call below, and a reference
    // would show the new values on both sides of the comparisons.
    const auto builtIn = gOfficialCabinets.getReference (0);
    ASSERT_EQ (builtIn.CabName, "Caldora");
    auto root = rootWith ({{"Hauteur", "333"}, {"Version", "2"}});
    root->createNewChildElement ("CabDsc")->addTextElement ("Re-described");

    parseCabinetDescription (writePackage ("Caldora", *root));

    // Still two entries: the base name of the path matched an existing CabName, so that entry was
    // updated and none was appended.
    ASSERT_EQ (gOfficialCabinets.size(), 2);
    const auto& entry = gOfficialCabinets.getReference (0);
    EXPECT_EQ (entry.CabName, "Caldora");
    EXPECT_EQ (entry.Hauteur, 333);
    EXPECT_EQ (entry.CabDsc, "Re-described");
    // No picture file: the built-in's picture stays, as do its pictures and header.
    EXPECT_EQ (entry.CabPicture, builtIn.CabPicture);
    EXPECT_EQ (entry.CabImage, builtIn.CabImage);
    EXPECT_EQ (juce::String (entry.getHeaderName()), builtIn.getHeaderName());
    // The neighbour keeps its place, so the update has not reordered the catalogue.
    EXPECT_EQ (gOfficialCabinets.getReference (1).CabName, "Morvenna");
}

TEST_F (CabinetDescriptionReader, ACabinetWithoutAnEntryIsAppendedUnderItsBaseName)
{
    auto root = rootWith ({{"Version", "2"}, {"Size", "3"}, {"Studio", "Annex"}});
    parseCabinetDescription (writePackage ("Annex Cab", *root));

    ASSERT_EQ (gOfficialCabinets.size(), 3);
    const auto& entry = gOfficialCabinets.getReference (2);
    EXPECT_EQ (entry.CabName, "Annex Cab");
    EXPECT_EQ (entry.CabSize, 3);
    EXPECT_EQ (entry.Studio, "Annex");
    // The new entry is known by its base name only; the path that was passed in is not stored in
    // it.
    EXPECT_TRUE (entry.CabPath.isEmpty());
    EXPECT_EQ (entry.CabType, kCabTypeGuitar); // a missing instrument reads 0
}

// Merging the same package twice lists its names twice.
TEST_F (CabinetDescriptionReader, ASecondMergeAppendsTheListsAgain)
{
    auto root = rootWith ({{"Version", "2"}});
    addNames (*root, "mics", {"Dyn 57", "Cond 87"});
    addNames (*root, "catgs", {"Vintage"});
    const auto path = writePackage ("Morvenna", *root);
    // A copy of the entry before the merges, since the built-in may have names of its own that the
    // expected lists must begin with.
    const auto before = *entryNamed ("Morvenna");

    parseCabinetDescription (path);
    parseCabinetDescription (path);

    // Expected order: the entry's own names, then the package's names once for each merge. Names
    // already present are not filtered out.
    juce::StringArray mics (before.CabMics);
    mics.addArray (juce::StringArray ({"Dyn 57", "Cond 87", "Dyn 57", "Cond 87"}));
    juce::StringArray catgs (before.CabCatgs);
    catgs.addArray (juce::StringArray ({"Vintage", "Vintage"}));
    EXPECT_EQ (entryNamed ("Morvenna")->CabMics, mics);
    EXPECT_EQ (entryNamed ("Morvenna")->CabCatgs, catgs);
}

// Whatever is wrong with a package, the catalogue stays as it was and nothing
// is logged.
TEST_F (CabinetDescriptionReader, AMissingOrUnreadablePackageChangesNothing)
{
    auto root = rootWith ({{"Hauteur", "999"}, {"Version", "2"}});
    const auto text = root->toString();
    const auto zlib = CabinetPackageWriter::compressDocument (*root);
    // A sound zlib stream whose 14 bytes of content are not XML, so it passes decompression and
    // fails only at parsing.
    const auto notXml = CabinetPackageWriter::compress ("no markup here", 14);

    // Each function puts one kind of broken package in place and returns the path to pass to the
    // reader. The lambdas capture the buffers above by reference, so the table must not outlive
    // them.
    const struct
    {
        const char* what;
        std::function<juce::String (const juce::File& package)> make; // returns the data file path
    } cases[] = {
        {"no package", [] (const juce::File& p) { return p.withFileExtension (".obl").getFullPathName(); }},
        {"a folder",
         [] (const juce::File& p)
         {
             p.createDirectory();
             return p.withFileExtension (".obl").getFullPathName();
         }},
        {"plain XML, not zlib",
         [&] (const juce::File& p)
         {
             p.replaceWithText (text);
             return p.withFileExtension (".obl").getFullPathName();
         }},
        {"an empty file",
         [] (const juce::File& p)
         {
             p.replaceWithData ("", 0);
             return p.withFileExtension (".obl").getFullPathName();
         }},
        {"zlib of no XML",
         [&] (const juce::File& p)
         {
             p.replaceWithData (notXml.getData(), notXml.getSize());
             return p.withFileExtension (".obl").getFullPathName();
         }},
        {"cut in half",
         [&] (const juce::File& p)
         {
             // Half of the stream still begins as proper zlib, so the failure appears only once
             // reading is under way.
             p.replaceWithData (zlib.getData(), zlib.getSize() / 2);
             return p.withFileExtension (".obl").getFullPathName();
         }},
        {"an empty path", [] (const juce::File&) { return juce::String(); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The package bears the name of the first built-in, so a merge that went ahead would set
        // that entry's Hauteur to 999. What the previous case left is removed recursively, because
        // one case creates a folder under this name.
        const auto package = mFolder.get().getChildFile ("Caldora.pmcab");
        package.deleteRecursively();
        // Taken before the call, so that only what this case logs is looked at.
        const testhelpers::LogMark mark;
        parseCabinetDescription (c.make (package));
        ASSERT_EQ (gOfficialCabinets.size(), 2);
        EXPECT_NE (gOfficialCabinets.getReference (0).Hauteur, 999);
        EXPECT_TRUE (mark.since().isEmpty()) << mark.since();
    }
}

TEST_F (CabinetDescriptionReader, TheCPictureBesideTheDataFileIsReadForVersionTwoOnly)
{
    // The name is the base name plus "C", with no extension to tell the format. The size of 7 x 5
    // differs from the helper's default, so it identifies this file's picture.
    writeFile ("VintageC", pngOf (solidPicture (juce::Colours::orange, 7, 5)));
    // Lands at index 2, behind the two built-ins; the loop below uses that index directly.
    addOfficialCabinet (headerRecord());

    const struct
    {
        const char* version;
        bool readsPicture;
    } cases[] = {{"1", false}, {"2", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        // Cleared for each case, so that a valid picture afterwards can only come from this call.
        gOfficialCabinets.getReference (2).CabPicture = {};
        parseCabinetDescription (writePackage ("Vintage", *rootWith ({{"Version", c.version}})));
        const auto& picture = entryNamed ("Vintage")->CabPicture;
        ASSERT_EQ (picture.isValid(), c.readsPicture);
        if (c.readsPicture)
        {
            EXPECT_EQ (picture.getWidth(), 7);
            EXPECT_EQ (picture.getHeight(), 5);
            // The middle pixel of a 7 x 5 image, counting from 0.
            EXPECT_EQ (picture.getPixelAt (3, 2), juce::Colours::orange);
        }
    }
}

// A picture file that does not decode, or whose header claims a size the
// reader will not allocate, leaves the picture the entry had; the size is
// logged.
TEST_F (CabinetDescriptionReader, AnUnusablePictureLeavesTheEntrysPicture)
{
    const auto png = pngOf (solidPicture (juce::Colours::red, 2, 2));
    // A separate copy of the bytes, as the untouched PNG is still needed for the truncated case.
    auto huge = png;
    // A PNG starts with 8 bytes of signature, then the first chunk's 4-byte length and 4-byte
    // type, so the IHDR data begins at byte 16 with width and height, four bytes each, highest
    // byte first. 00 01 86 A0 is 100000 and 00 00 27 10 is 10000.
    auto* ihdr = static_cast<juce::uint8*> (huge.getData()) + 16;
    const juce::uint8 width[] = {0, 1, 0x86, 0xA0}, height[] = {0, 0, 0x27, 0x10}; // 100000 x 10000
    std::memcpy (ihdr, width, 4);
    std::memcpy (ihdr + 4, height, 4);
    // The chunk's CRC covers its type and data.
    const auto crc = crc32 (0, ihdr - 4, 17);
    const juce::uint8 crcBytes[] = {(juce::uint8) (crc >> 24), (juce::uint8) (crc >> 16), (juce::uint8) (crc >> 8),
                                    (juce::uint8)crc};
    // The checksum follows the 13 data bytes directly, again with the highest byte first.
    std::memcpy (ihdr + 13, crcBytes, 4);

    // 30 bytes hold the signature, the whole IHDR data (up to byte 29) and one byte of its
    // checksum, so the size is there but no pixels are. Only the excessive size is expected to be
    // logged.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* logged; // null: nothing
    } cases[] = {
        {"not an image", juce::MemoryBlock ("not a PNG", 9), nullptr},
        {"a truncated PNG", juce::MemoryBlock (png.getData(), 30), nullptr},
        {"a size too large", huge, "Cabinet picture of 100000 x 10000 pixels is too large, not read: VintageC"},
    };
    auto record = headerRecord();
    record.CabPicture = solidPicture (juce::Colours::green);
    addOfficialCabinet (record);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeFile ("VintageC", c.bytes);
        const testhelpers::LogMark mark;
        // The Hauteur shows that the rest of the description is merged even though the picture
        // cannot be used.
        parseCabinetDescription (writePackage ("Vintage", *rootWith ({{"Version", "2"}, {"Hauteur", "5"}})));
        EXPECT_EQ (entryNamed ("Vintage")->Hauteur, 5);
        // Compares shared pixel data, so it also rules out that the green picture was replaced by
        // an equal-looking one.
        EXPECT_EQ (entryNamed ("Vintage")->CabPicture, record.CabPicture);
        if (c.logged != nullptr)
            EXPECT_TRUE (mark.since().contains (c.logged)) << mark.since();
        else
            EXPECT_TRUE (mark.since().isEmpty()) << mark.since();
    }
}

// A refused package is logged with its file name and changes nothing.
TEST_F (CabinetDescriptionReader, ARefusedPackageIsLoggedAndChangesNothing)
{
    // The root plus 1000 children makes 1001 elements, one over the limit. None of them is closed,
    // yet the reason logged is the count and not the missing end tags.
    juce::String text ("<Cabinet Hauteur=\"999\">");
    for (int i = 0; i < kMaxCabinetDescriptionElements; ++i)
        text << "<a>";
    const testhelpers::LogMark mark;
    // The byte count excludes the terminating zero, so the package holds just the markup.
    writeFile ("Caldora.pmcab", CabinetPackageWriter::compress (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    parseCabinetDescription (dataFilePath ("Caldora"));

    EXPECT_NE (gOfficialCabinets.getReference (0).Hauteur, 999);
    EXPECT_TRUE (mark.since().contains ("Cabinet description not read, it has more than 1000 elements: Caldora.pmcab"))
        << mark.since();
}

// On a worker the reading happens there and the merge on the message thread,
// which the worker waits for.
TEST_F (CabinetDescriptionReader, OnAWorkerTheMergeWaitsForTheMessageThread)
{
    // Written before the worker starts. The worker's function captures the path by reference, and
    // as path is declared first it is destroyed after the worker.
    const auto path = writePackage ("Caldora", *rootWith ({{"Hauteur", "444"}}));
    testhelpers::TestWorker worker ([&path] (testhelpers::TestWorker&) { parseCabinetDescription (path); },
                                    "Description reader");
    worker.launch();

    // This thread has to keep handling messages while it waits. If it simply blocked until the
    // worker ended, the worker would be waiting for the merge and neither could go on.
    ASSERT_TRUE (testhelpers::pumpUntil ([&worker] { return worker.finished.load(); }));
    EXPECT_TRUE (worker.caught.empty()) << worker.caught;
    // Checked only once the worker has finished, so the merge has been done by then. Hauteur needs
    // no version, which is why the package carries none.
    EXPECT_EQ (gOfficialCabinets.getReference (0).Hauteur, 444);
}
} // namespace
