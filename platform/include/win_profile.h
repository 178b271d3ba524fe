// Profile (INI) files. A bare file name lies in the Windows folder; a null or empty
// name means win.ini. Section and key names ignore case, blanks around "=" are
// trimmed and a value in matching quotes loses them. Files are written whole
// (temporary file, then rename), so a failed write leaves the old file.
#pragma once
#include "win_types.h"
#include "win_error.h"

// Copies the value (or the default) cut to nSize-1 characters; returns the characters
// copied. A null key gives the section's key names, a null section the section names,
// each as a list of NUL-terminated names ending in a second NUL; a list cut to the
// buffer returns nSize-2.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// An optional sign and the leading digits of the value; 0 when it starts otherwise;
// the default when the key is missing or its value empty.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// A null value deletes the key, a null key the section; all three null only flushes
// (a success). A CR or LF in a name or value is refused (FALSE, ERROR_INVALID_PARAMETER).
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName);
// The section's "key=value" lines as a double-NUL list (cut: nSize-2).
DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                               LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);

// The same on win.ini.
DWORD GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                       LPSTR lpReturnedString, DWORD nSize);
UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
