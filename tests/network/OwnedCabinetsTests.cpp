// The information dates of the account's cabinets, the check of a local
// package against the store's date, and the information file written whole
// or not at all.
#include "CabinetPackageWriter.h"
#include "support/TestHelpers.h"

#include "network/OwnedCabinets.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A folder of its own for each test, removed with its contents when the test ends, even after a
// failed check.
struct TemporaryFolder
{
    TemporaryFolder() { folder = testhelpers::makeUniqueTempFolder ("vandrel-owned-cabinets-"); }
    ~TemporaryFolder()
    {
        // A test may leave files at 0444, so permissions are opened up, in subfolders too, before
        // the folder is deleted.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            chmod (f.getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }

    // Writes a package into the folder and returns its path. A null infDate leaves the attribute
    // out, which is a different case from an empty one. Calling it again with the same name reuses
    // the same path.
    juce::File writePackage (const juce::String& name, const char* infDate) const
    {
        auto root = CabinetPackageWriter::makeRoot();
        root->setAttribute ("Version", 2);
        if (infDate != nullptr)
            root->setAttribute ("InfDate", infDate);
        const auto file = folder.getChildFile (name + ".pmcab");
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so need
        // a void function.
        EXPECT_TRUE (CabinetPackageWriter::writePackage (file, *root));
        return file;
    }

    juce::File folder;
};

juce::int64 day (const char* text)
{
    return storeInfoDayOf (text);
}
} // namespace

TEST (OwnedCabinets, InformationDatesCompareAsDays)
{
    // The default and the store's "no date" are one day.
    EXPECT_EQ (day (""), day ("2000-01-01"));
    EXPECT_EQ (day ("0000-00-00"), day ("2000-01-01"));
    EXPECT_EQ (day ("0-0-0"), day ("2000-01-01"));

    // Each pair must be strictly ordered. "2020-1-9" sorts after "2020-01-10" as text, since '1'
    // is greater than '0', so parts have to be compared as numbers. A bare "2021" comes before 1
    // January 2021, so a missing part does not count as 1. The pair around 1970 crosses the Unix
    // epoch, where a day count may change sign.
    const struct
    {
        const char* earlier;
        const char* later;
    } orders[] = {
        {"2000-01-01", "2000-01-02"}, {"1999-12-31", "2000-01-01"}, {"2019-02-28", "2019-03-01"},
        {"2020-02-29", "2020-03-01"}, {"2020-1-9", "2020-01-10"},   {"2021", "2021-01-01"},
        {"2021-05", "2021-05-02"},    {"1969-12-31", "1970-01-01"}, {"0000-00-00", "2000-01-02"},
    };
    for (const auto& o : orders)
        EXPECT_LT (day (o.earlier), day (o.later)) << o.earlier << " < " << o.later;

    // Written differently, the same day.
    EXPECT_EQ (day ("2020-01-09"), day ("2020-1-9"));
    EXPECT_EQ (day ("2020-13-01"), day ("2021-01-01"));
    // Parts out of range roll over: month 13 is January of the next year, and day 0 of March is
    // the last day of February, the 29th in the leap year 2020.
    EXPECT_EQ (day ("2020-03-00"), day ("2020-02-29"));
    EXPECT_EQ (day (" 2020-03-04"), day ("2020-03-04"));
    // The values count whole days, so a difference between two of them is a number of days.
    EXPECT_EQ (day ("2020-03-04") - day ("2020-03-01"), 3);
    // Absurd parts stay numbers.
    EXPECT_LT (day ("99999999999-1-1"), day ("1000001-1-2"));
    // The month does not fit in 32 bits; the result must still lie after the start of 2000 instead
    // of wrapping to an earlier day.
    EXPECT_GT (day ("2000-99999999999-1"), day ("2000-01-01"));

    // A product spells the attribute "infDate", while a package's root has "InfDate"; XML
    // attribute names are case-sensitive. Without the attribute the product gets the default day.
    juce::XmlElement product ("p");
    EXPECT_EQ (productInfoDayOf (product), day ("2000-01-01"));
    product.setAttribute ("infDate", "0000-00-00");
    EXPECT_EQ (productInfoDayOf (product), day ("2000-01-01"));
    product.setAttribute ("infDate", "2024-06-30");
    EXPECT_EQ (productInfoDayOf (product), day ("2024-06-30"));
}

