// MessageBeep and OutputDebugString as events; FormatMessage from strings.
#include <cctype>
#include <cstring>
#include <string>

#include <unistd.h>

#include "kernel/eventlog.h"
#include "win_crt.h"

BOOL MessageBeep(UINT type) {
  plat::event("beep " + std::to_string(static_cast<int>(type)));
  return TRUE;
}

void OutputDebugString(LPCSTR text) { plat::event(std::string("debug ") + (text ? text : "")); }

void plat_fault_note(const char* text) {
  char buf[256];
  std::size_t n = 0;
  for (; text && text[n] && n < sizeof buf - 1; ++n) buf[n] = text[n];
  buf[n++] = '\n';
  ssize_t ignored = ::write(2, buf, n);
  (void)ignored;
}

namespace {

const char* system_message(DWORD id) {
  switch (id) {
    case 0: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough storage is available to process this command.";
    case ERROR_WRITE_FAULT: return "The system cannot write to the specified device.";
    case ERROR_READ_FAULT: return "The system cannot read from the specified device.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_FILE_EXISTS: return "The file exists.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    default: return nullptr;
  }
}

}  // namespace

DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD id, DWORD, LPSTR buffer, DWORD size,
                    va_list* args) {
  std::string pattern;
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (!source) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    pattern = static_cast<const char*>(source);
  } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const char* m = system_message(id);
    if (!m) {
      SetLastError(317u /* ERROR_MR_MID_NOT_FOUND */);
      return 0;
    }
    pattern = std::string(m) + "%r%n";
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  const bool array = (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
  const bool ignore = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0 || !args;
  const auto* arr = reinterpret_cast<const DWORD_PTR*>(args);
  va_list ap;
  if (!array && args) va_copy(ap, *args);
  int next_va = 1;  // va_list inserts must come in order: %1, %2 ...

  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    char d = pattern[i + 1];
    if (d == '0') break;
    if (d == 'n') { out += "\r\n"; i += 2; continue; }
    if (d == 'r') { out.push_back('\r'); i += 2; continue; }
    if (d == 't') { out.push_back('\t'); i += 2; continue; }
    if (d == ' ') { out.push_back(' '); i += 2; continue; }
    if (!std::isdigit(static_cast<unsigned char>(d))) {
      out.push_back(d);  // "%%", "%.", "%!" ...
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    int n = 0;
    while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && j < i + 3)
      n = n * 10 + (pattern[j++] - '0');
    std::string conv = "s";
    if (j < pattern.size() && pattern[j] == '!') {
      auto close = pattern.find('!', j + 1);
      if (close != std::string::npos) {
        conv = pattern.substr(j + 1, close - j - 1);
        j = close + 1;
      }
    }
    if (ignore) {
      out.append(pattern, i, j - i);
      i = j;
      continue;
    }
    char type = conv.empty() ? 's' : conv.back();
    bool is_string = type == 's';
    std::string one = "%" + conv;
    char chunk[1100];
    if (array) {
      DWORD_PTR v = arr[n - 1 < 0 ? 0 : n - 1];
      if (is_string) wsprintf(chunk, one.c_str(), reinterpret_cast<const char*>(v));
      else if (type == 'c') wsprintf(chunk, one.c_str(), static_cast<int>(v));
      else wsprintf(chunk, one.c_str(), static_cast<unsigned int>(v));
    } else {
      if (n != next_va) {
        // Out-of-order inserts cannot be read from a va_list; leave them as written.
        out.append(pattern, i, j - i);
        i = j;
        continue;
      }
      ++next_va;
      if (is_string) wsprintf(chunk, one.c_str(), va_arg(ap, const char*));
      else if (conv.find('l') != std::string::npos) wsprintf(chunk, one.c_str(), va_arg(ap, unsigned long));
      else wsprintf(chunk, one.c_str(), va_arg(ap, unsigned int));
    }
    out += chunk;
    i = j;
  }
  if (!array && args) va_end(ap);

  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* mem = static_cast<char*>(LocalAlloc(LPTR, out.size() + 1));
    if (!mem) return 0;
    std::memcpy(mem, out.c_str(), out.size() + 1);
    if (buffer) *reinterpret_cast<char**>(buffer) = mem;
    return static_cast<DWORD>(out.size());
  }
  if (!buffer || out.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return static_cast<DWORD>(out.size());
}
