// The program entry: the modules start, the tray object and the main form
// are made and wired, the settings are applied, and the loop runs.
#include "clock/tocsal.h"
#include "platform/application.h"
#include "platform/menu.h"
#include "platform/signals.h"
#include "platform/standardstreams.h"
#include "shell/commandline.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "tray/sysmenu.h"

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  if (std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  HoldTerminationSignals();
  RunModuleStartups();
  TApplication* app = Application();
  app->Initialize("xcb");
  // A later start only asks the running clock to come into view: it ends
  // here, before the tray and the session bus are touched.
  TForm1::EndIfRunningAlready();

  // Session end and SIGTERM, SIGHUP and SIGINT reach the tray window as
  // the end of the session, so every end goes through ExitSystem.
  RouteSessionEndToTray();
  SysMenu()->Minimise();
  SysMenu()->SetTrayIcon(true);
  SysMenu()->FShowClose = false;

  Form1 = new TForm1;
  Form1->FormCreate(Form1);

  SysMenu()->FOnExit = [](TObject* sender) { Form1->TrayWindowExit(sender); };
  SysMenu()->SetTrayIcon(false);
  SysMenu()->SetTrayIcon(true);
  SysMenu()->HideTaskbarButton();
  if (!Form1->PopupMenu) {
    static TPopupMenu rightClickMenu;
    Form1->PopupMenu = &rightClickMenu;
    rightClickMenu.OnPopup = [](TObject* sender) { SysMenu()->PopupAtCursor(sender); };
  }
  SysMenu()->PrimeMainForm();
  SysMenu()->HookMenu(&Form1->PopupMenu1.Items);
  SysMenu()->SetTrayIcon(true);

  Form1->LoadSystemSettings();

  // A signal that came during the start is handled from here on.
  ReleaseTerminationSignals();
  app->Run();
  EndProgram(0);
}
