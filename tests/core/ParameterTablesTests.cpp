/*
 * Checks the constant parameter tables and the functions that read them against values spelled out
 * here or worked out from a formula. The forward path goes from a raw value to a step from 0 to
 * 127, from the step to a table entry, and from the entry to a text; the way back searches the
 * table for the step nearest to a value. Later groups tie descriptors, preset tags, host indices,
 * tube models and name lists to their records. Doubles are mostly compared exactly, so even a
 * last-bit change in a table entry fails. The tests change no shared state and can run in any
 * order.
 */
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

namespace
{
// Ties one table to a descriptor that reads it and to its two end values. The ends are compared
// exactly, so they have to be written as the same decimals as in the table.
struct StepTableCase
{
    const char* name;
    int descriptor; // one descriptor that uses the table
    const double* table;
    double first;
    double last;
};

// One row for each table is enough here; the other descriptors that share a table, such as 46 with
// 31, are covered by expectedTableOf.
const StepTableCase kStepTables[] = {
    {"10To500", 33, gStepTable10To500, 10.0, 500.0},  {"20To20000", 42, gStepTable20To20000, 20.0, 20000.0},
    {"1To20", 31, gStepTable1To20, 1.0, 20.0},        {"01To200", 32, gStepTable01To200, 0.1, 200.0},
    {"LevelDb", 71, gStepTableLevelDb, -97.61, 12.0}, {"Q", 54, gStepTableQ, 0.01, 4.0},
};

// The double nearest to a decimal text, as a literal in the table gives it.
double decimal (const std::string& text)
{
    // Going through text avoids the error of computed tenths: 0.1 * 3 gives 0.30000000000000004,
    // while "0.3" gives the double that the literal 0.3 gives, so EXPECT_EQ can be used without a
    // tolerance.
    return std::strtod (text.c_str(), nullptr);
}

// Which table and how many decimals each descriptor is expected to have.
const double* expectedTableOf (int d)
{
    if (d == 31 || d == 46)
        return gStepTable1To20;
    if (d == 32)
        return gStepTable01To200;
    if (d == 33 || d == 41)
        return gStepTable10To500;
    if (d >= 42 && d <= 45)
        return gStepTable20To20000;
    if (d >= 54 && d <= 57)
        return gStepTableQ;
    if (d == 67 || d == 71)
        return gStepTableLevelDb;
    // Null is the expected answer for a descriptor without a step table, and the tests below
    // derive the expected flag and count from it.
    return nullptr;
}

// Decimals belong to the descriptor and not to its table: 67 and 71 both read the level table, yet
// 67 shows whole numbers and 71 shows one decimal.
int expectedDecimalsOf (int d)
{
    if (d == 31 || d == 32 || d == 46 || d == 71)
        return 1;
    if (d >= 54 && d <= 57)
        return 2;
    // Zero covers two cases: tables shown as whole numbers, such as those of 33 and 42, and
    // descriptors with no table.
    return 0;
}

//==============================================================================
TEST (ParameterTablesStepTables, EveryTableHas128StrictlyIncreasingEntriesFromFirstToLast)
{
    for (const auto& c : kStepTables)
    {
        SCOPED_TRACE (c.name);
        // Null and 0 are wrong answers for these descriptors, so a call that left its outputs
        // untouched would fail.
        const double* table = nullptr;
        int count = 0;
        EXPECT_EQ (getParameterStepTableInfo (c.descriptor, &table, &count), 128);
        EXPECT_EQ (count, 128);
        EXPECT_EQ (table, c.table);
        EXPECT_EQ (c.table[0], c.first);
        EXPECT_EQ (c.table[kNumSteps - 1], c.last);

        // Strict growth gives each value a single step, which the search from value to step
        // depends on. The loop stops at the pair 126 and 127, so that i + 1 stays inside the
        // table.
        for (int i = 0; i + 1 < kNumSteps; ++i)
            EXPECT_LT (c.table[i], c.table[i + 1]) << "entry " << i;
    }
}

TEST (ParameterTablesStepTables, LinearSectionsFollowTheirFormulas)
{
    // The ramp of ones ends at step 64 with 74. Entry 65 is already 76, so the formula must not be
    // carried further.
    for (int step = 0; step <= 64; ++step)
        EXPECT_EQ (gStepTable10To500[step], 10.0 + step) << step;

    // The tenths are counted in integers and split into digits: step 41 gives 51, hence "5.1". The
    // last step of the ramp, 104, gives 11.4, and the table then moves on to 11.7.
    for (int step = 0; step <= 104; ++step)
        EXPECT_EQ (gStepTable1To20[step],
                   decimal (std::to_string ((10 + step) / 10) + "." + std::to_string ((10 + step) % 10)))
            << step;

    // This table starts one tenth above zero, hence step + 1: step 0 gives "0.1" and step 32 gives
    // "3.3". The next entry is 3.6.
    for (int step = 0; step <= 32; ++step)
        EXPECT_EQ (gStepTable01To200[step],
                   decimal (std::to_string ((step + 1) / 10) + "." + std::to_string ((step + 1) % 10)))
            << step;
}

TEST (ParameterTablesStepTables, QEntriesAreTheCutLinearRampExceptEntry58)
{
    // Integer division does the cutting, so no rounding error can push a quotient just under a
    // whole number and lose a hundredth. Step 3 gives 1324 / 127 = 10, thus 0.10, and step 127
    // gives exactly 400, thus 4.00.
    for (int step = 0; step < kNumSteps; ++step)
    {
        // 100 * (0.01 + 3.99 * step / 127) cut to an integer, in exact arithmetic.
        const int hundredths = (127 + 399 * step) / 127;
        // Both decimal digits are written separately to keep a zero in the tenths: 10 becomes
        // "0.10", and 1 becomes "0.01" instead of "0.1".
        const std::string text = std::to_string (hundredths / 100) + "." + std::to_string (hundredths % 100 / 10) +
                                 std::to_string (hundredths % 10);
        // The formula gives 23269 / 127 = 183, thus 1.83, at step 58, but the table holds 1.84.
        // The entry still lies between its neighbours 1.80 and 1.86, so the order of the table is
        // kept.
        const double expected = step == 58 ? 1.84 : decimal (text);
        EXPECT_EQ (gStepTableQ[step], expected) << step;
    }
}

TEST (ParameterTablesStepTables, ListedSectionsHoldTheirValues)
{
    struct Entry
    {
        const double* table;
        int step;
        double value;
    };

    // The samples begin where the linear sections stop, at steps 65, 105 and 33, and reach the
    // last entry but one. Around step 90 of the level table they pin 0 dB between -0.38 and 0.38.
    const Entry entries[] = {
        {gStepTable10To500, 65, 76},       {gStepTable10To500, 80, 132},    {gStepTable10To500, 100, 249},
        {gStepTable10To500, 126, 489},     {gStepTable20To20000, 1, 26},    {gStepTable20To20000, 33, 475},
        {gStepTable20To20000, 49, 1000},   {gStepTable20To20000, 65, 1920}, {gStepTable20To20000, 110, 10600},
        {gStepTable20To20000, 126, 19300}, {gStepTable1To20, 105, 11.7},    {gStepTable1To20, 110, 13.3},
        {gStepTable1To20, 126, 19.6},      {gStepTable01To200, 33, 3.6},    {gStepTable01To200, 47, 10},
        {gStepTable01To200, 65, 28},       {gStepTable01To200, 126, 195},   {gStepTableLevelDb, 1, -92.65},
        {gStepTableLevelDb, 33, -32.89},   {gStepTableLevelDb, 65, -11.06}, {gStepTableLevelDb, 89, -0.38},
        {gStepTableLevelDb, 90, 0},        {gStepTableLevelDb, 91, 0.38},   {gStepTableLevelDb, 126, 11.72},
    };

    for (const auto& e : entries)
        EXPECT_EQ (e.table[e.step], e.value) << "step " << e.step;
}

TEST (ParameterTablesStepTables, EveryDescriptorHasItsTableAndDecimals)
{
    for (int d = 0; d < kNumDescriptors; ++d)
    {
        SCOPED_TRACE (d);
        const double* expected = expectedTableOf (d);

        EXPECT_EQ (getParameterStepTable (d), expected);
        EXPECT_EQ (hasParameterStepTable (d), expected != nullptr);
        EXPECT_EQ (getParameterDecimals (d), expectedDecimalsOf (d));

        // The outputs start with a real table and a count of -1, so for a descriptor without a
        // table the null and the 0 prove that the call cleared both.
        const double* table = gStepTableQ;
        int count = -1;
        EXPECT_EQ (getParameterStepTableInfo (d, &table, &count), expected != nullptr ? 128 : 0);
        EXPECT_EQ (table, expected);
        EXPECT_EQ (count, expected != nullptr ? 128 : 0);
    }

    // One below the first descriptor, one above 72, and one far outside: each must be answered as
    // having no table instead of being used as an array index.
    for (int d : {-1, 73, 1000})
    {
        EXPECT_FALSE (hasParameterStepTable (d));
        EXPECT_EQ (getParameterDecimals (d), 0);
        EXPECT_EQ (findParameterStep (d, 1.0), -1);
    }
}

TEST (ParameterTablesStepTables, StepTableInfoWithoutCountPointerReturnsTable)
{
    // The count argument may be left out, in which case the table and the returned size still have
    // to be delivered.
    const double* table = nullptr;
    EXPECT_EQ (getParameterStepTableInfo (71, &table), 128);
    EXPECT_EQ (table, gStepTableLevelDb);

    // A non-null start value shows that a descriptor without a table resets the pointer, so a
    // caller can't go on reading the table of an earlier call.
    table = gStepTableQ;
    EXPECT_EQ (getParameterStepTableInfo (5, &table), 0);
    EXPECT_EQ (table, nullptr);
}

//==============================================================================
TEST (ParameterTablesFormat, StepTableValueTextsFollowTheDecimalsRule)
{
    struct Case
    {
        int descriptor;
        double raw;
        const char* text;
    };

    // The steps read the tables tested above: raw 15 for descriptor 46 is (10 + 15) / 10 = 2.5.
    // Descriptors 71 and 67 read the same entry -97.61 at step 0 and differ only in their
    // decimals, giving "-97.6" and "-98". NaN reads the first entry, like a raw value below the
    // range.
    const Case cases[] = {
        {31, 40, "5"},                       // whole value with one decimal shows none
        {31, 41, "5.1"},   {31, 40.49, "5"}, // step int(raw + 0.5)
        {31, 40.5, "5.1"}, {46, 15, "2.5"},
        {54, 3, "0.10"}, // two decimals keep the trailing zero
        {54, 127, "4"},    {54, 58, "1.84"},
        {32, 0, "0.1"},    {32, 127, "200"},
        {33, 64, "74"},    {42, 127, "20000"},
        {71, 90, "0"},     {71, 0, "-97.6"},
        {71, 101, "4.0"},                    // 3.99 is not whole, so it keeps its decimal
        {71, 78, "-4.9"},  {71, 79, "-4.5"}, // -4.47
        {67, 0, "-98"},                      // no decimals: rounded to an integer
        {67, 89, "0"},                       // -0.38 rounds to 0, never "-0"
        {67, 127, "12"},   {31, -5, "1"},    // raw values beyond the table read its ends
        {31, 1000, "20"},  {31, std::numeric_limits<double>::quiet_NaN(), "1"},
        {5, 10, ""}, // no table, no text
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatStepTableValue (c.descriptor, c.raw), juce::String (c.text))
            << "descriptor " << c.descriptor << " raw " << c.raw;
}

TEST (ParameterTablesFormat, PanTextsNameTheSide)
{
    struct Case
    {
        double value;
        const char* text;
    };

    // The value is rounded first and the side is taken from its sign, so -12.4 becomes -12 and
    // then "12L". The sign itself is not printed, and zero gets no side letter.
    const Case cases[] = {
        {-12.4, "12L"}, {63, "63R"},  {-63, "63L"}, {0, "0"}, {1, "1R"}, {2.5, "2R"}, // halves to even
        {3.5, "4R"},    {-2.5, "2L"},
    };

    for (const auto& c : cases)
    {
        // The start text makes it visible whether the function wrote anything: it must be replaced
        // for descriptor 72 and stay as it is for the others.
        juce::String text ("unchanged");
        EXPECT_TRUE (formatPanValue (72, c.value, text));
        EXPECT_EQ (text, juce::String (c.text)) << c.value;
    }

    // For a descriptor other than the pan, the result is false and the caller's text is left
    // alone.
    for (int d : {71, 0, 3})
    {
        juce::String text ("unchanged");
        EXPECT_FALSE (formatPanValue (d, -12.0, text));
        EXPECT_EQ (text, "unchanged");
    }
}

TEST (ParameterTablesFormat, PanTextsReadBackToTheirValues)
{
    // All 127 whole pan positions make the round trip. "12L" first reads as 12, since
    // getDoubleValue stops at the letter, and applyPanTextSign then turns it into -12. The number
    // has to be read before the sign is applied, because the second call edits it in place.
    for (int pan = -63; pan <= 63; ++pan)
    {
        juce::String text;
        ASSERT_TRUE (formatPanValue (72, pan, text));
        double value = text.getDoubleValue();
        applyPanTextSign (72, text, value);
        EXPECT_EQ (value, (double)pan) << text;
    }
}

TEST (ParameterTablesFormat, PanTextSignAppliesOnlyToLeftPanTexts)
{
    struct Case
    {
        int descriptor;
        const char* text;
        double value;
        double expected;
    };

    // Only a capital L after the number, and only for descriptor 72, flips the sign. A leading L
    // or a small l leaves the value as parsed, and an empty text must be accepted without looking
    // for a last character.
    const Case cases[] = {
        {72, "12L", 12, -12}, {72, "12R", 12, 12}, {72, "12", 12, 12},  {72, "", 5, 5},
        {72, "L12", 12, 12},  {71, "12L", 12, 12}, {72, "12l", 12, 12},
    };

    for (const auto& c : cases)
    {
        double value = c.value;
        applyPanTextSign (c.descriptor, c.text, value);
        EXPECT_EQ (value, c.expected) << c.descriptor << " " << c.text;
    }
}

//==============================================================================
TEST (ParameterTablesFindStep, NamedValuesGiveTheirSteps)
{
    struct Case
    {
        int descriptor;
        double value;
        int step;
    };

    // Values beyond a table's ends give step 0 or 127, and NaN gives 0, so -1 is left to mean that
    // there is no table. For descriptor 54 the value 0.11 lies between 0.10 at step 3 and 0.13 at
    // step 4 and goes to the nearer one. The tie of 75 lies between 74 at step 64 and 76 at step
    // 65.
    const Case cases[] = {
        {71, 0.0, 90},
        {71, -200, 0},
        {71, 12, 127},
        {71, 1.0e9, 127},
        {5, 0.0, -1},
        {5, 50.0, -1},
        {54, 0.11, 3},
        {33, 75, 64}, // a tie goes to the lower step
        {33, 75.01, 65},
        {33, 5, 0},
        {42, 1000, 49},
        {67, -97.61, 0},
        {71, std::numeric_limits<double>::quiet_NaN(), 0},
    };

    for (const auto& c : cases)
        EXPECT_EQ (findParameterStep (c.descriptor, c.value), c.step) << c.descriptor << " " << c.value;
}

TEST (ParameterTablesFindStep, InvertsEveryTableAndSplitsBetweenNeighbours)
{
    // These six descriptors cover the six tables once each.
    for (int d : {31, 32, 33, 42, 54, 71})
    {
        SCOPED_TRACE (d);
        const double* t = getParameterStepTable (d);

        for (int i = 0; i < kNumSteps; ++i)
            EXPECT_EQ (findParameterStep (d, t[i]), i);

        for (int i = 0; i + 1 < kNumSteps; ++i)
        {
            // Points at 0.4 and 0.6 of the gap stay clear of the midpoint, where rounding in
            // decimal entries could tip the result either way. Between -0.38 at step 89 and 0 at
            // step 90, -0.228 goes to 89 and -0.152 to 90.
            const double gap = t[i + 1] - t[i];
            EXPECT_EQ (findParameterStep (d, t[i] + 0.4 * gap), i);
            EXPECT_EQ (findParameterStep (d, t[i] + 0.6 * gap), i + 1);
        }
    }

    // Whole-number tables have exact midpoints: every tie goes down.
    for (int d : {33, 42})
    {
        // Sums and halves of these whole numbers are exact in a double, so the tie is a true one:
        // 20 and 26 meet at 23, which gives step 0.
        const double* t = getParameterStepTable (d);

        for (int i = 0; i + 1 < kNumSteps; ++i)
            EXPECT_EQ (findParameterStep (d, (t[i] + t[i + 1]) / 2.0), i) << d << " " << i;
    }
}

//==============================================================================
TEST (ParameterTablesRounding, RoundsHalvesToEven)
{
    struct Case
    {
        double x;
        int expected;
    };

    // Ties go to the even neighbour on both sides of zero, so 1.5 and 2.5 both give 2. Converting
    // a double outside the int range, or NaN, is undefined in C++; the function therefore has to
    // settle those inputs itself, at the int limits and at 0.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-2.6, -3},
        {127.0, 127},
        {0.0, 0},
        {90.0000001, 90},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1.0e300, std::numeric_limits<int>::max()},
        {-1.0e300, std::numeric_limits<int>::min()},
    };

    for (const auto& c : cases)
        EXPECT_EQ (roundHalfEven (c.x), c.expected) << c.x;
}

