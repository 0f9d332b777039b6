// The start with the session as an XDG autostart entry (Tocsal.desktop).
#include "platform/startuplink.h"

#include <unistd.h>

#include <cstdint>

#include "platform/streams.h"

namespace {

// A Desktop Entry string value: the escapes every string value needs.
std::string EntryString(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// The program path as one quoted argument of an Exec key, so that no
// character of the path can split it or be read as a field code.
std::string ExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EntryString(quoted);
}

std::string EntryFor(const std::string& name, const std::string& target, const std::string& folder) {
  std::string entry = "[Desktop Entry]\n";
  entry += "Type=Application\n";
  entry += "Name=" + EntryString(name) + "\n";
  entry += "Exec=" + ExecArgument(target) + "\n";
  entry += "Path=" + EntryString(folder) + "\n";
  return entry;
}

}  // namespace

std::string DataFolderHelp(const std::string& maker) {
  return "  $XDG_DATA_HOME/applications/" + maker + "/  (~/.local/share/...)\n";
}

std::string StartupLinkHelp(const std::string& name) {
  return "  $XDG_CONFIG_HOME/autostart/" + StartupLinkFileName(name) + "  (~/.config/...)\n";
}

std::string ChimeSoundHelp() {
  return "A line SoundFont=/path/to/font.sf2 in the [Settings] section of Tocsal.INI\n"
         "picks the General MIDI soundfont for the chimes.\n";
}

bool AnswersInMessageBox() { return false; }

// An XDG autostart desktop entry.
std::string StartupLinkFileName(const std::string& name) { return name + ".desktop"; }

bool StartupLinkIsCurrent(const std::string& link, const std::string& name, const std::string& target,
                          const std::string& folder) {
  TMemoryStream held;
  return held.LoadFromFile(link) && held.DataString() == EntryFor(name, target, folder);
}

bool WriteStartupLink(const std::string& link, const std::string& name, const std::string& target,
                      const std::string& folder) {
  const std::string entry = EntryFor(name, target, folder);
  try {
    TFileStream file(link, fmCreate, fmShareExclusive);
    const std::int64_t length = std::int64_t(entry.size());
    file.SetSize(length);
    file.SetPosition(0);
    return file.Write(entry.data(), length) == length;
  } catch (...) {
    return false;
  }
}

std::string ProgramFileName(const std::string& name) { return name; }

void EndProcessNow(int status) { ::_exit(status); }
