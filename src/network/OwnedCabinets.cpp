/*
 * Turns date texts into day numbers, so that a local cabinet package can be compared with the
 * store's date, and stores a downloaded information file. Both sides of a comparison go through
 * storeInfoDayOf and so share its fallback and carry rules. For the download, writeInformationFile
 * owns the streams while the caller's transfer pushes bytes through LimitedOutputStream into a
 * temporary file, which takes the target's name only at the end. Nothing is kept between calls.
 */
#include "network/OwnedCabinets.h"

#include "cabinets/CabinetDescriptionReader.h"
#include "core/SharedHelpers.h"
#include "platform/FileReplacement.h"

namespace
{
// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
juce::int64 daysFromCivil (juce::int64 year, juce::int64 month, juce::int64 day)
{
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of the counted year.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: year -1 gives (-1 - 399) / 400 = -1, so yearOfEra is 399
    // and stays within 0..399.
    const juce::int64 era = (year >= 0 ? year : year - 399) / 400;
    const juce::int64 yearOfEra = year - era * 400;
    // March is month 0 here: 1 March gives day 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
    const juce::int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const juce::int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 2000-01-01 the year is 1999, era 4 and dayOfEra 146037, so the result is 584388 + 146037
    // - 719468 = 10957.
    return era * 146097 + dayOfEra - 719468;
}

juce::int64 floorDiv (juce::int64 a, juce::int64 b)
{
    // C++ division truncates towards zero, so -1 / 12 is 0 with remainder -1; the correction makes
    // it -1.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Passes bytes on until a limit, then refuses them.
class LimitedOutputStream final : public juce::OutputStream
{
public:
    LimitedOutputStream (juce::OutputStream& target, juce::int64 limit) : mTarget (target), miLimit (limit) {}

    bool write (const void* data, size_t size) override
    {
        // A block that would pass the limit is refused whole, but earlier blocks have already
        // reached the target. Subtracting keeps the sum from overflowing, and miWritten never
        // exceeds a non-negative limit.
        if ((juce::int64)size > miLimit - miWritten)
        {
            mbTooLarge = true;
            return false;
        }
        miWritten += (juce::int64)size;
        return mTarget.write (data, size);
    }
    void flush() override { mTarget.flush(); }
    juce::int64 getPosition() override { return miWritten; }
    bool setPosition (juce::int64) override { return false; }

    bool mbTooLarge = false;

private:
    juce::OutputStream& mTarget;
    juce::int64 miLimit;
    juce::int64 miWritten = 0;
};
} // namespace

juce::int64 storeInfoDayOf (const juce::String& text)
{
    juce::int64 parts[3] = {};
    int start = 0;
    for (int i = 0; i < 3; ++i)
    {
        const int dash = text.indexOfChar (start, '-');
        const auto part = dash < 0 ? text.substring (start) : text.substring (start, dash);
        // Kept far inside the range the day arithmetic can take.
        parts[i] = juce::jlimit ((juce::int64)-1000000, (juce::int64)1000000, readLeadingInteger (part));
        if (dash < 0)
            break;
        start = dash + 1;
    }
    // The recursion ends after one step, because the default date has non-zero parts.
    if (text.trim().isEmpty() || (parts[0] == 0 && parts[1] == 0 && parts[2] == 0))
        return storeInfoDayOf (kDefaultStoreInfoDate);

    // Months beyond 1..12 carry into the year; the day counts from the
    // month's first.
    const juce::int64 monthIndex = parts[1] - 1;
    // A bare "2024" has month 0 and day 0: monthIndex is -1, giving December 2023, and day 0 steps
    // back to 30 November 2023.
    const juce::int64 year = parts[0] + floorDiv (monthIndex, 12);
    const juce::int64 month = monthIndex - floorDiv (monthIndex, 12) * 12 + 1;
    return daysFromCivil (year, month, 1) + parts[2] - 1;
}

juce::int64 productInfoDayOf (const juce::XmlElement& product)
{
    return storeInfoDayOf (product.getStringAttribute ("infDate", kDefaultStoreInfoDate));
}

InfoCheck checkCabinetInformation (const juce::File& package, juce::int64 serverDay)
{
    if (package == juce::File() || package.isDirectory() || !package.existsAsFile())
        return InfoCheck::needed;
    juce::FileInputStream in (package);
    if (!in.openedOk())
        return InfoCheck::unreadable;
    const auto root = readCabinetDescriptionDocument (in);
    if (root == nullptr)
        return InfoCheck::notXml;
    const auto localDay = storeInfoDayOf (root->getStringAttribute ("InfDate", kDefaultStoreInfoDate));
    // Equal days count as current; only a strictly older package needs the file.
    return localDay < serverDay ? InfoCheck::needed : InfoCheck::current;
}

juce::String cabinetInformationUrl (const juce::String& server, const juce::String& name)
{
    auto base = server;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base + "/" + juce::URL::addEscapeChars (name + ".infocab", false);
}

InfoFileWrite writeInformationFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& transfer)
{
    // Tested before the deletion, so that a read-only target stays in place and gets its own
    // result.
    if (platform::isReadOnlyFile (target))
        return InfoFileWrite::readOnly;
    if (target.exists() && !target.deleteFile())
        return InfoFileWrite::failed;

    // The body goes into a hidden file beside the target; the temporary file
    // deletes it unless it has been renamed over the target.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool complete = false;
    bool tooLarge = false;
    {
        // The inner scope closes the file before the rename below; Windows does not normally let
        // an open file be renamed.
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return InfoFileWrite::failed;
        LimitedOutputStream limited (out, kMaxInformationFileBytes);
        complete = transfer (limited);
        tooLarge = limited.mbTooLarge;
        // The file stream buffers its output, so a write error may show only after the flush.
        out.flush();
        if (complete && out.getStatus().failed())
            return InfoFileWrite::failed;
    }
    // Tested before complete, because a transfer that stops on the refused write would otherwise
    // be reported as incomplete.
    if (tooLarge)
        return InfoFileWrite::tooLarge;
    if (!complete)
        return InfoFileWrite::incomplete;
    return temporary.overwriteTargetFileWithTemporary() ? InfoFileWrite::written : InfoFileWrite::failed;
}
