/*
 * Checks an address's characters, scheme and host, then passes it either to a replaceable opener
 * or to xdg-open in a process of its own. openUrlInBrowser runs the steps in order: isOpenableUrl,
 * the replacement opener if one is set, findOnPath, and last launchDetached. The program's path is
 * looked up in the parent because the forked children must not allocate. The replacement is shared
 * state, kept under a mutex that is released before the opener is called.
 */
#include "platform/UrlOpener.h"

#include "core/Logging.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. execve is given it, so the opener inherits the
// host's environment.
extern char** environ;

namespace platform
{
namespace
{
    constexpr int kMaxUrlLength = 2048;
    constexpr const char* kOpenerProgram = "xdg-open";

    std::mutex gOpenerLock;
    UrlOpenerFunction gOpener;

    // The ranges are compared directly, not through a locale or Unicode classification, so an
    // accented letter reaches the default case and is refused.
    bool isAddressCharacter (juce::juce_wchar c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;
        switch (c)
        {
            case '-':
            case '.':
            case '_':
            case '~':
            case ':':
            case '/':
            case '?':
            case '#':
            case '[':
            case ']':
            case '@':
            case '&':
            case '+':
            case ',':
            case '=':
            case '%':
                return true;
            default:
                return false;
        }
    }

    bool isHostNameCharacter (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // The host of "scheme://host[:port]/...", without user information.
    struct Authority
    {
        juce::String host;
        bool valid = false;
    };

    // Takes what follows "://". "localhost:8080/a" gives end 14, host "localhost" and port
    // ":8080"; "[::1]:80" gives host "[::1]" and port ":80". valid stays false on the early
    // returns, some of which have already filled in host, so test it first.
    Authority authorityOf (const juce::String& rest)
    {
        const int end = rest.indexOfAnyOf ("/?#");
        const auto authority = end < 0 ? rest : rest.substring (0, end);
        Authority result;
        if (authority.isEmpty() || authority.containsChar ('@'))
            return result;

        juce::String port;
        // A bracketed IPv6 address has colons of its own, so the port is looked for after the
        // closing bracket.
        if (authority.startsWithChar ('['))
        {
            const int close = authority.indexOfChar (']');
            if (close < 0)
                return result;
            result.host = authority.substring (0, close + 1);
            port = authority.substring (close + 1);
        }
        else
        {
            const int colon = authority.indexOfChar (':');
            result.host = colon < 0 ? authority : authority.substring (0, colon);
            port = colon < 0 ? juce::String() : authority.substring (colon);
            if (result.host.isEmpty() || result.host.startsWithChar ('-') || result.host.startsWithChar ('.'))
                return result;
            for (auto c : result.host)
                if (!isHostNameCharacter (c))
                    return result;
        }
        // The colon is still part of port, so "localhost:" has length 1 and is refused, while
        // "localhost:80" passes.
        if (port.isNotEmpty() && (port.length() < 2 || !port.substring (1).containsOnly ("0123456789")))
            return result;
        result.valid = true;
        return result;
    }

    // Compares the whole host, so "localhost.example.com" does not count as loopback. The brackets
    // of "[::1]" are there because authorityOf keeps them.
    bool isLoopbackHost (const juce::String& host)
    {
        return host == "127.0.0.1" || host.equalsIgnoreCase ("localhost") || host == "[::1]";
    }

    // The program's path as execvp would find it, looked up before the fork.
    juce::String findOnPath (const char* program)
    {
        const char* path = std::getenv ("PATH");
        juce::StringArray folders;
        folders.addTokens (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ":", "");
        for (const auto& folder : folders)
        {
            if (!folder.startsWithChar ('/'))
                continue; // a relative entry would depend on the host's working folder
            const auto candidate = folder.trimCharactersAtEnd ("/") + "/" + program;
            // access also succeeds for a folder that may be searched, hence the second test for a
            // regular file.
            if (::access (candidate.toRawUTF8(), X_OK) == 0 && juce::File (candidate).existsAsFile())
                return candidate;
        }
        return {};
    }

    // Starts program with the one argument, detached from the host: a first
    // child starts it in a grandchild and leaves at once, so the opener never
    // lingers as the host's zombie. Everything the children use is prepared
    // before the fork; after it, in a host full of threads, they make only
    // async-signal-safe calls.
    bool launchDetached (const juce::String& programPath, const juce::String& argument)
    {
        std::string path = programPath.toStdString();
        std::string name = kOpenerProgram;
        std::string arg = argument.toStdString();
        // argv points into the local strings, which outlive the fork because each process has its
        // own copy of this stack frame.
        char* argv[] = {name.data(), arg.data(), nullptr};

        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            const pid_t grandchild = ::fork();
            if (grandchild == 0)
            {
                // The signal mask survives both fork and execve, so signals blocked in the calling
                // host thread would stay blocked in the opener.
                sigset_t none;
                sigemptyset (&none);
                sigprocmask (SIG_SETMASK, &none, nullptr);
                // execve resets caught signals but keeps ignored ones ignored, so a host that
                // ignores SIGPIPE or SIGCHLD would pass that on.
                struct sigaction byDefault = {};
                byDefault.sa_handler = SIG_DFL;
                sigaction (SIGPIPE, &byDefault, nullptr);
                sigaction (SIGCHLD, &byDefault, nullptr);

                const int nullFd = ::open ("/dev/null", O_RDWR);
                if (nullFd >= 0)
                {
                    ::dup2 (nullFd, 0);
                    ::dup2 (nullFd, 1);
                    ::dup2 (nullFd, 2);
                }
                // The host's files and sockets stay with the host.
                if (::close_range (3, ~0U, 0) != 0)
                    for (int fd = 3; fd < 1024; ++fd)
                        ::close (fd);
                ::execve (path.c_str(), argv, environ);
                ::_exit (127);
            }
            ::_exit (grandchild < 0 ? 1 : 0);
        }

        // The wait is short, as the first child exits right after its own fork. A signal can
        // interrupt it, and giving up then would leave that child unreaped.
        int status = 0;
        pid_t waited;
        do
            waited = ::waitpid (child, &status, 0);
        while (waited < 0 && errno == EINTR);
        if (waited < 0)
            return errno == ECHILD; // the host reaps its children itself
        // Zero tells that the second fork worked. The 127 of a failed execve belongs to the
        // grandchild and is not seen here.
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
} // namespace

bool isOpenableUrl (const juce::String& url)
{
    if (url.isEmpty() || url.length() > kMaxUrlLength)
        return false;
    for (auto c : url)
        if (!isAddressCharacter (c))
            return false;

    const bool secure = url.startsWithIgnoreCase ("https://");
    if (!secure && !url.startsWithIgnoreCase ("http://"))
        return false;
    const auto authority = authorityOf (url.fromFirstOccurrenceOf ("://", false, false));
    if (!authority.valid)
        return false;
    return secure || isLoopbackHost (authority.host);
}

bool openUrlInBrowser (const juce::String& url)
{
    if (!isOpenableUrl (url))
    {
        writeLog (gsLogText, 1, "UrlOpener: an address that is not a plain https address was not opened");
        return false;
    }

    // Copied under the lock and called outside it, so an opener may call setUrlOpener without
    // deadlocking on this non-recursive mutex.
    UrlOpenerFunction opener;
    {
        const std::lock_guard<std::mutex> lock (gOpenerLock);
        opener = gOpener;
    }
    if (opener)
    {
        opener (url);
        return true;
    }

    const auto program = findOnPath (kOpenerProgram);
    if (program.isEmpty())
    {
        writeLog (gsLogText, 1, "UrlOpener: no %s on the search path", kOpenerProgram);
        return false;
    }
    if (!launchDetached (program, url))
    {
        writeLog (gsLogText, 1, "UrlOpener: %s could not be started", kOpenerProgram);
        return false;
    }
    return true;
}

void setUrlOpener (UrlOpenerFunction opener)
{
    const std::lock_guard<std::mutex> lock (gOpenerLock);
    gOpener = std::move (opener);
}
} // namespace platform
