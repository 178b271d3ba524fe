#include "quotes.h"

#include <cstring>

char quoteText[kQuoteMax + 1];
char authorText[kAuthorMax + 1];
DWORD readOffset = 0;
BOOL checksumBad = FALSE;
WORD expectedChecksum = kShippedChecksum;

namespace {

const char kFileName[] = "quotes.dat";
const char kSeparator[] = "\r\n\r\n";

HFILE open_quotes() {
  OFSTRUCT of{};
  return OpenFile(kFileName, &of, OF_READ | OF_SHARE_DENY_NONE);
}

void load_notice(UINT text_id) {
  LoadString(GetModuleHandle(nullptr), text_id, quoteText, sizeof quoteText);
  LoadString(GetModuleHandle(nullptr), IDS_NOTICE_AUTHOR, authorText, sizeof authorText);
}

// Clears the texts and opens the file; answers a notice (and no handle) when the
// file is missing or not the one the saver was set up with.
HFILE begin_read() {
  quoteText[0] = '\0';
  authorText[0] = '\0';
  HFILE f = open_quotes();
  if (f == HFILE_ERROR) {
    load_notice(IDS_FILE_MISSING);
    return HFILE_ERROR;
  }
  if (checksumBad) {
    load_notice(IDS_FILE_CHANGED);
    _lclose(f);
    return HFILE_ERROR;
  }
  return f;
}

// Reads up to a window of bytes at `offset`, zero-terminated; returns the count.
UINT read_window(HFILE f, LONG offset, char (&window)[kWindowBytes + 1]) {
  UINT n = 0;
  if (_llseek(f, offset, 0) == offset) {
    n = _lread(f, window, kWindowBytes);
    if (n == static_cast<UINT>(HFILE_ERROR)) n = 0;
  }
  window[n] = '\0';
  return n;
}

const char* find_separator(const char* from, const char* end) {
  for (const char* p = from; p + 4 <= end; ++p)
    if (std::memcmp(p, kSeparator, 4) == 0) return p;
  return nullptr;
}

// Takes record bytes [begin, end) into quoteText and authorText: at most 350 bytes,
// CR becomes a space, LF is dropped, the first "#" starts the author line.
void take_record(const char* begin, const char* end) {
  if (end - begin > kQuoteMax) end = begin + kQuoteMax;
  char text[kQuoteMax + 1];
  int n = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\n') continue;
    text[n++] = *p == '\r' ? ' ' : *p;
  }
  text[n] = '\0';
  char* hash = std::strchr(text, '#');
  if (hash) {
    *hash = '\0';
    std::strncpy(authorText, hash + 1, kAuthorMax);
    authorText[kAuthorMax] = '\0';
  }
  std::strcpy(quoteText, text);
}

}  // namespace

WORD QuotesChecksum() {
  HFILE f = open_quotes();
  if (f == HFILE_ERROR) return 0;
  WORD sum = 0;
  char block[100];
  UINT n;
  while ((n = _lread(f, block, sizeof block)) > 0 && n != static_cast<UINT>(HFILE_ERROR)) {
    // Blocks have an even size, so even offsets in a block are even in the file.
    for (UINT i = 0; i < n; i += 2) sum = static_cast<WORD>(sum + static_cast<signed char>(block[i]));
  }
  _lclose(f);
  return sum & 0x7FFF;
}

int ReadSequentialQuote(DWORD& offset) {
  HFILE f = begin_read();
  if (f == HFILE_ERROR) return 1;
  char window[kWindowBytes + 1];
  UINT n = read_window(f, static_cast<LONG>(offset), window);
  _lclose(f);
  const char* end = window + n;
  const char* first = n ? find_separator(window, end) : nullptr;
  if (!first) return -2;
  const char* next = find_separator(first + 4, end);
  const char* record_end;
  if (next) {
    offset += static_cast<DWORD>(next - window);
    record_end = next + 2;  // the CR LF that begins the separator belongs to the record
  } else {
    offset = 0;  // the last record: start again from the top
    record_end = end;
  }
  take_record(first + 4, record_end);
  return 1;
}

int ReadRandomQuote() {
  HFILE f = begin_read();
  if (f == HFILE_ERROR) return 1;
  // Reseed from the time only when the second changed, so retries within one second
  // read other places of the file.
  static time_t seeded_at = -1;
  time_t now = plat_time(nullptr);
  if (now != seeded_at) {
    crt_srand(static_cast<unsigned>(now));
    seeded_at = now;
  }
  LONG size = _llseek(f, 0, 2);
  DWORD half = size > 0 ? static_cast<DWORD>(size) / 2 : 0;
  DWORD offset = 0;
  if (half > 0) {
    // rand() gives 15 bits: for files over 64 KiB two draws make the offset.
    DWORD r = static_cast<DWORD>(crt_rand());
    if (size > 0x10000) r = (r << 15) | static_cast<DWORD>(crt_rand());
    offset = (r % half) * 2;
  }
  char window[kWindowBytes + 1];
  UINT n = read_window(f, static_cast<LONG>(offset), window);
  _lclose(f);
  const char* end = window + n;
  const char* first = find_separator(window, end);
  const char* next = first ? find_separator(first + 4, end) : nullptr;
  if (first && next) take_record(first + 4, next + 2);
  return 1;
}
