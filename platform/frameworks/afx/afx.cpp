// The application framework: window binding, dialogs with data exchange, the
// application object's run loop and its registry profile values.
#include "afx.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Handle-to-object map and the object waiting for its window's first message.
std::mutex g_mapLock;
// The map does not own the objects. Attach, Detach and FromHandlePermanent take g_mapLock around
// each access.
std::unordered_map<HWND, CWnd*> g_map;
// Kept per thread because a window's messages arrive on the thread that creates it, so windows
// being created on two threads cannot take each other's objects.
thread_local CWnd* t_creating = nullptr;
CWinApp* g_app = nullptr;

}  // namespace

// ---- Windows ----------------------------------------------------------------------

CWnd::~CWnd() {
  if (m_hWnd) {
    HWND h = m_hWnd;
    // Detaching first keeps the messages sent during destruction away from an object that is
    // already being destroyed. It also clears m_hWnd, hence the copy in h.
    Detach();
    ::DestroyWindow(h);
  }
}

void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  std::lock_guard<std::mutex> lock(g_mapLock);
  g_map[hwnd] = this;
}

// Ends only the link between object and handle; the window itself lives on.
void CWnd::Detach() {
  std::lock_guard<std::mutex> lock(g_mapLock);
  g_map.erase(m_hWnd);
  m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_map.find(hwnd);
  return it == g_map.end() ? nullptr : it->second;
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu) {
  // AfxWndProc binds this object at the window's first message, so messages sent before
  // CreateWindowEx returns already reach WindowProc.
  t_creating = this;
  HWND h = ::CreateWindowEx(ex_style, class_name, title, style, x, y, width, height, parent, menu,
                            AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr, nullptr);
  // A class with another window procedure does not take the pointer; left set, it would bind this
  // object to a later, unrelated window.
  t_creating = nullptr;
  if (!h) {
    if (m_hWnd) Detach();
    return FALSE;
  }
  // Attaches windows whose class does not use AfxWndProc and which were therefore not bound during
  // creation.
  if (!m_hWnd) Attach(h);
  return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

// FALSE means unhandled and sends the message on to DefWindowProc. An override that returns TRUE
// must also set the result, which is 0 otherwise.
BOOL CWnd::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (OnMessage(message, wp, lp, result)) return result;
  return DefWindowProc(message, wp, lp);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wp, LPARAM lp) {
  // A previous procedure has to be called through CallWindowProc, since its value may be a handle
  // rather than a plain function address.
  if (m_prevProc) return ::CallWindowProc(m_prevProc, m_hWnd, message, wp, lp);
  return ::DefWindowProc(m_hWnd, message, wp, lp);
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd && t_creating) {
    wnd = t_creating;
    // Cleared before the message is handled, so a child window created by the handler is not bound
    // to the same object.
    t_creating = nullptr;
    wnd->Attach(hwnd);
  }
  if (!wnd) return ::DefWindowProc(hwnd, message, wp, lp);
  LRESULT r = wnd->WindowProc(message, wp, lp);
  if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the window's last message. Detach comes before PostNcDestroy because that
    // may delete the object; after it only the saved result is used.
    wnd->Detach();
    wnd->PostNcDestroy();
  }
  return r;
}

LPCSTR AfxRegisterWndClass(UINT class_style, HCURSOR cursor, HBRUSH background, HICON icon) {
  // One class per combination, named after it as the classic framework does.
  static std::mutex lock;
  static std::unordered_map<std::string, bool> made;
  // The name is the key: style 3 with three null handles gives "Afx:3:0:0:0". The longest name has
  // 63 characters, so it fits.
  char name[96];
  std::snprintf(name, sizeof name, "Afx:%x:%llx:%llx:%llx", class_style,
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(cursor)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(background)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(icon)));
  std::lock_guard<std::mutex> guard(lock);
  // Entries are not erased and unordered_map keeps its keys in place when it grows, so the
  // returned name pointer stays valid.
  auto [it, fresh] = made.try_emplace(name, false);
  // Registered again when the class has gone since (a run in a new root drops them).
  WNDCLASS known{};
  if (fresh || !GetClassInfo(AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr, name, &known)) {
    WNDCLASS wc{};
    wc.style = class_style;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = it->first.c_str();
    it->second = RegisterClass(&wc) != 0;
  }
  return it->first.c_str();
}

// ---- Dialogs ----------------------------------------------------------------------

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND ctl = dx->m_pDlgWnd->GetDlgItem(id);
  if (!ctl) return;
  // Saving reads the control into the variable; otherwise the variable sets the control. A value
  // outside 0 to 2, such as 5, is sent as 0, unchecked.
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(ctl, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessage(ctl, BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value), 0);
  }
}