//==============================================================================
TEST (ParameterTablesDescriptors, RecordsAreInIndexOrderWithUniqueNames)
{
    std::set<std::string> names;
    std::set<std::string> tags;

    for (int d = 0; d < kNumDescriptors; ++d)
    {
        const auto& p = gParameterDescriptors[d];
        // A record's own index must equal its position, since the code picks records by descriptor
        // number in both arrays.
        EXPECT_EQ (p.index, d);
        EXPECT_EQ (gPresetTags[d].index, d);
        // insert reports false in its second member when the name is already there, which exposes
        // a duplicate.
        EXPECT_TRUE (names.insert (p.name).second) << p.name;
        EXPECT_GE (p.normalisedDefault, 0.0f);
        EXPECT_LE (p.normalisedDefault, 1.0f);
        EXPECT_GT (gPresetTags[d].maxRawValue, 0);

        // Descriptor 10 has an empty tag, checked after the loop, so it takes no part in the test
        // for unique tags.
        if (d != 10)
        {
            EXPECT_TRUE (tags.insert (gPresetTags[d].tag).second) << gPresetTags[d].tag;
        }
    }

    EXPECT_STREQ (gPresetTags[10].tag, "");
}

TEST (ParameterTablesDescriptors, RangeIsMaximumMinusMinimumExceptForIndexChoices)
{
    for (int d = 0; d < kNumDescriptors; ++d)
    {
        const auto& p = gParameterDescriptors[d];
        SCOPED_TRACE (p.name);

        // For these descriptors the range counts the choices: descriptor 4 runs from 0 to 7 and
        // has 8 of them. The others use the plain difference, as descriptor 0 does with 12 - (-12)
        // = 24.
        if (d == 4 || d == 11)
            EXPECT_EQ (p.range, 8.0);
        else if (d == 10)
            EXPECT_EQ (p.range, 1000.0);
        else
            EXPECT_EQ (p.range, p.maximum - p.minimum);

        // "Arcade Level" keeps its default as a step of the level table.
        if (d != 67)
        {
            EXPECT_LE (p.minimum, p.defaultValue);
            EXPECT_GE (p.maximum, p.defaultValue);
        }
    }
}

