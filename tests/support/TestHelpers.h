// Helpers shared by the tests: a fresh data root per test, the message loop,
// and reading the log.
#pragma once

#include "core/Logging.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace testhelpers
{
// Runs the message loop until the predicate holds or the time is up.
inline bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!predicate())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// A new, empty folder of the system's temporary folder whose name no other
// test process can pick at the same time (getNonexistentChildFile can: two
// processes both find the same name free).
inline juce::File makeUniqueTempFolder (const juce::String& prefix)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (;;)
    {
        const auto folder = base.getChildFile (prefix + juce::String::toHexString ((juce::int64)getpid()) + "-" +
                                               juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (!folder.exists() && folder.createDirectory())
            return folder;
    }
}

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The log text written since a mark.
struct LogMark
{
    int start = getLogTextCopy().length();
    juce::String since() const { return getLogTextCopy().substring (start); }
    juce::StringArray lines() const { return juce::StringArray::fromLines (since()); }
};

// True when every needle occurs in lines, in this order (each after the last match).
inline ::testing::AssertionResult containsInOrder (const juce::StringArray& lines, const juce::StringArray& needles)
{
    int from = 0;
    for (const auto& needle : needles)
    {
        int found = -1;
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith (needle))
            {
                found = i;
                break;
            }
        if (found < 0)
            return ::testing::AssertionFailure() << "missing or out of order: \"" << needle << "\"\nlog:\n"
                                                 << lines.joinIntoString ("\n");
        from = found + 1;
    }
    return ::testing::AssertionSuccess();
}

// Points the plug-in's data tree at a fresh folder for this test, under the
// folder the test run was given (or the temporary folder).
inline juce::File useFreshDataRoot()
{
    const char* base = std::getenv ("VANDREL_DATA_ROOT_BASE");
    if (base == nullptr)
    {
        const char* given = std::getenv ("VANDREL_DATA_ROOT");
        const juce::String root = given != nullptr ? juce::String (given)
                                                   : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                         .getChildFile ("vandrel-tests")
                                                         .getFullPathName();
        setenv ("VANDREL_DATA_ROOT_BASE", root.toRawUTF8(), 1);
        base = std::getenv ("VANDREL_DATA_ROOT_BASE");
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::String name = juce::String (info->test_suite_name()) + "." + info->name();
    auto root = juce::File (base).getChildFile (name.replaceCharacters ("/", "_"));
    root.deleteRecursively();
    root.createDirectory();
    setenv ("VANDREL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);
    return root;
}
} // namespace testhelpers
