// The rating stars of the cabinet view: lit under the pointer, and a click
// sends the vote to the store.
//
// The page hears the mouse of itself and of all its children, and each star
// also has the page as a listener: a release over a star or over the page
// arrives twice, a release over another child once. The vote handler acts on
// the first delivery of each click's release; the click's press (which comes
// to the page the same ways) opens the next one.
#include "ui/store/VendariaEditor.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SafeXml.h"
#include "core/VandrelProcess.h"
#include "network/HttpRequest.h"
#include "network/InternetInfosThread.h"
#include "platform/MessageBoxes.h"

#include <cmath>

namespace
{
VendariaEditor::StoreRequest& storeRequest()
{
    static VendariaEditor::StoreRequest request;
    return request;
}

// The built-in request: an https GET within the time-out, nothing of the
// address logged (it carries the account).
juce::String builtInStoreRequest (const juce::String& address, int timeoutMs)
{
    HttpRequest request;
    request.msUrl = address;
    request.miConnectTimeoutMs = juce::jmin (timeoutMs, 3000);
    request.miTotalTimeoutMs = timeoutMs;
    request.miMaxBodyBytes = 64 * 1024;
    const auto response = performHttpRequest (request);
    if (!response.isOk())
    {
        writeLog (gsLogText, 1, "Store request to %s ended without a reply: %s",
                  describeUrlForLog (address).toRawUTF8(), response.msError.toRawUTF8());
        return {};
    }
    return response.getBodyText();
}
} // namespace

void VendariaEditor::setStoreRequest (StoreRequest request)
{
    storeRequest() = std::move (request);
}

int VendariaEditor::starNumberOf (const juce::Component* component) const
{
    if (component == nullptr)
        return 0;
    for (int k = 0; k < kNumRatingStars; ++k)
        if (mpRatingStars[k].get() == component)
            return k + 1;
    return 0;
}

juce::Rectangle<int> VendariaEditor::starRowArea() const
{
    if (mpRatingStars[0] == nullptr || mpRatingStars[kNumRatingStars - 1] == nullptr)
        return {};
    const auto first = mpRatingStars[0]->getBounds();
    const auto last = mpRatingStars[kNumRatingStars - 1]->getBounds();
    return juce::Rectangle<int>::leftTopRightBottom (first.getX(), first.getY(), last.getRight(), last.getBottom());
}

void VendariaEditor::showStars (int count)
{
    for (int k = 0; k < kNumRatingStars; ++k)
        if (mpRatingStars[k] != nullptr)
            mpRatingStars[k]->setVisible (k < count);
}

//==============================================================================
void VendariaEditor::mouseMove (const juce::MouseEvent& event)
{
    // Nothing to rate in the list view, nor for a rated cabinet.
    if (!mpProcessor->mbStorePageRequested.load() || mCurrentCabItem.mbRated || miCurrentCabIndex < 0)
    {
        showStars (0);
        return;
    }

    if (const int star = starNumberOf (event.eventComponent); star > 0)
    {
        // Over a lit star: the stars after it go out.
        if (star < kNumRatingStars)
            for (int k = star; k < kNumRatingStars; ++k)
                mpRatingStars[k]->setVisible (false);
        return;
    }
    if (event.eventComponent != this)
        return;

    const auto row = starRowArea();
    const auto p = event.getPosition();
    if (!(p.x > row.getX() && p.x < row.getRight() && p.y > row.getY() && p.y < row.getBottom()))
    {
        showStars (0);
        return;
    }
    int count = 1;
    while (count < kNumRatingStars && p.x > mpRatingStars[count]->getX())
        ++count;
    showStars (count);
}

void VendariaEditor::mouseDown (const juce::MouseEvent&)
{
    mbRatingSent = false;
}