TEST (ParameterTablesDescriptors, StepTableParametersRunOver128Steps)
{
    for (int d = 0; d < kNumDescriptors; ++d)
    {
        // The remaining descriptors store step numbers, not the values shown: the default 5 of
        // "Comp Ratio" is step 5, which the table turns into 1.5. Descriptor 67 is left out
        // because its limits are in dB.
        if (!hasParameterStepTable (d) || d == 67)
            continue;

        EXPECT_EQ (gParameterDescriptors[d].minimum, 0.0) << d;
        EXPECT_EQ (gParameterDescriptors[d].maximum, 127.0) << d;
    }

    // Both level parameters default to the step of 0 dB.
    for (int d : {67, 71})
    {
        // The default 90 serves directly as an index into the level table.
        const auto& p = gParameterDescriptors[d];
        EXPECT_EQ (gStepTableLevelDb[(int)p.defaultValue], 0.0);
        // The normalised default is a float near 90 / 127, so the product may miss 90 by a little
        // and has to be rounded before the comparison.
        EXPECT_EQ (roundHalfEven (127.0 * p.normalisedDefault), 90);
    }

    EXPECT_EQ (gParameterDescriptors[67].minimum, -95.0);
    EXPECT_EQ (gParameterDescriptors[67].maximum, 0.0);
}