// Information is needed when the package's day is strictly before the store's; an equal or newer
// day is current. A missing date counts as 2000-01-01, so it is current against the store's "no
// date" but needed against 2000-01-02.
TEST (OwnedCabinets, APackageNeedsItsInformationWhenMissingOrOlder)
{
    TemporaryFolder cabinets;
    const struct
    {
        const char* label;
        const char* packageDate; // nullptr: no "InfDate"
        const char* serverDate;
        InfoCheck check;
    } cases[] = {
        {"same day", "2020-03-04", "2020-03-04", InfoCheck::current},
        {"same day written differently", "2020-3-4", "2020-03-04", InfoCheck::current},
        {"older", "2020-03-03", "2020-03-04", InfoCheck::needed},
        {"newer", "2021-01-01", "2020-03-04", InfoCheck::current},
        {"no date against the store's none", nullptr, "0000-00-00", InfoCheck::current},
        {"no date against the default", nullptr, "2000-01-01", InfoCheck::current},
        {"the default against the store's none", "2000-01-01", "0000-00-00", InfoCheck::current},
        {"no date against a later one", nullptr, "2000-01-02", InfoCheck::needed},
        {"the store's none locally", "0000-00-00", "2000-01-01", InfoCheck::current},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto package = cabinets.writePackage ("Cab", c.packageDate);
        EXPECT_EQ (checkCabinetInformation (package, storeInfoDayOf (c.serverDate)), c.check);
    }

    // With no file to read, the answer is "needed" even against the default day, which a package
    // without a date would satisfy.
    EXPECT_EQ (checkCabinetInformation (cabinets.folder.getChildFile ("Missing.pmcab"), day ("2000-01-01")),
               InfoCheck::needed);
    EXPECT_EQ (checkCabinetInformation (juce::File(), day ("2000-01-01")), InfoCheck::needed);
    // A folder bearing a package's name exists on disk but is treated like a missing file.
    const auto folderInPlace = cabinets.folder.getChildFile ("Folder.pmcab");
    folderInPlace.createDirectory();
    EXPECT_EQ (checkCabinetInformation (folderInPlace, day ("2000-01-01")), InfoCheck::needed);
    // A file that is there but cannot be read as a package gets its own result, distinct from
    // "needed".
    const auto broken = cabinets.folder.getChildFile ("Broken.pmcab");
    broken.replaceWithText ("plain text");
    EXPECT_EQ (checkCabinetInformation (broken, day ("2000-01-01")), InfoCheck::notXml);
}

TEST (OwnedCabinets, InformationAddressEscapesTheName)
{
    EXPECT_EQ (cabinetInformationUrl ("https://127.0.0.1:4443/cabinet-info/", "Vintage 4x12"),
               "https://127.0.0.1:4443/cabinet-info/Vintage%204x12.infocab");
    // A base address with or without a trailing slash gives one slash before the name. An
    // unescaped # would start the fragment and cut off the rest of the name.
    EXPECT_EQ (cabinetInformationUrl ("https://127.0.0.1:4443/cabinet-info", "Rock&Roll #1"),
               "https://127.0.0.1:4443/cabinet-info/Rock%26Roll%20%231.infocab");
}

TEST (OwnedCabinets, InformationFileIsWrittenWholeOrNotAtAll)
{
    TemporaryFolder cabinets;
    const auto target = cabinets.folder.getChildFile ("Cab.infocab");
    // Detects leftovers beside the target, such as a partly written temporary file. The target is
    // looked up at each call, so the expected count is 1 or 0 depending on the outcome.
    const auto onlyTargetLeft = [&]
    {
        const auto files = cabinets.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        return files.size() == (target.exists() ? 1 : 0);
    };

    struct Case
    {
        const char* label;
        bool existing;
        bool readOnly;
        // The number of bytes the transfer writes; up to 5 they are the start of "hello", so 3
        // sends "hel".
        juce::int64 bytes;
        // What the transfer callback reports at its end; false stands for a broken connection.
        bool completes;
        InfoFileWrite result;
        const char* content; // nullptr: no file afterwards
    };
    // A cut transfer leaves no file, not even the older one, whereas a read-only file keeps its
    // old text. The last case exceeds the limit by a single byte, and is refused although the
    // transfer itself reports success.
    const Case cases[] = {
        {"a complete body", false, false, 5, true, InfoFileWrite::written, "hello"},
        {"a complete body over an older file", true, false, 5, true, InfoFileWrite::written, "hello"},
        {"a transfer cut short", false, false, 3, false, InfoFileWrite::incomplete, nullptr},
        {"a transfer cut short over an older file", true, false, 3, false, InfoFileWrite::incomplete, nullptr},
        {"a read-only older file", true, true, 5, true, InfoFileWrite::readOnly, "older"},
        {"a body beyond the limit", false, false, kMaxInformationFileBytes + 1, true, InfoFileWrite::tooLarge, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The file may still be read-only from an earlier case, so it is made writable before
        // being deleted. When there is no file, chmod just fails and its result is ignored.
        chmod (target.getFullPathName().toRawUTF8(), 0644);
        target.deleteFile();
        if (c.existing)
            target.replaceWithText ("older");
        // The older text has to be in place before the write permission is taken away.
        if (c.readOnly)
            chmod (target.getFullPathName().toRawUTF8(), 0444);

        // Records whether the callback ran at all: a read-only target must be refused before
        // anything is transferred.
        bool transferred = false;
        const auto result =
            writeInformationFile (target,
                                  [&] (juce::OutputStream& out)
                                  {
                                      transferred = true;
                                      if (c.bytes > 5)
                                      {
                                          // The large body is sent as zeroed blocks of 1048576
                                          // bytes, with the remainder last; one block plus one
                                          // byte would go out as 1048576 and then 1. A refused
                                          // write ends the transfer early.
                                          juce::HeapBlock<char> block (1 << 20, true);
                                          for (juce::int64 left = c.bytes; left > 0; left -= 1 << 20)
                                              if (!out.write (block, (size_t)juce::jmin<juce::int64> (left, 1 << 20)))
                                                  return false;
                                          return c.completes;
                                      }
                                      out.write ("hello", (size_t)c.bytes);
                                      return c.completes;
                                  });
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (transferred, !c.readOnly);
        // Null means the file must be absent, which comparing the loaded text could not tell from
        // an empty file.
        if (c.content == nullptr)
        {
            EXPECT_FALSE (target.exists());
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), c.content);
        }
        EXPECT_TRUE (onlyTargetLeft());
    }
}
