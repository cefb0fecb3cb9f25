/*
 * Writes PDF date strings from a time_t and rewrites PDF date text as XMP dates. The two
 * formatters break the time down with gmtime_r or localtime_r and print it in one call. The
 * converter walks the text once with a read and a write pointer, both advanced by field, so the
 * fields must be taken in the order they stand.
 */
#include "base/pdf_dates.h"

#include <cstdio>
#include <cstring>

namespace vex {

void formatUtcPdfDate(char* out, time_t t) {
  struct tm u;
  if (gmtime_r(&t, &u) == nullptr) memset(&u, 0, sizeof u);
  snprintf(out, 24, "D:%04d%02d%02d%02d%02d%02dZ", (u.tm_year + 1900) % 10000, u.tm_mon + 1, u.tm_mday, u.tm_hour,
           u.tm_min, u.tm_sec);
}

void formatLocalPdfDate(char* out, time_t t) {
  struct tm l;
  if (localtime_r(&t, &l) == nullptr) memset(&l, 0, sizeof l);
  long offset = l.tm_gmtoff;  // seconds east of UTC
  char sign = offset < 0 ? '-' : '+';
  // The sign is taken first, as division would leave it on both parts: -12600 seconds becomes '-',
  // 3 hours, 30 minutes.
  if (offset < 0) offset = -offset;
  long minutes = (offset / 60) % 60, hours = (offset / 3600) % 24;
  snprintf(out, 32, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", (l.tm_year + 1900) % 10000, l.tm_mon + 1, l.tm_mday,
           l.tm_hour, l.tm_min, l.tm_sec, sign, hours, minutes);
}

namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Copies up to width digits from *p (stopping at the first non-digit or the
// end), left-padding with zeros; writes fallback when no digit is there.
void field(char** out, const char** p, int width, const char* fallback) {
  // Width is at most 4 here; one digit "7" at width 2 comes out as "07".
  char digits[4];
  int n = 0;
  while (n < width && isDigit(**p)) digits[n++] = *(*p)++;
  if (n == 0) {
    memcpy(*out, fallback, static_cast<size_t>(width));
  } else {
    memset(*out, '0', static_cast<size_t>(width - n));
    memcpy(*out + (width - n), digits, static_cast<size_t>(n));
  }
  *out += width;
}

}  // namespace

void pdfDateToXmpDate(char* out, const char* date) {
  const char* p = date ? date : "";
  char* o = out;
  if (p[0] == 'D' && p[1] == ':') p += 2;
  field(&o, &p, 4, "1900");
  *o++ = '-';
  field(&o, &p, 2, "01");
  *o++ = '-';
  field(&o, &p, 2, "01");
  *o++ = 'T';
  field(&o, &p, 2, "00");
  *o++ = ':';
  field(&o, &p, 2, "00");
  *o++ = ':';
  field(&o, &p, 2, "00");
  // Text without a zone ends after the seconds: "D:2024" gives "2024-01-01T00:00:00".
  if (*p == '+' || *p == '-') {
    *o++ = *p++;
    field(&o, &p, 2, "00");
    if (strncmp(p, "&apos;", 6) == 0) p += 6;
    *o++ = ':';
    field(&o, &p, 2, "00");
  } else if (*p == 'Z') {
    memcpy(o, "+00:00", 6);
    o += 6;
  }
  *o = 0;
}

}  // namespace vex
