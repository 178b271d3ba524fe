// The quotes file: its checksum, reading in order through the whole file, and reading
// at random places.
#include <cstring>

#include "fuzz_root.h"
#include "quotes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\SYSTEM\\quotes.dat", data, size);
  checksumBad = FALSE;
  QuotesChecksum();
  DWORD offset = 0;
  for (int i = 0; i < 64; ++i) {
    if (ReadSequentialQuote(offset) != 1) break;
    fuzz::require(std::strlen(quoteText) <= kQuoteMax && std::strlen(authorText) <= kAuthorMax, "texts fit");
    if (offset == 0) break;
  }
  for (int i = 0; i < 4; ++i) ReadRandomQuote();
  return 0;
}
