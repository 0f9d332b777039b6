#include "shell/commandline.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/startuplink.h"
#include "platform/winconst.h"

namespace {

// The files' lines name each desktop's own places.
std::string UsageText() {
  return "Usage: tocsal [--help | --version]\n"
         "\n"
         "Tocsal is a chiming analog clock for the desktop. Started without options\n"
         "it shows the clock and chimes as its settings say. A right click on the\n"
         "clock opens its menu: the settings, the help page and the exit. With\n"
         "System Tray ticked in the settings it also keeps an icon in the system\n"
         "tray, which shows or hides the clock and opens the same menu.\n"
         "\n"
         "Options:\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Files:\n" +
         DataFolderHelp("Orvak Enterprises") +
         "      everything the clock writes; the settings are in\n"
         "      " + NativePath("System\\Critical\\Settings\\Tocsal.INI", false) + "\n" +
         StartupLinkHelp("Tocsal") +
         "      starts the clock with the desktop session\n"
         "\n" +
         ChimeSoundHelp();
}

int Answer(const std::string& text) {
  if (AnswersInMessageBox()) {
    // A box has no last line to end.
    MessageBox(nullptr, text.substr(0, text.find_last_not_of('\n') + 1), "Tocsal", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  bool written = std::fputs(text.c_str(), stdout) >= 0;
  written = std::fflush(stdout) == 0 && written;
  if (written) return 0;
  std::fputs("tocsal: the answer could not be written\n", stderr);
  return 1;
}

}  // namespace

// The first argument decides, as with most programs: "--version" with
// anything after it still only prints the version.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  if (argc < 2) return std::nullopt;
  std::string_view argument = argv[1];
  // The toolkit's own restart command, which a session manager runs when
  // it restores the session: the clock starts as it does without options.
  if (argument == "-session" && argc == 3) return std::nullopt;
  if (argument == "--help") return Answer(UsageText());
  if (argument == "--version") return Answer("Tocsal " TOCSAL_VERSION_TEXT "\n");
  // Where nobody would read the complaint, the clock starts as usual.
  if (AnswersInMessageBox()) return std::nullopt;
  bool option = argument.starts_with('-') && argument.size() > 1;
  std::fprintf(stderr, "tocsal: %s '%s'; 'tocsal --help' lists the options\n",
               option ? "unknown option" : "unexpected argument", argv[1]);
  return 2;
}
