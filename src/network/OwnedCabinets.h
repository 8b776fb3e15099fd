// The information of the account's store cabinets: whether a cabinet's local
// package is older than the store's information date (or missing), and the
// fetch of its information file "<name>.infocab". The worker's refresh
// (InternetInfosThread::updatePmCab) is built from these.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The date every information date falls back to.
constexpr const char* kDefaultStoreInfoDate = "2000-01-01";

// A date text "year-month-day" (missing parts 0, each a decimal integer) as a
// day number, larger for later days; a month or day out of its range carries
// over as a calendar does (month 13 is January of the next year, day 0 the
// last day of the month before). Empty and "0000-00-00" count as
// kDefaultStoreInfoDate.
juce::int64 storeInfoDayOf (const juce::String& text);

// The store's information date of a product ("infDate").
juce::int64 productInfoDayOf (const juce::XmlElement& product);

// Whether the cabinet needs its information file: its package is missing, or
// the package's "InfDate" lies before serverDay.
enum class InfoCheck
{
    current,
    needed,
    unreadable, // the package cannot be opened ("Err 623 %s")
    notXml      // the package holds no readable XML ("Err 624 %s")
};
InfoCheck checkCabinetInformation (const juce::File& package, juce::int64 serverDay);

// The information file's address: server with "<name>.infocab" appended as
// an escaped path segment (one "/" between them).
juce::String cabinetInformationUrl (const juce::String& server, const juce::String& name);

// The largest information file taken (pictures and a description).
constexpr juce::int64 kMaxInformationFileBytes = 64 * 1024 * 1024;

// Writes a downloaded body into target through a temporary file beside it,
// renamed over target only once the whole body is there, so that a partial
// file is never left to unpack. transfer writes the body into the stream it
// is given and returns whether the body came whole (false for a failed or
// stopped transfer). An existing target is deleted first, unless it is
// read-only.
enum class InfoFileWrite
{
    written,
    readOnly,   // an existing read-only target ("Err 627")
    failed,     // the file could not be created, written or renamed ("Err 628")
    incomplete, // the transfer failed or was stopped: nothing is left behind
    tooLarge    // the body passed kMaxInformationFileBytes: nothing is left behind
};
InfoFileWrite writeInformationFile (const juce::File& target,
                                    const std::function<bool (juce::OutputStream&)>& transfer);
