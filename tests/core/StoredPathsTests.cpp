// The parts of the paths state chunks and presets keep, which may come from
// Windows or from this system.
#include "core/StoredPaths.h"

#include <gtest/gtest.h>

namespace
{
struct PathCase
{
    const char* path;
    const char* fileName;
    const char* extension;
    const char* name;
};

TEST (StoredPaths, StoredPathsSplitAtEitherSeparator)
{
    const PathCase cases[] = {
        {"C:\\Presets\\Live\\Crunch.xml", "Crunch.xml", ".xml", "Crunch"},
        {"/home/user/Presets/Crunch.xml", "Crunch.xml", ".xml", "Crunch"},
        {"Crunch.xml", "Crunch.xml", ".xml", "Crunch"},
        {"E:\\IR.old\\Cab", "Cab", "", "Cab"},
        {"/ir/Cab v1.2.OBL", "Cab v1.2.OBL", ".OBL", "Cab v1.2"},
        {".obl", ".obl", ".obl", ""},
        {"", "", "", ""},
    };
    for (const auto& tc : cases)
    {
        EXPECT_EQ (storedpath::fileNameOf (tc.path), tc.fileName) << tc.path;
        EXPECT_EQ (storedpath::extensionOf (tc.path), tc.extension) << tc.path;
        EXPECT_EQ (storedpath::nameWithoutExtensionOf (tc.path), tc.name) << tc.path;
    }
}
} // namespace