TEST (ParameterTablesDescriptors, FractionalDefaultsAreTheNearestFloats)
{
    struct Case
    {
        int descriptor;
        int numerator;
        int denominator;
    };

    // Each fraction is the distance of the default from the minimum over the range: descriptor 30
    // has (-12 + 63) / 63 = 51 / 63, and descriptor 0 has 12 / 24 = 1 / 2.
    const Case cases[] = {
        {30, 51, 63},  {31, 5, 127},  {41, 40, 127}, {42, 12, 127}, {43, 27, 127}, {44, 44, 127},
        {45, 66, 127}, {46, 50, 127}, {54, 45, 127}, {55, 45, 127}, {56, 45, 127}, {57, 45, 127},
        {67, 90, 127}, {71, 90, 127}, {11, 5, 8},    {0, 1, 2},     {2, 1, 1},
    };

    for (const auto& c : cases)
    {
        const float f = gParameterDescriptors[c.descriptor].normalisedDefault;
        const long double exact = (long double)c.numerator / (long double)c.denominator;
        // The stored float is the nearest one if neither direct neighbour has a smaller error. The
        // targets 2 and -1 lie outside the normalised range, so nextafter moves one float up or
        // down even from 1 or 0.
        const long double error = std::fabs ((long double)f - exact);

        EXPECT_LE (error, std::fabs ((long double)std::nextafter (f, 2.0f) - exact)) << c.descriptor;
        EXPECT_LE (error, std::fabs ((long double)std::nextafter (f, -1.0f) - exact)) << c.descriptor;
    }
}

