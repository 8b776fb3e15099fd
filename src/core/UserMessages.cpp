#include "core/UserMessages.h"

#include "core/Logging.h"

#include <atomic>

namespace
{
// Constant-initialised, so that it may be installed while the library loads.
std::atomic<UserMessagePresenter> gUserMessagePresenter{nullptr};
} // namespace

void showUserMessage (const juce::String& title, const juce::String& text)
{
    if (auto presenter = gUserMessagePresenter.load())
    {
        presenter (title, text);
        return;
    }
    writeLogAlways (gsLogText, "Message not shown, no presenter: %s", title.toRawUTF8());
}

void setUserMessagePresenter (UserMessagePresenter presenter)
{
    gUserMessagePresenter = presenter;
}
