// Date texts for new and saved documents: PDF dates (ModDate, the dates of
// embedded files) and the conversion of PDF dates to XMP dates.
#pragma once

#include <cstdint>
#include <ctime>

namespace vex {

// "D:YYYYMMDDHHmmSSZ" for the UTC time t into out (at least 24 bytes).
void formatUtcPdfDate(char* out, time_t t);

// "D:YYYYMMDDHHmmSS+HH'mm'" for the local time t into out (at least 32
// bytes): the sign, hours and minutes of the local offset from UTC.
void formatLocalPdfDate(char* out, time_t t);

// An XML-escaped PDF date text (an apostrophe arrives as "&apos;") as an XMP
// date: "YYYY-MM-DDTHH:MM:SS" followed by "+HH:MM" or "-HH:MM" when the PDF
// date names a zone. Missing fields take their defaults (year 1900, month
// and day 01, the others 00); digits are copied one by one and never past
// the end of the text. out holds at least 26 bytes.
void pdfDateToXmpDate(char* out, const char* date);

}  // namespace vex
