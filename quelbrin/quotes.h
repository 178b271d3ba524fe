// The quotes file "quotes.dat": records separated by a blank line (CR LF CR LF),
// the text before the first blank line is a header, "#" starts the author line.
#pragma once
#include "winapi.h"

inline constexpr int kQuoteMax = 350;   // characters of a record taken
inline constexpr int kAuthorMax = 99;   // characters of the author line kept
inline constexpr int kWindowBytes = 700;

// Strings of the notices shown instead of a quotation.
inline constexpr UINT IDS_NOTICE_AUTHOR = 309;
inline constexpr UINT IDS_FILE_CHANGED = 310;
inline constexpr UINT IDS_FILE_MISSING = 311;

// The checksum of the quotes file shipped with the saver (the default of "FONTS").
inline constexpr WORD kShippedChecksum = 0x079D;

extern char quoteText[kQuoteMax + 1];
extern char authorText[kAuthorMax + 1];
extern DWORD readOffset;          // "UPTO": where the next in-order read starts
extern BOOL checksumBad;          // the file differs from the one set up ("FONTS")
extern WORD expectedChecksum;     // "FONTS"

// Sum of the sign-extended bytes at even offsets, 16 bits wrapping, and 0x7FFF;
// 0 when the file cannot be opened.
WORD QuotesChecksum();

// The record after `offset`; 1 on success, -2 at the end of the file (the caller
// starts again from 0). Moves `offset` to the separator that ends the record, or to 0
// after the last record.
int ReadSequentialQuote(DWORD& offset);

// A record at a random even offset; 1 (quoteText stays empty when the window held no
// whole record, and the caller reads again).
int ReadRandomQuote();
