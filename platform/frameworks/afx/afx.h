// The application framework of the classic shape: an application object with
// InitInstance, OnIdle and a run loop; window objects bound to their window handles,
// with a message map given as one virtual handler; modal dialogs with data exchange;
// integer profile values in the registry under Software\<company>\<application>.
//
// A program derives from CWinApp, makes exactly one global object of its class, and
// defines its entry as
//
//   int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return AfxWinMain(i, p, c, s); }
#pragma once
#include <string>

#include "winapi.h"

class CWnd;

// One window object per window handle. The framework's window procedure finds the
// object and calls its WindowProc; after the last message (WM_NCDESTROY) the handle
// is detached and PostNcDestroy runs, where a window that owns itself deletes itself.
class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }

  // Creates the window of a class registered by AfxRegisterWndClass (or any class)
  // and binds it to this object before its first message.
  BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menu);
  BOOL DestroyWindow();

  // The message map: return TRUE and set `result` when the message is handled;
  // FALSE sends it on to the default handling.
  virtual BOOL OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);
  // Every message of the window: OnMessage, then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp);
  // The default handling of a message (the window procedure the class had).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wp, LPARAM lp);
  // After the window is gone; nothing here.
  virtual void PostNcDestroy() {}

  // The object bound to a handle, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);

  BOOL PostMessage(UINT message, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::PostMessage(m_hWnd, message, wp, lp);
  }
  LRESULT SendMessage(UINT message, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::SendMessage(m_hWnd, message, wp, lp);
  }
  void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

 protected:
  // The window procedure of the class before binding, for DefWindowProc.
  WNDPROC m_prevProc = nullptr;

  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  friend class CDialog;
  void Attach(HWND hwnd);
  void Detach();
};

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

// Registers (once) a window class with the framework's window procedure and the given
// style, cursor, background and icon; returns its name.
LPCSTR AfxRegisterWndClass(UINT class_style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);

// Data exchange between a dialog's controls and its fields.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;  // TRUE: controls into fields
};
// A check box's state and an int field (0 unticked, 1 ticked, 2 indeterminate).
void DDX_Check(CDataExchange* dx, int id, int& value);

// A modal dialog from a dialog template. Its messages go through the same message
// map; unhandled ones get the dialog manager's default handling.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT template_id, HWND parent = nullptr)
      : m_template(template_id), m_parent(parent) {}

  // Runs the dialog; the code it ended with (IDOK, IDCANCEL) or -1 when it could not
  // be shown.
  virtual INT_PTR DoModal();
  // Moves the fields into the controls (FALSE) or the controls into the fields (TRUE).
  BOOL UpdateData(BOOL save = TRUE);
  void EndDialog(int result) { ::EndDialog(m_hWnd, result); }

  virtual BOOL OnInitDialog();      // UpdateData(FALSE); TRUE: focus to the first control
  virtual void DoDataExchange(CDataExchange*) {}
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);  // IDOK and IDCANCEL
  virtual void OnOK();              // UpdateData(TRUE), then ends with IDOK
  virtual void OnCancel();          // ends with IDCANCEL

  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override;
  LRESULT DefWindowProc(UINT message, WPARAM wp, LPARAM lp) override;

 protected:
  UINT m_template;
  HWND m_parent;

  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

// The application. Exactly one object of a derived class exists in a program.
class CWinApp {
 public:
  explicit CWinApp(LPCSTR app_name = nullptr);
  virtual ~CWinApp();

  // Called once at start; FALSE ends the program at once: the main window, when one was
  // made, is destroyed, then ExitInstance runs.
  virtual BOOL InitInstance() { return TRUE; }
  // Called while the message queue is empty, with the count of calls since the last
  // message; nonzero asks to be called again, 0 waits for the next message.
  virtual BOOL OnIdle(LONG count);
  // The message loop; the exit code.
  virtual int Run();
  // After the loop; its result is the exit code.
  virtual int ExitInstance();

  // The registry key Software\<company>\<application name> for the profile values.
  void SetRegistryKey(LPCSTR company);
  // Integer values of a section: REG_DWORD under the application key.
  UINT GetProfileInt(LPCSTR section, LPCSTR entry, int default_value);
  BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);

  std::string m_appName;       // the application name (string 57344 when registered)
  std::string m_registryKey;   // the company word; empty: no registry key set
  HINSTANCE m_hInstance = nullptr;
  std::string m_cmdLine;       // the command line after the program name
  int m_nCmdShow = 0;
  CWnd* m_pMainWnd = nullptr;
  int m_exitCode = 0;

 private:
  std::string SectionKey(LPCSTR section) const;
};

CWinApp* AfxGetApp();
// The framework's start: fills in the application object, InitInstance, Run.
int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd_line, int cmd_show);

// The string id of the application title.
inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
