// The store's catalogue replies read into records: attribute reading,
// promotions, categories, the product list and one product with its local
// package, and the check that keeps a name from a reply from becoming a path
// outside the cabinet folder.
#include "CabinetPackageWriter.h"
#include "support/TestHelpers.h"

#include "core/Logging.h"
#include "network/StoreReplies.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
// The log lines written since it was made.
struct LogSince
{
    // The log length is taken on construction, so make this right before the call under test:
    // lines written earlier are left out, later ones are all in text().
    int miStart = getLogTextCopy().length();
    juce::String text() const { return getLogTextCopy().substring (miStart); }
};

// A gtest ASSERT can't be used in a function that returns a value, so text that doesn't parse is
// recorded as a failure and a null pointer is still returned.
std::unique_ptr<juce::XmlElement> element (const juce::String& xml)
{
    auto parsed = juce::parseXML (xml);
    EXPECT_NE (parsed, nullptr) << xml;
    return parsed;
}

// Joins the fields as id, name, threshold, percent, free cabinets and the free-cabinet mark, so
// one string comparison covers the whole record and a failure prints it. Adding a field here means
// changing the expected strings below.
juce::String promotionText (const StorePromotion& p)
{
    return juce::String (p.miId) + "|" + p.msName + "|" + juce::String (p.miThreshold) + "|" +
           juce::String (p.miPercent) + "|" + juce::String (p.miFreeCabs) + "|" + juce::String (p.miIsFreeCab);
}

// The ids stay in their stored order, which makes that order part of what the category test
// checks.
juce::String idsText (const juce::Array<int>& ids)
{
    juce::StringArray parts;
    for (int id : ids)
        parts.add (juce::String (id));
    return parts.joinIntoString (",");
}

// The order is id, name, description, cabinet count, ids, bought count, in-cart count.
// "4|Mixed||2|9,8|1|0" is category 4 without a description, holding cabinets 9 and 8, one of them
// bought.
juce::String categoryText (const StoreCategory& c)
{
    return juce::String (c.miCatId) + "|" + c.msCatName + "|" + c.msCatDescription + "|" + juce::String (c.miCabCount) +
           "|" + idsText (c.maCabIds) + "|" + juce::String (c.miBoughtCount) + "|" + juce::String (c.miInCartCount);
}

// A temporary cabinet folder, removed at the end.
struct CabinetFolder
{
    CabinetFolder() { folder = testhelpers::makeUniqueTempFolder ("vandrel-store-replies-"); }
    // Runs even when an ASSERT leaves the test early. It removes this folder and its contents, not
    // files written beside it.
    ~CabinetFolder() { folder.deleteRecursively(); }

    // A package "<name>.pmcab" with a description of the given version.
    void writePackage (const juce::String& name, int version, const juce::String& description = "A warm cabinet",
                       int instrument = 1, const juce::String& studio = "North Room") const
    {
        // The defaults describe a package that can be listed, so a test passes just what it
        // varies. The version matters most: readStoreCabinet skips a package whose version is 1.
        auto root = CabinetPackageWriter::makeRoot();
        root->setAttribute ("Version", version);
        root->setAttribute ("Instrument", instrument);
        root->setAttribute ("Studio", studio);
        root->setAttribute ("Size", 4);
        root->setAttribute ("InfDate", "2020-03-04");
        root->createNewChildElement ("CabDsc")->addTextElement (description);
        auto* mics = root->createNewChildElement ("mics");
        mics->createNewChildElement ("mic")->setAttribute ("name", "Dyn 57");
        // The name may hold "../", which getChildFile resolves, so a package can also be placed
        // beside the folder. A failed ASSERT returns from this method alone; the calling test is
        // marked failed but goes on.
        ASSERT_TRUE (CabinetPackageWriter::writePackage (folder.getChildFile (name + ".pmcab"), *root));
    }

    juce::File folder;
};
} // namespace

