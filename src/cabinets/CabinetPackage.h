// Cabinet packages (.pmcab): one zlib stream (RFC 1950, 15-bit window) of a
// UTF-8 XML document. As delivered it holds the cabinet's data file in "Obl"
// (hexadecimal "Data", or "ext" true when the data file comes separately),
// up to four PNG pictures in "Image", "Image_t", "Image_b" and "Image_c", and
// the cabinet's description. Unpacking writes the data file "<base>.obl" and
// the pictures "<base>F", "<base>T", "<base>B" and "<base>C" beside the
// package and rewrites the package without them, so that it keeps the
// description and, once the data file's digest matched, an "Oblmd5" stamp.
//
// Every file is replaced through a temporary file in the same folder and a
// rename, the package included: a failed write leaves the old file as it was.
// A read-only file is never replaced nor made writable.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A package decompressing to more than this is damaged (a cabinet's data file
// is about a megabyte, four times that as hexadecimal text).
constexpr juce::int64 kMaxPackageDocumentBytes = 64 * 1024 * 1024;

// Elements nested deeper than this make a package damaged; a description
// needs three levels.
constexpr int kMaxPackageDocumentDepth = 64;

// Decompresses a whole package into its text. False, with text emptied, for
// data that is not zlib, a damaged stream, a stream that ends before its end
// mark, or one that decompresses to more than maxBytes (then tooLarge, when
// given, is set).
bool readPackageDocumentText (juce::InputStream& in, juce::String& text,
                              juce::int64 maxBytes = kMaxPackageDocumentBytes, bool* tooLarge = nullptr);

// True when text is one well-formed XML element (after an optional
// declaration, comments and processing instructions) without a document type
// and nested at most kMaxPackageDocumentDepth deep. Checked before the
// framework's parser, which recurses once per level, sees the text.
bool isWellFormedPackageDocument (const juce::String& text);

// The package's document: its text read and checked as above, then parsed.
// Null for a package that is not zlib data or not such a document.
std::unique_ptr<juce::XmlElement> readPackageDocument (juce::InputStream& in);

// Unpacks the package at packagePath (a full path) into its folder.
//  - imagesOnly false: the data file and the pictures; when the data file then
//    exists and expectedMd5 is neither empty nor "0", verified is set to true
//    (an "Oblmd5" stamp, or the data file's MD5 digest equal to expectedMd5
//    in either letter case; a match adds the stamp) or false (a mismatch,
//    logged). Otherwise verified keeps the caller's value.
//  - imagesOnly true: the pictures only, and a rewritten package is saved as
//    "<base>.pmcab" in place of the file given (a cabinet-information file).
// Returns true when the package was read and needed no change or was
// rewritten. Damaged packages, and packages whose external data file is
// missing, are deleted. Logs every fault with the package's file name.
bool unpackCabinetPackage (const juce::String& packagePath, bool imagesOnly, bool& verified,
                           const juce::String& expectedMd5);

// The date of the "Oblmd5" stamp: the local day of the month, the English
// three-letter month and the four-digit year ("27 Dec 2026").
juce::String formatPackageStampDate (const juce::Time& time);