TEST (ParameterTablesDescriptors, SelectedRecordsHoldTheirValues)
{
    struct Row
    {
        int index;
        const char* name;
        int kind;
        double defaultValue, minimum, maximum, range, step;
        const char* unit;
        const char* tag;
        int maxRaw;
    };

    // maxRaw is a scale of its own and can't be derived from the range: descriptor 17 ends at 100
    // with a raw maximum of 127, and descriptor 19 ends at 1 with a raw maximum of 3.
    const Row rows[] = {
        {0, "InVolume", 2, 0, -12, 12, 24, 0.2, "dB", "VDR_GLOBAL_LEVEL_IN", 120},
        {2, "Arcade Mode", 2, 1, 0, 1, 1, 1, "", "VDR_MODE_JEU", 1},
        {4, "PwAmp Model", 1, 4, 0, 7, 8, 1, "index", "VDR_AMP_MODEL", 8},
        {10, "Miking Cabinet", 2, 1, 0, 999, 1000, 0.001, "index", "", 1},
        {17, "Miking Dry/wet", 1, 100, 0, 100, 100, 1, "%", "VDR_DRYWET", 127},
        {19, "EQ Mode", 1, 0, 0, 1, 1, 1, "", "VDR_EQ_MODE", 3},
        {21, "EQ Gain 1", 1, 0, -20, 20, 40, 1, "dB", "VDR_EQ_F0", 40},
        {30, "Comp Threshold", 1, -12, -63, 0, 63, 1, "dB", "VDR_COMP_THRESHOLD", 63},
        {31, "Comp Ratio", 1, 5, 0, 127, 127, 1, ":1", "VDR_COMP_RATIO", 127},
        {36, "Rev Room", 2, 0, 0, 8, 8, 1, "index", "VDR_REVERB_ROOM", 9},
        {46, "EQ Freq 5", 1, 50, 0, 127, 127, 1, "kHz", "VDR_EQ_FREQ5", 127},
        {53, "EQ Low Type", 1, 0, 0, 3, 3, 1, "", "VDR_EQ_LOW_TYPE", 4},
        {59, "Arcade guitar bass", 0, 0, 0, 1, 1, 1, "bool", "VDR_ARCADE_GUITARBASS", 1},
        {63, "Arcade Contour", 0, 20, 0, 40, 40, 1, "", "VDR_ARCADE_CONTOUR", 40},
        {64, "Arcade Harmonics", 0, 0, 0, 44, 44, 1, "", "VDR_ARCADE_HARMONICS", 127},
        {67, "Arcade Level", 0, 90, -95, 0, 95, 1, "dB", "VDR_ARCADE_LEVEL", 127},
        {71, "Channel Vol", 2, 90, 0, 127, 127, 1, "dB", "VDR_LEVEL_OUT_L", 127},
        {72, "Channel Pan", 2, -63, -63, 63, 126, 1, "", "VDR_LEVEL_OUT_R_BAL", 127},
    };

    for (const auto& r : rows)
    {
        const auto& p = gParameterDescriptors[r.index];
        SCOPED_TRACE (r.name);
        EXPECT_STREQ (p.name, r.name);
        EXPECT_EQ (p.kind, r.kind);
        EXPECT_EQ (p.defaultValue, r.defaultValue);
        EXPECT_EQ (p.minimum, r.minimum);
        EXPECT_EQ (p.maximum, r.maximum);
        EXPECT_EQ (p.range, r.range);
        EXPECT_EQ (p.step, r.step);
        EXPECT_STREQ (p.unit, r.unit);
        EXPECT_STREQ (gPresetTags[r.index].tag, r.tag);
        EXPECT_EQ (gPresetTags[r.index].maxRawValue, r.maxRaw);
    }

    // The default of descriptor 72 is its minimum, -63, so its normalised form is 0.
    EXPECT_EQ (gParameterDescriptors[72].normalisedDefault, 0.0f);
    EXPECT_EQ (gParameterDescriptors[10].normalisedDefault, 0.0f);
}