//==============================================================================
TEST (StoreReplies, AttributesReadAsTheStoreWritesThem)
{
    struct Case
    {
        const char* value; // nullptr: absent
        int integer;
        double decimal;
        bool flag;
    };
    // Integers skip leading blanks, take an optional sign and stop at the first character that
    // isn't a digit, so "4x12" gives 4 and "3.5" gives 3; values out of range stop at the int
    // limits. A decimal too large for a double reads as 0. A flag looks at the first character
    // after blanks: 1, t or y in either case is true, so "1e999" is true while "42" is false.
    const Case cases[] = {
        {nullptr, 0, 0.0, false},
        {"", 0, 0.0, false},
        {"42", 42, 42.0, false},
        {"  -7", -7, -7.0, false},
        {"+3", 3, 3.0, false},
        {"4x12", 4, 4.0, false},
        {"x4", 0, 0.0, false},
        {"3.5", 3, 3.5, false},
        {"99999999999", std::numeric_limits<int>::max(), 99999999999.0, false},
        {"-99999999999", std::numeric_limits<int>::min(), -99999999999.0, false},
        {"1e999", 1, 0.0, true},
        {"1", 1, 1.0, true},
        {"true", 0, 0.0, true},
        {"  Yes", 0, 0.0, true},
        {"T", 0, 0.0, true},
        {"y", 0, 0.0, true},
        {"false", 0, 0.0, false},
        {"no", 0, 0.0, false},
        {"0", 0, 0.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value == nullptr ? "absent" : c.value);
        juce::XmlElement e ("product");
        // Without a value the attribute is left off altogether. The table expects absent and empty
        // to read the same.
        if (c.value != nullptr)
            e.setAttribute ("v", c.value);
        EXPECT_EQ (readStoreInt (e, "v"), c.integer);
        EXPECT_DOUBLE_EQ (readStoreDecimal (e, "v"), c.decimal);
        EXPECT_EQ (readStoreBool (e, "v"), c.flag);
    }
}

TEST (StoreReplies, PriceCarriesTheTaxAndTheRateRoundsHalvesToEven)
{
    EXPECT_EQ (storePriceWithTax (10.0, 20.0f), 12.0f);
    EXPECT_EQ (storePriceWithTax (10.0, 0.0f), 10.0f);
    EXPECT_EQ (storePriceWithTax (9.99, 0.0f), 9.99f);
    // 19.9 * 1.055 has no exact float value, so this line allows a few units of rounding error
    // where the lines above ask for equality.
    EXPECT_FLOAT_EQ (storePriceWithTax (19.9, 5.5f), 20.9945f);

    // Halves go to the even neighbour: 3.5 gives 4, 2.5 gives 2 and -1.5 gives -2. Not-a-number
    // becomes 0, and a rate beyond the int range stops at its maximum instead of overflowing in
    // the conversion.
    const struct
    {
        double rate;
        int rounded;
    } rates[] = {{3.5, 4},
                 {2.5, 2},
                 {0.5, 0},
                 {4.49, 4},
                 {4.51, 5},
                 {-1.5, -2},
                 {5.0, 5},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {1e300, std::numeric_limits<int>::max()}};
    for (const auto& r : rates)
        EXPECT_EQ (roundStoreRate (r.rate), r.rounded) << r.rate;
}

TEST (StoreReplies, PromotionsAreOneKindSortedById)
{
    struct Case
    {
        const char* label;
        const char* reply;
        std::vector<juce::String> promotions;
    };
    // One free-cab element drops every discount in the reply, so the first case keeps offer 9
    // alone. In its text "9|Nine free|5|0|2|1", enabledAfter fills the threshold, the percent
    // stays 0, and the last 1 marks the kind. Element names match in any letter case, as DISCOUNT
    // shows.
    const Case cases[] = {
        {"free cabinets win over discounts",
         "<promos><discount discountID='4' discountName='Four' discountQuantity='3' discountPercent='10'/>"
         "<free-cab index='9' discountName='Nine free' enabledAfter='5' numberOfFreeCab='2'/>"
         "<discount discountID='1' discountName='One' discountQuantity='2' discountPercent='5'/></promos>",
         {"9|Nine free|5|0|2|1"}},
        {"discounts sorted by id",
         "<promos><discount discountID='7' discountName='Seven' discountQuantity='7' discountPercent='70'/>"
         "<discount discountID='2' discountName='Two' discountQuantity='2' discountPercent='20'/>"
         "<DISCOUNT discountID='5' discountName='Five' discountQuantity='5' discountPercent='50'/></promos>",
         {"2|Two|2|20|0|0", "5|Five|5|50|0|0", "7|Seven|7|70|0|0"}},
        {"attributes missing read as zero", "<p><free-cab/></p>", {"0||0|0|0|1"}},
        {"no offers", "<promos/>", {}},
        {"empty reply", "", {}},
        {"not XML", "Fatal error: database gone", {}},
        {"refused", "false", {}},
        {"a document type is refused",
         "<!DOCTYPE p [<!ENTITY a 'aaaaaaaaaa'>]><p><discount discountID='1' discountName='&a;'/></p>",
         {}},
    };
    // No offers, a refusal and a malformed reply all give an empty array, so a caller can't tell
    // them apart from the result.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<juce::String> got;
        for (const auto& p : readPromotionsReply (c.reply))
            got.push_back (promotionText (p));
        EXPECT_EQ (got, c.promotions);
    }
}

