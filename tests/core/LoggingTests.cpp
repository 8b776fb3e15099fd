// The log: the level that decides what is written, the file line and the
// in-memory text, long and outside texts, and lines written without a logger.
#include "support/TestHelpers.h"

#include "core/Logging.h"

#include <gtest/gtest.h>

namespace
{
// Installs a file logger on a temporary file for one test and restores the
// log level afterwards.
class Logging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything changes, because the tests overwrite these globals freely and
        // TearDown puts both back.
        mSavedLevel = giLogLevel.load();
        mSavedLogger = gpFileLogger;
        mLogger = std::make_unique<juce::FileLogger> (mFile.getFile(), "test log");
        setCurrentFileLogger (mLogger.get());
    }

    void TearDown() override
    {
        // The global logger pointer must let go of mLogger before the reset destroys it; in the
        // other order a line logged in between would go through a dangling pointer.
        setCurrentFileLogger (mSavedLogger);
        mLogger.reset();
        giLogLevel = mSavedLevel;
    }

    juce::StringArray fileLines() const
    {
        // Each message ends in a line break, which fromLines would turn into an extra empty last
        // line; trimEnd removes it, along with any blanks that end the last message.
        return juce::StringArray::fromLines (mFile.getFile().loadFileAsString().trimEnd());
    }
    juce::String lastFileLine() const { return fileLines()[fileLines().size() - 1]; }

    // Declared before mLogger, so it is destroyed after it and the file outlives its logger.
    juce::TemporaryFile mFile{".txt"};
    std::unique_ptr<juce::FileLogger> mLogger;
    juce::FileLogger* mSavedLogger = nullptr;
    int mSavedLevel = 0;
};

// The file line: time of day (24-hour, no leading zero), separator, text.
bool hasTimePrefix (const juce::String& line, const juce::String& separator, const juce::String& text)
{
    const int colon = line.indexOfChar (':');
    if (colon < 1 || colon > 2)
        return false;
    // The first colon fixes the length: in "9:05:07 * text" it is at 1, so the time is the first 7
    // characters, and with two-digit hours the first 8. A shorter line fails the length check
    // below.
    const auto time = line.substring (0, colon + 6);
    const auto hours = time.upToFirstOccurrenceOf (":", false, false);
    // Hours "09" and "00" are refused, a single "0" passes. Minutes and seconds are checked for
    // their form, not their range.
    return time.length() == colon + 6 && time.containsOnly ("0123456789:") && time[colon + 3] == ':' &&
           !(hours.length() == 2 && hours[0] == '0') && line.substring (colon + 6) == separator + text;
}

TEST_F (Logging, WritesOnlyAtOrBelowTheConfiguredLevel)
{
    struct Case
    {
        int configured, level;
        bool written;
    };
    const Case cases[] = {{0, 1, false}, {1, 1, true}, {1, 2, false}, {2, 2, true}, {3, 1, true}, {3, 4, false}};

    for (const auto& c : cases)
    {
        giLogLevel = c.configured;
        const testhelpers::LogMark mark;
        // Both numbers go into the text so that no two cases share it; when nothing is written,
        // the last file line is still an earlier one and cannot match.
        const auto text = "level " + juce::String (c.level) + " at " + juce::String (c.configured);
        writeLog (gsLogText, c.level, "%s", text.toRawUTF8());

        EXPECT_EQ (mark.since() == text + "\n", c.written) << text;
        EXPECT_EQ (lastFileLine().endsWith (" * " + text), c.written) << text;
    }
}

TEST_F (Logging, WriteLogAlwaysIgnoresTheLevelAndUsesTwoBlanks)
{
    giLogLevel = 0;
    const testhelpers::LogMark mark;
    writeLogAlways (gsLogText, "Err %i : %s", 801, "download");
    EXPECT_EQ (mark.since(), "Err 801 : download\n");
    EXPECT_TRUE (hasTimePrefix (lastFileLine(), "  ", "Err 801 : download")) << lastFileLine();
}

TEST_F (Logging, FileLineAndLogTextDifferOnlyByTimeAndSeparator)
{
    giLogLevel = 1;
    const testhelpers::LogMark mark;
    writeLog (gsLogText, 1, "MainTreatment::savePreset %d", 7);
    EXPECT_EQ (mark.since(), "MainTreatment::savePreset 7\n");
    EXPECT_TRUE (hasTimePrefix (lastFileLine(), " * ", "MainTreatment::savePreset 7")) << lastFileLine();
}

TEST_F (Logging, LongMessagesAreCutTo4096CharactersInBothDestinations)
{
    giLogLevel = 1;
    const testhelpers::LogMark mark;
    const juce::String longText = juce::String::repeatedString ("x", 5000);
    writeLog (gsLogText, 1, "%s", longText.toRawUTF8());

    EXPECT_EQ (mark.since(), longText.substring (0, 4096) + "\n");
    // The limit counts the message alone; the time and separator come on top of it.
    EXPECT_TRUE (hasTimePrefix (lastFileLine(), " * ", longText.substring (0, 4096)));
}

TEST_F (Logging, OutsideTextIsWrittenLiterallyAndKeptValid)
{
    giLogLevel = 1;
    const testhelpers::LogMark mark;
    // A file name that looks like a format, and bytes that are not UTF-8.
    writeLog (gsLogText, 1, "Err 230 %s", "%s%n%x.pmcab");
    // Here \xe9 opens a three-byte sequence that the blank breaks off, and \xc3 lacks its second
    // byte; each becomes one question mark and the blank stays.
    writeLog (gsLogText, 1, "%s", "caf\xe9 \xc3");
    EXPECT_EQ (mark.lines()[0], "Err 230 %s%n%x.pmcab");
    EXPECT_EQ (mark.lines()[1], "caf? ?");
}

TEST_F (Logging, AFormatCutInsideAConversionDropsThatConversion)
{
    giLogLevel = 1;
    const testhelpers::LogMark mark;
    // The cut at 4096 falls after "%-", and that remainder is dropped, leaving 4094 characters.
    // Formatting first and cutting afterwards would leave "ar" at the end.
    const juce::String format = juce::String::repeatedString ("y", 4094) + "%-5s tail";
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wformat-nonliteral", "-Wformat-security")
    writeLog (gsLogText, 1, format.toRawUTF8(), "arg");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_EQ (mark.since(), juce::String::repeatedString ("y", 4094) + "\n");
}

TEST (LoggingWithoutLogger, LinesStillReachTheLogText)
{
    auto* saved = gpFileLogger;
    // With no file logger installed, the in-memory text is the only destination left.
    setCurrentFileLogger (nullptr);
    const testhelpers::LogMark mark;
    writeLogAlways (gsLogText, "no logger %d", 1);
    setCurrentFileLogger (saved);
    EXPECT_EQ (mark.since(), "no logger 1\n");
}

TEST (LoggingTime, ShowsTheTimeOfDayOnA24HourClock)
{
    // Months count from 0, and the final true makes these local times, so the expected hours hold
    // in any time zone.
    EXPECT_EQ (formatLogTime (juce::Time (2020, 0, 1, 9, 5, 7, 0, true)), "9:05:07");
    EXPECT_EQ (formatLogTime (juce::Time (2020, 0, 1, 17, 42, 30, 0, true)), "17:42:30");
}
} // namespace