void VendariaEditor::mouseUp (const juce::MouseEvent& event)
{
    if (!mpProcessor->mbStorePageRequested.load())
        return;

    // The second delivery of one release does nothing.
    if (mbRatingSent)
        return;
    mbRatingSent = true;

    const auto row = starRowArea();
    const auto p = event.getEventRelativeTo (this).getPosition();
    const bool inRow = p.x > row.getX() && p.x < row.getRight() && p.y > row.getY() && p.y < row.getBottom();
    if (mCurrentCabItem.mbRated && inRow)
    {
        platform::showMessageBoxAsync ("Warning!", "You have already rated this cabinet.");
        return;
    }

    const int vote = starNumberOf (event.eventComponent);
    // A vote needs a cabinet on show: the list view has none.
    if (vote == 0 || miCurrentCabIndex < 0 || mCurrentCabItem.miId <= 0)
        return;
    sendVote (vote);
}

//==============================================================================
juce::String VendariaEditor::voteAddress (const juce::String& apiAddress, const juce::String& login,
                                          const juce::String& encryptedPassword, int vote, int cabinetId)
{
    juce::StringPairArray parameters;
    parameters.set ("login", login);
    parameters.set ("pwdR", encryptedPassword);
    parameters.set ("val", juce::String (vote));
    parameters.set ("id", juce::String (cabinetId));
    return apiAddress + "&opt=vote" + queryParameters (parameters);
}

VendariaEditor::VoteReply VendariaEditor::parseVoteReply (const juce::String& reply)
{
    VoteReply result;
    if (reply.trim() == "-1")
    {
        result.kind = VoteReply::kError;
        return result;
    }
    const auto root = parseSafeXml (reply);
    if (root == nullptr)
        return result;
    const auto* rated = root->getChildByName ("rated");
    const auto* rate = root->getChildByName ("rate");
    // A reply without either element says nothing about the vote.
    if (rated == nullptr || rate == nullptr)
        return result;
    result.kind = VoteReply::kResult;
    result.rated = rated->getAllSubText().getIntValue() != 0;
    const auto value = (float)rate->getAllSubText().getDoubleValue();
    // Halves to even; the painted stars go from 0 to 5.
    result.rate = std::isnan (value) ? 0 : (int)std::nearbyint (juce::jlimit (0.0f, 5.0f, value));
    return result;
}

void VendariaEditor::sendVote (int vote)
{
    const auto address =
        voteAddress (gsStoreApiUrl.get(), gsRequestLogin.get(), gsRequestPwdR.get(), vote, mCurrentCabItem.miId);
    writeLog (gsLogText, 1, "Vote %d for cabinet %d", vote, mCurrentCabItem.miId);

    juce::MouseCursor::showWaitCursor();
    const auto reply =
        storeRequest() ? storeRequest() (address, kVoteTimeOutMs) : builtInStoreRequest (address, kVoteTimeOutMs);
    juce::MouseCursor::hideWaitCursor();

    const auto parsed = parseVoteReply (reply);
    if (parsed.kind == VoteReply::kError)
    {
        platform::showMessageBoxAsync ("Error!", "An error occurred.\n Try again later.");
        return;
    }
    if (parsed.kind == VoteReply::kIgnored)
    {
        writeLog (gsLogText, 1, "Vote: no usable reply (%d characters)", reply.length());
        return;
    }

    // The shown record, the store's and the list's copies: moving away and
    // back shows the new values, and no second vote is offered.
    const int id = mCurrentCabItem.miId;
    mCurrentCabItem.miRate = parsed.rate;
    mCurrentCabItem.mbRated = parsed.rated;
    for (auto& item : gInternetInfosThread.gaStoreCabItems)
        if (item.miId == id)
        {
            item.miRate = parsed.rate;
            item.mbRated = parsed.rated;
            break;
        }
    for (auto& item : maCabItems)
        if (item.miId == id)
        {
            item.miRate = parsed.rate;
            item.mbRated = parsed.rated;
        }
    if (parsed.rated)
        showStars (0);
    repaintCabinetPanel();
    platform::showMessageBoxAsync ("Thank you", "Your rating has been registered.");
}
