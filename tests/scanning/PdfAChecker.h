#pragma once

// A structural checker of PDF/A-1b files for the tests (no validator is packaged here): what a
// validator would refuse first, read from the file's objects with libqpdf.
//  - XMP metadata stream claiming pdfaid:part 1 and pdfaid:conformance B;
//  - exactly one /GTS_PDFA1 output intent, its profile an ICC version 2 output ("prtr") profile
//    whose colour space matches its /N, with a sound header;
//  - the document information and the XMP saying the same (title, author, creator tool,
//    producer, dates);
//  - a trailer /ID, no encryption, PDF version 1.4 at most;
//  - no transparency (soft masks, constant alpha, blend modes, transparency groups), no LZW or
//    JPEG 2000 data, no embedded files, no JavaScript, every font embedded;
//  - every page image CCITT G4 (1 bit) or DCT.

#include <QString>
#include <QStringList>
#include <string>

namespace scanningtest {

// Every fault found, one line each; empty when the file passes.
QStringList pdfA1bProblems(const QString &i_Path);
// The same as one text for test messages: empty when the file passes.
std::string pdfA1bReport(const QString &i_Path);
// The same for a file's bytes (an upload's content, say).
std::string pdfA1bReportOfBytes(const std::string &i_Bytes);

} // namespace scanningtest
