// dialogshot OUT.png [LANGUAGE.ll2]: the settings dialog as the user sees
// it, over a clock from the built-in carrier with the style "Ships Bells -
// Standard", so that the sets with a bell part of their own show the bell,
// and quiet hours from 22:00 to 07:00; with a language file, in that
// language.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "clock/tocsal.h"
#include "dialogs/tocsaldialog.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/linux/native.h"
#include "resources/carrier.h"
#include "support/datafolders.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: dialogshot OUT.png [LANGUAGE.ll2]\n");
    return 2;
  }
  // The clock writes below its data root; keep that out of the user's home.
  char pattern[] = "/tmp/dialogshot.XXXXXX";
  const std::string home = mkdtemp(pattern);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  Application()->Initialize("offscreen");
  if (argc == 3) {
    std::error_code error;
    std::filesystem::copy_file(argv[2], DataPath("System\\Critical\\Language") + "language.ll2", error);
    if (error) {
      std::fprintf(stderr, "dialogshot: cannot install %s\n", argv[2]);
      return 1;
    }
  }

  TBitmap carrier;
  if (!LoadCarrierBitmap(carrier)) return 1;
  auto* clock = new TTocsal(nullptr, &carrier);
  clock->SetStyle("Ships Bells - Standard");
  // Quiet hours on, so that their lists show as they are used.
  clock->FVolume = 70;
  clock->FQuietFrom = 22 * 60;
  clock->FQuietTo = 7 * 60;
  clock->FNightVolume = 30;
  TTocsalDialog* dialog = TocsalDialog();
  if (!dialog) return 1;
  dialog->SetClock(clock);

  bool saved = false;
  QTimer::singleShot(0, [&] {
    saved = NativeWidgetOf(dialog->FForm.get())->grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    dialog->FCloseButton->Click();
  });
  dialog->ShowDialog();

  dialog->HideDialog();
  clock->Release();
  ReleaseTocsalDialog();
  std::filesystem::remove_all(home);
  if (!saved) std::fprintf(stderr, "dialogshot: cannot write %s\n", argv[1]);
  return saved ? 0 : 1;
}
