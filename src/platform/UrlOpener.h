// Opening a web page in the user's browser (the dialogs' links, the store's
// check-out). The address is checked first and then handed to the desktop's
// opener as one argument of its own, never through a shell: an address from a
// configuration file or a server reply cannot become a command.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
// True for an address the browser may be given: "https://" and a host name,
// or "http://" to the loopback host (127.0.0.1, localhost, [::1]), followed
// only by the characters of an address that need no quoting (letters, digits
// and - . _ ~ : / ? # [ ] @ & + , = %), at most 2048 characters. Blanks,
// control characters, quotes, shell characters and anything beyond ASCII are
// refused (percent-encode them).
bool isOpenableUrl (const juce::String& url);

// Message thread. Opens the address when isOpenableUrl accepts it and reports
// whether it was handed on; whether the browser then showed it is not known.
// The address itself is never logged (a store address may carry an account
// token).
bool openUrlInBrowser (const juce::String& url);

// Tests: every accepted address goes to the opener instead of the desktop's.
// An empty function restores the desktop's.
using UrlOpenerFunction = std::function<void (const juce::String& url)>;
void setUrlOpener (UrlOpenerFunction opener);
} // namespace platform
