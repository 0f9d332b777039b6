#include "shell/modules.h"

#include <cstdio>

#include "dialogs/tocsaldialog.h"
#include "itembox/zfile.h"
#include "itembox/ziphandler.h"
#include "platform/guard.h"
#include "platform/startuplink.h"
#include "sound/testmidi.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/help.h"
#include "support/language.h"
#include "support/paths.h"
#include "tray/sysmenu.h"

void RunModuleStartups() {
  // Support library first: it seeds the pseudo-random generator. The tray,
  // timer, clock, text picture, dialog, about box and main form modules
  // only prepare their globals, which C++ does for them.
  SupportStartup();
  SetEndProgramHook([] { EndProgram(1); });
}

void RunModuleShutdowns() {
  static bool done = false;
  if (done) return;
  done = true;
  Guard([] { ReleaseTocsalDialog(); });
  Guard([] { SysMenu()->Release(); });
  // The support library last.
  Guard([] {
    if (TZFile* zfile = ZFile()) zfile->CleanTemp();
  });
  Guard([] { ReleaseZFile(); });
  Guard([] { ReleasePaths(); });
  Guard([] { ReleaseGeneral(); });
  Guard([] { RemoveImagePrinterFile(); });
  Guard([] { ReleaseLanguage(); });
  Guard([] { ReleaseZipHandler(); });
  // No item box is shared between modules (the clock owns its own), so
  // there is no shared slot to clear.
  Guard([] { RemoveHelpFiles(); });
  Guard([] { DeleteTestMidi(); });
}

void EndProgram(int status) {
  RunModuleShutdowns();
  std::fflush(nullptr);
  // Static destructors would tear down the toolkit under live windows.
  EndProcessNow(status);
}
