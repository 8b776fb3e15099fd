// A cabinet's description: the zlib-compressed XML document that its package
// "<base name>.pmcab" keeps beside the data file once the package has been
// unpacked. Its root attributes and children give the date, the picture
// geometry, the microphone coordinates, the description text, the
// categories, the microphones and the store facts of the cabinet's catalogue
// entry.
//
// parseCabinetDescription reads the package on the calling thread (a rebuild's
// worker) and merges it into gOfficialCabinets in one message-thread call. The
// other functions are its parts; they touch no shared data and run on any
// thread.
//
// A package from outside is never trusted: the decompressed text, the number
// of elements and the picture are bounded, and a document type declaration is
// refused, as are a processing instruction other than the XML declaration
// and character references by number that the parser cannot take, so that a
// hostile package can neither exhaust memory or the stack, nor hold the
// parser in a loop or carry it past the text. Such a package counts as
// unreadable.
#pragma once

#include "cabinets/CabinetDescription.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <memory>

// The most bytes a decompressed description may have.
constexpr std::size_t kMaxCabinetDescriptionBytes = 16u << 20;
// The most element tags a description may have (a real one has a few dozen).
// This also bounds the nesting, and with it the stack the parser needs: some
// 400 bytes a level, under 0.5 MB in all.
constexpr int kMaxCabinetDescriptionElements = 1000;
// The largest picture file, and the largest picture it may decode to.
constexpr juce::int64 kMaxCabinetPictureFileBytes = 16 << 20;
constexpr int kMaxCabinetPictureSide = 8192;
constexpr juce::int64 kMaxCabinetPicturePixels = 16 << 20;

// The data file's name up to its last full stop (the whole name when it has
// none; empty for a name such as ".obl").
juce::String cabinetBaseNameOf (const juce::File& dataFile);
// "<base name>.pmcab" and "<base name>C" in the data file's folder.
juce::File cabinetPackageOf (const juce::File& dataFile);
juce::File cabinetDescriptionPictureOf (const juce::File& dataFile);

// The root element of a description text, or null when the text is not XML
// or is refused (then refusal, when given, says why). The text is to be one
// made from bytes by textFromFileBytes: a String holding malformed UTF-8
// would carry the parser past its end.
std::unique_ptr<juce::XmlElement> parseCabinetDescriptionText (const juce::String& text,
                                                               juce::String* refusal = nullptr);

// The root element of a package: its bytes decompressed as one zlib stream,
// read as text by textFromFileBytes (UTF-8, else Windows-1252)
// and parsed. Null when the bytes are not zlib data, the text is
// not XML, or the package is refused (too large, see above; then refusal,
// when given, says why).
std::unique_ptr<juce::XmlElement> readCabinetDescriptionDocument (juce::InputStream& package,
                                                                  juce::String* refusal = nullptr);
// The same for a package file; null also when it is missing, a folder or
// cannot be opened. A refusal is logged with the file's name.
std::unique_ptr<juce::XmlElement> readCabinetDescriptionDocument (const juce::File& package);

// The picture shown with the description, decoded as PNG; a null image when
// the file is missing, a folder, not PNG, or larger than the bounds above
// (logged).
juce::Image readCabinetDescriptionPicture (const juce::File& pictureFile);
// PNG bytes from outside as a picture, through libpng's own reader (the
// framework's decoder does not survive every file libpng rejects); a null
// image when they do not decode or exceed the bounds above (logged with name).
juce::Image decodeCabinetPicture (const juce::MemoryBlock& png, const juce::String& name);

// The root's "Version", read as the C library reads a number. Above 1 the
// store facts, lists and picture are read.
int cabinetDescriptionVersionOf (const juce::XmlElement& root);

// A date text "year-month-day" ("2014-05-24", "2014-5-24"; a missing part
// counts as 0) as the local time of that day's midnight, daylight saving as
// the system has it, in milliseconds since 1970. A day that the C library
// cannot represent, or that lies before 1970 (the default "0000-00-00"),
// gives -1000.
juce::int64 cabinetDateOf (const juce::String& text);

// Merges a description into a record: the date, picture geometry and
// microphone coordinates always, the description text when the root has a
// "CabDsc" child, and from version 2 on the information date, sale state,
// studio, size, instrument, open back, the "mics" and "catgs" names (appended)
// and the picture (when it is not null). Tags are matched ignoring case,
// attribute names exactly. Every other field keeps its value; CabInMemory is
// cleared. An "Instrument" other than guitar (0) or bass (1) leaves CabType
// as it is, so that a description cannot turn a cabinet into a user impulse.
void mergeCabinetDescription (CabinetDescription& record, const juce::XmlElement& root, const juce::Image& picture);

// Reads the package beside a data file (and, from version 2 on, its picture)
// on the calling thread, then on the message thread merges the description
// into the entry of gOfficialCabinets named by the data file's base name, or
// appends a new entry of that name. A path that is empty or not a full path,
// and a package that is missing or unreadable, change nothing. Called on a
// worker, it waits for the message thread and leaves with
// EventLoopCaller::Exception when the worker is stopped; on the message
// thread it merges directly.
void parseCabinetDescription (const juce::String& dataFilePath);
