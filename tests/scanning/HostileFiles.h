#pragma once

// Hostile files built in a few lines, for the tests and benchmarks of the readers that must
// stay within their bounds of memory and time.

#include <QByteArray>

namespace scanningtest {

// A small PDF whose catalog sits in an object stream that inflates (two Flate filters) to
// i_InflatedBytes: a few kilobytes on disk for gigabytes once decoded.
QByteArray objectStreamBombPdf(qint64 i_InflatedBytes);

} // namespace scanningtest
