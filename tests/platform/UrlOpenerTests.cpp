// Opening pages in the browser: which addresses are handed on, and that the
// desktop's opener gets the address as one argument of its own.
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
TEST (UrlOpener, OnlyPlainHttpsAddressesAndLoopbackHttpAreOpenable)
{
    struct Case
    {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://support.pellamar.com/index.php?a=add", true},
        {"https://support.pellamar.com/knowledgebase.php?category=29", true},
        {"HTTPS://www.pellamar.com/", true},
        {"https://store.pellamar.com:8443/basket?ids=1,2&lang=en#top", true},
        {"https://shop.example/a%20b%22c", true},
        {"https://www.pellamar.com", true},
        {"http://127.0.0.1:8080/basket", true},
        {"http://localhost/x", true},
        {"http://[::1]:9/x", true},
        // Not https.
        {"http://www.pellamar.com/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://localhost.evil.example/", false},
        {"ftp://www.pellamar.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.pellamar.com", false},
        {"--help", false},
        {"", false},
        // No host, or one that is not a host name.
        {"https://", false},
        {"https:///path", false},
        {"https://-flag.example/", false},
        {"https://user@www.pellamar.com/", false},
        {"https://www.pellamar.com:/", false},
        {"https://www.pellamar.com:80a/", false},
        {"https://[::1/", false},
        // What a shell or the opener's own scripts would read.
        {"https://x.example/$(touch /tmp/owned)", false},
        {"https://x.example/`id`", false},
        {"https://x.example/a;id", false},
        {"https://x.example/a|id", false},
        {"https://x.example/a b", false},
        {"https://x.example/'a'", false},
        {"https://x.example/\"a\"", false},
        {"https://x.example/a\\b", false},
        {"https://x.example/a>b", false},
        {"https://x.example/a\nb", false},
        {"https://x.example/a\rb", false},
        {"https://x.example/a\tb", false},
        {"https://x.example/a\x7f", false},
        {"https://x.example/\xc3\xa9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (platform::isOpenableUrl (juce::String::fromUTF8 (c.url)), c.openable) << c.url;

    EXPECT_TRUE (platform::isOpenableUrl ("https://x.example/" + juce::String::repeatedString ("a", 2000)));
    EXPECT_FALSE (platform::isOpenableUrl ("https://x.example/" + juce::String::repeatedString ("a", 2040)));
}

class UrlOpenerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::setUrlOpener ({});
        if (moSavedPath)
            setenv ("PATH", moSavedPath->c_str(), 1);
        mFolder.getFile().deleteRecursively();
    }

    // Puts a stand-in opener alone on the search path: it writes its argument
    // count and each argument, one a line, into a file (a shell builtin and
    // an absolute path only, as nothing else is on that path).
    juce::File installRecordingOpener()
    {
        if (const char* path = std::getenv ("PATH"))
            moSavedPath = path;
        auto opener = mFolder.getFile().getChildFile ("xdg-open");
        mRecord = mFolder.getFile().getChildFile ("arguments.txt");
        const auto partial = mFolder.getFile().getChildFile ("arguments.part");
        opener.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\n' \"$#\" \"$@\" > '" +
                                    partial.getFullPathName() + "'\n/bin/mv '" + partial.getFullPathName() + "' '" +
                                    mRecord.getFullPathName() + "'\n",
                                false, false, "\n");
        opener.setExecutePermission (true);
        setenv ("PATH", mFolder.getFile().getFullPathName().toRawUTF8(), 1);
        return mRecord;
    }

    // The recorded lines once the detached opener has written them.
    juce::StringArray waitForRecord (int timeoutMs = 5000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!mRecord.existsAsFile() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);
        juce::StringArray lines;
        lines.addLines (mRecord.loadFileAsString().trimEnd());
        return lines;
    }

    juce::TemporaryFile mFolder;
    juce::File mRecord;
    std::optional<std::string> moSavedPath;

    void SetUp() override { ASSERT_TRUE (mFolder.getFile().createDirectory()); }
};

TEST_F (UrlOpenerTest, AReplacedOpenerGetsEveryAcceptedAddressUnchangedAndNoRefusedOne)
{
    juce::StringArray opened;
    platform::setUrlOpener ([&] (const juce::String& url) { opened.add (url); });

    EXPECT_TRUE (platform::openUrlInBrowser ("https://support.pellamar.com/index.php?a=add"));
    EXPECT_FALSE (platform::openUrlInBrowser ("https://x.example/$(id)"));
    EXPECT_FALSE (platform::openUrlInBrowser ("http://www.pellamar.com/"));
    EXPECT_TRUE (platform::openUrlInBrowser ("http://127.0.0.1:9/basket?ids=1,2&x=3"));

    EXPECT_EQ (opened, juce::StringArray ("https://support.pellamar.com/index.php?a=add",
                                          "http://127.0.0.1:9/basket?ids=1,2&x=3"));
}

// A shell would cut the command at the "&" and run "b=2" on its own; the
// opener must see the whole address as its only argument.
TEST_F (UrlOpenerTest, TheDesktopOpenerGetsTheAddressAsItsOnlyArgument)
{
    installRecordingOpener();
    const juce::String url ("https://127.0.0.1:9/index.php?a=add&b=2#part");

    ASSERT_TRUE (platform::openUrlInBrowser (url));
    EXPECT_EQ (waitForRecord(), juce::StringArray ("1", url));
}

TEST_F (UrlOpenerTest, ARefusedAddressNeverStartsTheOpener)
{
    installRecordingOpener();

    EXPECT_FALSE (platform::openUrlInBrowser ("https://x.example/a;b"));
    EXPECT_FALSE (platform::openUrlInBrowser ("file:///etc/passwd"));
    juce::Thread::sleep (200);
    EXPECT_FALSE (mRecord.existsAsFile());
}

TEST_F (UrlOpenerTest, WithoutAnOpenerOnTheSearchPathNothingIsStarted)
{
    if (const char* path = std::getenv ("PATH"))
        moSavedPath = path;
    setenv ("PATH", mFolder.getFile().getFullPathName().toRawUTF8(), 1);

    EXPECT_FALSE (platform::openUrlInBrowser ("https://www.pellamar.com/"));
}
} // namespace