TEST (StoreReplies, CategoriesListTheirIdsOnceAndComeLargestFirst)
{
    struct Case
    {
        const char* label;
        const char* reply;
        std::vector<juce::String> categories;
    };
    // Only the attribute values count as ids, not their names. Ids not bought come first: 11, 12,
    // 11 bought and 20, 21 not bought give 20,21,11,12, a count of 4 with 2 bought. An id found in
    // both lists stays with the bought ones, so "Mixed" becomes 9,8.
    const Case cases[] = {
        {"not bought first, each id once",
         "<cats><category catID='3' catName='Bass' catDescription='Low end'>"
         "<cabsBought a='11' b='12' c='11'/><cabsNotBought x='20' y='21'/></category></cats>",
         {"3|Bass|Low end|4|20,21,11,12|2|0"}},
        {"a category without cabinets is not listed",
         "<cats><category catID='1' catName='Empty'><cabsBought/><cabsNotBought/></category>"
         "<category catID='2' catName='None'/></cats>",
         {}},
        {"equal counts keep the reply's order",
         "<cats><category catID='1' catName='Three'><cabsNotBought a='1' b='2' c='3'/></category>"
         "<category catID='2' catName='FiveA'><cabsNotBought a='1' b='2' c='3' d='4' e='5'/></category>"
         "<category catID='3' catName='FiveB'><cabsBought a='1' b='2' c='3' d='4' e='5'/></category></cats>",
         {"2|FiveA||5|1,2,3,4,5|0|0", "3|FiveB||5|1,2,3,4,5|5|0", "1|Three||3|1,2,3|0|0"}},
        {"an owned cabinet listed in both is listed as bought",
         "<cats><category catID='4' catName='Mixed'><cabsBought a='8'/><cabsNotBought a='8' b='9'/></category></cats>",
         {"4|Mixed||2|9,8|1|0"}},
        {"only the first of each id list counts",
         "<cats><category catID='5' catName='Twice'><cabsBought a='1'/><cabsBought a='2'/></category></cats>",
         {"5|Twice||1|1|1|0"}},
        {"refused", "false", {}},
        {"not XML", "<cats><category", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<juce::String> got;
        for (const auto& category : readCategoriesReply (c.reply))
            got.push_back (categoryText (category));
        EXPECT_EQ (got, c.categories);
    }
}

TEST (StoreReplies, ProductListReplyIsTold)
{
    using Status = ProductListReply::Status;
    struct Case
    {
        const char* reply;
        bool requireTaxRate;
        Status status;
        float taxRate;
        int products;
    };
    // A taxRate element without a value counts as present and gives 0, while a missing element
    // fails when the rate is required. In the last case the text between the elements is not
    // counted, leaving three products.
    const Case cases[] = {
        {"false", true, Status::refused, 0.0f, 0},
        {"", true, Status::notXml, 0.0f, 0},
        {"<r><products>", true, Status::notXml, 0.0f, 0},
        {"<r><products/></r>", true, Status::noTaxRate, 0.0f, 0},
        {"<r><products><p name='a'/></products></r>", false, Status::ok, 0.0f, 1},
        {"<r><taxRate value='19.6'/></r>", true, Status::noProducts, 19.6f, 0},
        {"<r><taxRate/><products/></r>", true, Status::ok, 0.0f, 0},
        {"<r><taxRate value='20'/><products><p/><q/>text<r/></products></r>", true, Status::ok, 20.0f, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        const auto reply = readProductListReply (c.reply, c.requireTaxRate);
        EXPECT_EQ (reply.status, c.status);
        // The rate is compared just for the two statuses that come after the rate has been dealt
        // with; for the others its value is left open.
        if (c.status == Status::ok || c.status == Status::noProducts)
        {
            EXPECT_FLOAT_EQ (reply.mfTaxRate, c.taxRate);
        }
        // Checked for every status, so getProducts must be callable on a refused or malformed
        // reply and give an empty list.
        EXPECT_EQ (reply.getProducts().size(), c.products);
    }
}

TEST (StoreReplies, OnlyPlainCabinetNamesBecomeFileNames)
{
    const juce::File folder ("/tmp/vandrel-cabinets");
    // A single dot inside a name is fine, as in "a.b", while "a..b" is refused below. Blanks,
    // brackets, ampersands and accented letters pass too.
    const char* good[] = {"Vintage 4x12", "Caldora-2", "Orange (1972)", "Rock & Roll", "a.b", "Ünïcode Cab"};
    for (const auto* name : good)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (isSafeCabinetName (juce::CharPointer_UTF8 (name)));
        const auto file = cabinetFileIn (folder, juce::CharPointer_UTF8 (name), ".pmcab");
        // This is the property the name check protects: the file lies directly in the cabinet
        // folder, under the unchanged name plus the extension.
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_EQ (file.getFileName(), juce::String (juce::CharPointer_UTF8 (name)) + ".pmcab");
    }

    // Covers path separators of both kinds, a drive colon, double dots, control characters, a
    // trailing blank or dot, a leading tilde, wildcards and other reserved characters, and a name
    // one character over the limit.
    const juce::String bad[] = {"",
                                ".",
                                "..",
                                "../evil",
                                "a/b",
                                "a\\b",
                                "/etc/passwd",
                                "C:cab",
                                "a..b",
                                "tab\tname",
                                "new\nline",
                                juce::String ("nul") + juce::String::charToString (1),
                                "trailing ",
                                "trailing.",
                                "~",
                                "~root",
                                "star*",
                                "what?",
                                "pipe|",
                                "<tag>",
                                "quote\"",
                                juce::String::repeatedString ("x", kMaxCabinetNameChars + 1)};
    for (const auto& name : bad)
    {
        // Some of these names hold control characters, so the trace shows them in escaped form.
        SCOPED_TRACE (printableStoreText (name));
        EXPECT_FALSE (isSafeCabinetName (name));
        // A refused name gives an empty juce::File, so a caller has to test for that before using
        // the path.
        EXPECT_EQ (cabinetFileIn (folder, name, ".pmcab"), juce::File());
    }
    // A good name is not enough: without a cabinet folder there is no file either.
    EXPECT_EQ (cabinetFileIn (juce::File(), "Vintage", ".pmcab"), juce::File());
    // The limit itself is allowed; the last name in the list above is one longer and refused.
    EXPECT_TRUE (isSafeCabinetName (juce::String::repeatedString ("x", kMaxCabinetNameChars)));
    // Control characters become \x and two hex digits. The "b" after "0a" is the letter from the
    // input, not a third digit.
    EXPECT_EQ (printableStoreText ("a\nb\x01"), "a\\x0ab\\x01");
}

//==============================================================================
TEST (StoreReplies, AListedProductIsReadWithItsLocalPackage)
{
    CabinetFolder cabinets;
    // The description is encoded twice. The first decoding leaves "Caf&eacute; &amp; bar" and the
    // second gives the accented text with a plain ampersand, so losing either step fails the check
    // below.
    cabinets.writePackage ("Vintage 4x12", 2, "Caf&amp;eacute; &amp;amp; bar", 1, "North Room");
    const auto product = element ("<p name='Vintage 4x12' id='17' onSale='1' cabBought='0' cabSize='4x12'"
                                  " cabRate='3.5' rated='1' cabPrice='10' isDiscountable='2' infDate='2020-03-04'/>");

    CabinetDescription description;
    StoreCabItem item;
    // Made after the package is written, so the empty log checked below covers the read alone.
    const LogSince log;
    ASSERT_TRUE (readStoreCabinet (*product, 20.0f, cabinets.folder, description, item));
    EXPECT_EQ (log.text(), "");

    EXPECT_EQ (item.miId, 17);
    EXPECT_EQ (item.msName, "Vintage 4x12");
    EXPECT_EQ (item.msExtra, "");
    // Decoded when the package is read, and once more for the store.
    EXPECT_EQ (item.msDescription, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 & bar")));
    EXPECT_EQ (item.msCabSize, "4x12");
    // The instrument and the studio come from the package, since the product element has neither;
    // the price, rate and size text come from the reply.
    EXPECT_EQ (item.miInstrument, 1);
    // 3.5 lies halfway and goes to the even 4.
    EXPECT_EQ (item.miRate, 4);
    EXPECT_FALSE (item.mbBought);
    // 10 plus the 20 percent tax passed in.
    EXPECT_EQ (item.mfPrice, 12.0f);
    EXPECT_TRUE (item.mbRated);
    EXPECT_EQ (item.msStudio, "North Room");
    // The reply says '2', which the flag rule would read as false, so this attribute can't be read
    // with readStoreBool.
    EXPECT_TRUE (item.mbDiscountable);

    EXPECT_EQ (description.CabName, "Vintage 4x12");
    EXPECT_TRUE (description.CabInMemory);
    EXPECT_EQ (description.CabSizeText, "4x12");
    EXPECT_EQ (description.CabStoreId, 17);
    // Instrument 1 stays a number in the item but becomes the bass cabinet type in the
    // description.
    EXPECT_EQ (description.CabType, kCabTypeBass);
    EXPECT_EQ (description.Studio, "North Room");
    EXPECT_EQ (description.CabMics, juce::StringArray ("Dyn 57"));
}

TEST (StoreReplies, AProductThatCannotBeListedIsSkippedWithItsLogLine)
{
    CabinetFolder cabinets;
    cabinets.writePackage ("Current", 2);
    cabinets.writePackage ("Old", 1);
    cabinets.folder.getChildFile ("Broken.pmcab").replaceWithText ("not a package");
    // A directory with a package's name exists on disk, so a check for existence alone would take
    // it for a package.
    cabinets.folder.getChildFile ("Folder.pmcab").createDirectory();
    // Beside the folder, where a name climbing out of it would lead.
    cabinets.writePackage ("../Outside", 2);

    struct Case
    {
        const char* label;
        const char* product;
        const char* log; // expected lines, "" for none
    };
    // Skipping is silent when a product isn't offered or its package is missing or too old. A
    // missing name, an unreadable package and a refused name each write one line. The line break
    // in the last name is logged as \x0a, which keeps the entry on one line.
    const Case cases[] = {
        {"no name", "<p onSale='1'/>", "Err 610\n"},
        {"neither on sale nor bought", "<p name='Current' onSale='0' cabBought='0'/>", ""},
        {"no package", "<p name='Missing' onSale='1'/>", ""},
        {"a folder in place of the package", "<p name='Folder' onSale='1'/>", ""},
        {"a description older than version 2", "<p name='Old' onSale='1'/>", ""},
        {"a package without XML", "<p name='Broken' cabBought='1'/>", "Err 615 cabName = Broken\n"},
        {"a name climbing out of the folder", "<p name='../Outside' onSale='1'/>",
         "Refused store cabinet name: ../Outside\n"},
        {"a name with a line break", "<p name='Cur&#10;rent' onSale='1'/>",
         "Refused store cabinet name: Cur\\x0arent\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto product = element (c.product);
        CabinetDescription description;
        StoreCabItem item;
        // Made anew for each case, so a line from one case can't count for the next.
        const LogSince log;
        EXPECT_FALSE (readStoreCabinet (*product, 0.0f, cabinets.folder, description, item));
        EXPECT_EQ (log.text(), c.log);
        // A skipped product must leave both output records as they were, even when the read got as
        // far as opening the package.
        EXPECT_EQ (item.miId, 0);
        EXPECT_TRUE (description.CabName.isEmpty());
    }

    // Bought but no longer on sale is still listed.
    const auto bought = element ("<p name='Current' onSale='0' cabBought='yes' id='3'/>");
    // Fresh records, and cabBought is 'yes' here, so the flag rule for words is used as well.
    CabinetDescription description;
    StoreCabItem item;
    EXPECT_TRUE (readStoreCabinet (*bought, 0.0f, cabinets.folder, description, item));
    EXPECT_TRUE (item.mbBought);
    // This package lies beside the temporary folder, where the CabinetFolder destructor doesn't
    // reach.
    cabinets.folder.getParentDirectory().getChildFile ("Outside.pmcab").deleteFile();
}