INT_PTR CDialog::DoModal() {
  // AfxDlgProc takes the pointer at the dialog's first message. It is cleared after the call in
  // case the dialog was not created.
  t_creating = this;
  const INT_PTR r = ::DialogBoxParam(AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr,
                                     MAKEINTRESOURCE(m_template), m_parent, AfxDlgProc, 0);
  t_creating = nullptr;
  if (m_hWnd) Detach();
  return r;
}

// TRUE moves data from the controls to the members, FALSE the other way; DoDataExchange serves
// both directions.
BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wp, LPARAM) {
  switch (LOWORD(wp)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

void CDialog::OnOK() {
  // The controls must be read before the dialog ends. OnCancel skips this step, so the members
  // keep their values.
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// A dialog procedure answers TRUE for a handled message (with any result value set
// in DWLP_MSGRESULT) and FALSE for the dialog manager's own handling; here the
// message map and the dialog hooks decide, and "default handling" is FALSE.
LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM) { return FALSE; }

LRESULT CDialog::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (OnMessage(message, wp, lp, result)) {
    // The dialog manager takes most results from DWLP_MSGRESULT, but the answer to WM_INITDIALOG
    // is the return value itself and decides who sets the focus.
    if (message != WM_INITDIALOG) ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, result);
    return message == WM_INITDIALOG ? result : TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND: return OnCommand(wp, lp);
    default: return DefWindowProc(message, wp, lp);
  }
}

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd && t_creating) {
    wnd = t_creating;
    t_creating = nullptr;
    wnd->Attach(hwnd);
  }
  if (!wnd) return FALSE;
  const LRESULT r = wnd->WindowProc(message, wp, lp);
  // Unlike AfxWndProc, this does not call PostNcDestroy, so the dialog object outlives its window
  // and its members can be read after DoModal.
  if (message == WM_NCDESTROY) wnd->Detach();
  return r;
}

// ---- The application --------------------------------------------------------------

CWinApp::CWinApp(LPCSTR app_name) {
  if (app_name) m_appName = app_name;
  // AfxWinMain finds the application here and returns -1 without one, so the object must be
  // constructed first.
  g_app = this;
}

CWinApp::~CWinApp() {
  // An application constructed later may have taken the place; only the current one clears it.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

BOOL CWinApp::OnIdle(LONG) { return FALSE; }

int CWinApp::ExitInstance() { return m_exitCode; }

int CWinApp::Run() {
  MSG msg{};
  bool idle = true;
  LONG count = 0;
  for (;;) {
    // While the queue is empty, OnIdle runs with 0, 1, 2 and so on until it returns FALSE; then
    // GetMessage blocks. PM_NOREMOVE leaves each message, WM_QUIT included, for GetMessage to
    // take.
    while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(count++)) idle = false;
    }
    do {
      if (!::GetMessage(&msg, nullptr, 0, 0)) {
        m_exitCode = static_cast<int>(msg.wParam);
        return ExitInstance();
      }
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
      // Painting and timer messages come back by themselves; they do not restart idling.
      if (msg.message != WM_PAINT && msg.message != WM_TIMER) {
        idle = true;
        count = 0;
      }
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// While this key is empty, the profile functions use the system's profile calls instead of the
// registry.
void CWinApp::SetRegistryKey(LPCSTR company) { m_registryKey = company ? company : ""; }

std::string CWinApp::SectionKey(LPCSTR section) const {
  // Key "Company", application "App" and section "Options" give Software\Company\App\Options.
  return "Software\\" + m_registryKey + "\\" + m_appName + "\\" + (section ? section : "");
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int default_value) {
  if (m_registryKey.empty()) {
    return static_cast<UINT>(::GetProfileInt(section, entry, default_value));
  }
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return static_cast<UINT>(default_value);
  }
  DWORD type = 0, value = 0, size = sizeof value;
  // The size goes in as the buffer's capacity and comes back as the stored length. A missing,
  // longer or differently typed value yields the default.
  const LONG r = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
    return static_cast<UINT>(default_value);
  }
  return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
  if (m_registryKey.empty()) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return ::WriteProfileString(section, entry, text);
  }
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, 0, KEY_WRITE,
                     nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and GetProfileInt's result
  // converts back to -1.
  const DWORD v = static_cast<DWORD>(value);
  const LONG r = RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR cmd_line, int cmd_show) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = instance;
  app->m_cmdLine = cmd_line ? cmd_line : "";
  app->m_nCmdShow = cmd_show;
  // The window and exit code are reset so that nothing of an earlier run with the same object
  // remains.
  app->m_pMainWnd = nullptr;
  app->m_exitCode = 0;
  // The name must be settled before InitInstance, which may already read profile values whose key
  // contains it.
  if (app->m_appName.empty()) {
    char title[256] = {};
    if (LoadString(instance, AFX_IDS_APP_TITLE, title, sizeof title) > 0) app->m_appName = title;
  }
  if (!app->InitInstance()) {
    // A main window made before the refusal goes (a window that owns itself deletes
    // itself after its last message).
    if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    return app->ExitInstance();
  }
  return app->Run();
}