TEST (ParameterTablesDescriptors, KindsSeparateArcadeSimulationAndSharedParameters)
{
    // Descriptors outside this set and outside 59 to 67 are expected to belong to the simulation
    // only. A new shared parameter has to be added here.
    const std::set<int> shared{0, 1, 2, 10, 11, 34, 36, 69, 71, 72};

    for (int d = 0; d < kNumDescriptors; ++d)
    {
        int expected = kKindSimulationOnly;

        if (d >= 59 && d <= 67)
            expected = kKindArcadeOnly;
        else if (shared.count (d) != 0)
            expected = kKindBothModes;

        EXPECT_EQ (gParameterDescriptors[d].kind, expected) << gParameterDescriptors[d].name;
    }
}

TEST (ParameterTablesDescriptors, HostIndicesMapOntoChannelsAndDescriptors)
{
    // The count is 3 global parameters plus 20 channels of 70 each. From index 3 on, the channel
    // is (p - 3) / 70 and the descriptor is 3 + (p - 3) % 70, so 73 is descriptor 3 of channel 1
    // and 1402 is descriptor 72 of channel 19.
    EXPECT_EQ (kNumHostParams, 1403);

    for (int p = 0; p < kNumHostParams; ++p)
    {
        const int d = descriptorOfHostIndex (p);
        const int c = channelOfHostIndex (p);
        ASSERT_GE (d, 0);
        ASSERT_LT (d, kNumDescriptors);
        ASSERT_LT (c, kMaxChannels);
        // The way back must give the same index, which also rules out two host indices sharing one
        // channel and descriptor.
        EXPECT_EQ (hostIndexOf (c, d), p);
    }

    EXPECT_EQ (descriptorOfHostIndex (1402), 72);
    EXPECT_EQ (channelOfHostIndex (1402), 19);
    EXPECT_EQ (descriptorOfHostIndex (73), 3);
    EXPECT_EQ (channelOfHostIndex (73), 1);
}

