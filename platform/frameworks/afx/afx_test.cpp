// The application framework: profile values in the registry, the run loop with idle
// calls and window objects, and a modal dialog's data exchange driven by a script.
#include "afx.h"

#include <gtest/gtest.h>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

class AfxTest : public plat::testing::TempRoot {};

TEST_F(AfxTest, ProfileIntegersLiveUnderTheCompanyAndApplicationKey) {
  CWinApp app("Test App");
  app.SetRegistryKey("Some Company");
  EXPECT_EQ(app.GetProfileInt("Config", "Speed", 7), 7u);  // nothing stored yet
  EXPECT_TRUE(app.WriteProfileInt("Config", "Speed", 42));
  EXPECT_TRUE(app.WriteProfileInt("Config", "Minus", -1));
  EXPECT_EQ(app.GetProfileInt("Config", "Speed", 7), 42u);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Config", "Minus", 0)), -1);
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, "Software\\Some Company\\Test App\\Config", "Speed"), 42u);
  EXPECT_EQ(app.GetProfileInt("Other", "Speed", 3), 3u);
}

// A window that counts its idle calls and closes itself after a few.
struct IdleWnd : CWnd {
  static inline int deleted = 0;
  ~IdleWnd() override { ++deleted; }
  void PostNcDestroy() override { delete this; }
  BOOL OnMessage(UINT m, WPARAM, LPARAM, LRESULT& r) override {
    if (m == WM_DESTROY) {
      PostQuitMessage(5);
      r = 0;
      return TRUE;
    }
    return FALSE;
  }
};

struct IdleApp : CWinApp {
  LONG calls = 0;
  LONG lastCount = -1;
  BOOL InitInstance() override {
    auto* w = new IdleWnd;
    if (!w->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr))
      return FALSE;
    m_pMainWnd = w;
    return m_cmdLine == "go";
  }
  BOOL OnIdle(LONG count) override {
    ++calls;
    lastCount = count;
    if (calls == 10) m_pMainWnd->PostMessage(WM_CLOSE);
    return TRUE;
  }
};

int WINAPI IdleMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return AfxWinMain(i, p, c, s); }

TEST_F(AfxTest, RunLoopCallsOnIdleUntilTheWindowCloses) {
  IdleWnd::deleted = 0;
  IdleApp app;
  EXPECT_EQ(plat::testing::run_in_process(IdleMain, {"go"}), 5);  // the quit code
  EXPECT_GE(app.calls, 10);
  EXPECT_EQ(IdleWnd::deleted, 1);  // the window deleted itself after its last message

  // InitInstance answering FALSE ends the program before any idle call, and the main
  // window it made is destroyed (and so deleted).
  IdleApp refused;
  EXPECT_EQ(plat::testing::run_in_process(IdleMain, {"stop"}), 0);
  EXPECT_EQ(refused.calls, 0);
  EXPECT_EQ(IdleWnd::deleted, 2);
}

constexpr int kDialog = 300, kBox = 101;

struct CheckDlg : CDialog {
  int ticked = 0;
  int inits = 0;
  CheckDlg() : CDialog(kDialog) {}
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, kBox, ticked); }
  BOOL OnInitDialog() override {
    ++inits;
    return CDialog::OnInitDialog();
  }
};

struct DialogApp : CWinApp {
  CheckDlg dlg;
  INT_PTR result = 0;
  int initialBox = -1;
  BOOL InitInstance() override {
    dlg.ticked = 1;
    result = dlg.DoModal();
    return FALSE;
  }
};

int WINAPI DialogMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return AfxWinMain(i, p, c, s); }

const plat::res::Registrar resources([] {
  plat::res::add_dialog(kDialog, {DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 60, "Test",
                                  {{"BUTTON", "Box", kBox, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 5, 60, 10},
                                   {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 0, 5, 30, 40, 14},
                                   {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, 0, 50, 30, 40, 14}}});
});

TEST_F(AfxTest, DialogMovesFieldsIntoControlsAndBackOnOk) {
  {
    DialogApp app;
    // The field starts ticked; clicking the box unticks it; OK takes it back.
    plat::testing::run_in_process(DialogMain, {}, "at 100 dlg click 101\nat 200 dlg click 1\n");
    EXPECT_EQ(app.dlg.inits, 1);
    EXPECT_EQ(app.result, IDOK);
    EXPECT_EQ(app.dlg.ticked, 0);
  }
  {
    DialogApp app;
    plat::testing::run_in_process(DialogMain, {}, "at 100 dlg click 101\nat 200 dlg click 2\n");
    EXPECT_EQ(app.result, IDCANCEL);
    EXPECT_EQ(app.dlg.ticked, 1);  // Cancel takes nothing from the controls
  }
}

}  // namespace
