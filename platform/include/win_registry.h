// The registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each one text file in the
// root (HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes), written whole and
// locked against other processes; a change by another process is seen at the next
// call. Sub-keys enumerate in case-insensitive name order, values in creation order.
// Names ignore case. Values keep the exact bytes they were given, of any type.
#pragma once
#include "win_types.h"
#include "win_error.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

namespace plat::detail {
inline HKEY predefined_key(DWORD v) {
  // Sign-extended, as in the 64-bit form of the API.
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(v)));
}
}  // namespace plat::detail

inline const HKEY HKEY_CLASSES_ROOT = plat::detail::predefined_key(0x80000000u);
inline const HKEY HKEY_CURRENT_USER = plat::detail::predefined_key(0x80000001u);
inline const HKEY HKEY_LOCAL_MACHINE = plat::detail::predefined_key(0x80000002u);
inline const HKEY HKEY_USERS = plat::detail::predefined_key(0x80000003u);

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Opens an existing key (ERROR_FILE_NOT_FOUND when missing). A null or empty sub-key
// opens the key itself again.
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                  PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Opens or creates the key and any missing keys above it; *lpdwDisposition says which.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                    PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);

// Null lpData: *lpcbData gets the size. A buffer too small: ERROR_MORE_DATA with the
// needed size in *lpcbData (a REG_SZ's size counts its terminator when it was stored
// with one). Missing value: ERROR_FILE_NOT_FOUND.
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                   const BYTE* lpData, DWORD cbData);
// The default (unnamed) value of a sub-key, as text.
LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);
LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Deletes a key without sub-keys; a key that has sub-keys gives ERROR_ACCESS_DENIED.
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);

// Sub-key number dwIndex in case-insensitive name order; ERROR_NO_MORE_ITEMS past the
// end; ERROR_MORE_DATA when the name does not fit.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
// Value number dwIndex in creation order.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                  LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                     LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                     LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                     LPDWORD lpcbSecurityDescriptor, LPFILETIME lpftLastWriteTime);
LONG RegFlushKey(HKEY hKey);