//==============================================================================
TEST (ParameterTablesTubeModels, ModelsComeInPairsWithTheirCoefficients)
{
    const char* names[] = {"SE 6L6", "SE EL34", "SE EL84", "SE KT88", "PP 6L6", "PP EL34", "PP EL84", "PP KT88"};
    const int toneTypes[] = {0, 0, 2, 4, 0, 0, 2, 4};
    const float c12[] = {0, 0, 0, 0, 4.5f, 2, 2, 3.5f};

    for (int i = 0; i < 8; ++i)
    {
        const auto& m = gTubeModels[i];
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (m.index, i);
        EXPECT_STREQ (m.name, names[i]);
        // Flipping the lowest bit swaps 0 with 1, 2 with 3 and so on, so a model and its partner
        // point at each other and stay within the SE or the PP half.
        EXPECT_EQ (m.pairedIndex, i ^ 1);
        EXPECT_EQ (m.c6, toneTypes[i]);
        EXPECT_EQ (m.c12, c12[i]);
        EXPECT_EQ (m.c13, 0.0f);
        // The SE models share 1.24 except SE EL34 at index 1, which has 1.41; the PP models all
        // have 1.76.
        EXPECT_EQ (m.c10, i < 4 ? (i == 1 ? 1.41f : 1.24f) : 1.76f);
    }

    // Every coefficient but the tone type c6, in order, of SE EL34 and PP KT88.
    struct Coefficients
    {
        int index;
        float expected[13];
    };
    for (const auto& tc : {Coefficients{1, {0.95f, 0.5f, 0.35f, 1, 0.1f, 0.1f, 0.55f, 0.5f, 0.2f, 1.41f, 1.1f, 0, 0}},
                           Coefficients{7, {0.8f, 0.5f, 0.25f, 0, 0.1f, 0.3f, 0.58f, 0.3f, 0.75f, 1.76f, 1, 3.5f, 0}}})
    {
        const auto& m = gTubeModels[tc.index];
        SCOPED_TRACE (m.name);
        // The order must match the expected lists. As c6 is left out, position 6 holds c7 and
        // position 12 holds c13.
        const float actual[] = {m.c0, m.c1, m.c2, m.c3, m.c4, m.c5, m.c7, m.c8, m.c9, m.c10, m.c11, m.c12, m.c13};
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ (actual[k], tc.expected[k]) << k;
    }
}

TEST (ParameterTablesNames, NameTablesAndFileNamesHoldTheirTexts)
{
    // Entries 8, 10 and 11 end in a blank, entry 29 has one on each side.
    const char* sizes[] = {"2x10", "4x10", "6x10", "8x10", "1x12",  "2x12", "4x12", "1x15", "ERR ", "1x18",
                           "MIX ", "4x6 ", "2x15", "9x10", "2x18",  "1x6",  "2x6",  "1x8",  "2x8",  "4x8",
                           "1x10", "4x15", "6x12", "8x12", "10x10", "6x6",  "8x6",  "6x8",  "8x8",  " -- "};

    // EXPECT_STREQ compares every character, so a lost blank fails too.
    for (int i = 0; i < 30; ++i)
        EXPECT_STREQ (gCabinetSizeNames[i], sizes[i]) << i;

    const char* rooms[] = {"Studio A", "Studio B", "Basement",  "Loft",  "Hall A",
                           "Hall B",   "Crypt",    "Cathedral", "Custom"};

    // The nine names match the values 0 to 8 of "Rev Room".
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ (gReverbRoomNames[i], rooms[i]);

    EXPECT_STREQ (gInstrumentTypeNames[0], "Guitar");
    EXPECT_STREQ (gInstrumentTypeNames[1], "Bass");
    EXPECT_STREQ (gInstrumentTypeNames[2], "User");
    EXPECT_STREQ (gCabinetOriginNames[0], "Computer");
    EXPECT_STREQ (gCabinetOriginNames[1], "Exchange");

    // These names end up in paths on disk. The processor tests spell out the log file and the
    // cabinet folder as well, so a changed name has to be changed there too.
    EXPECT_STREQ (gsLogFileName, "OblLogFile.txt");
    EXPECT_STREQ (gsCabinetDataExtension, ".obl");
    EXPECT_STREQ (gsCabinetPackageExtension, ".pmcab");
    EXPECT_STREQ (gsCabinetDataFolderName, "Obl Cabinets");
    EXPECT_STREQ (gsCabinetFolderName, "Cabinets");
}
} // namespace
