#include "sound/testmidi.h"

#include "platform/guard.h"
#include "sound/chimevolume.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/help.h"
#include "support/paths.h"

namespace {

// Tubular bells: G, D, B, G over 5.25 seconds.
constexpr const char* kTestMidi =
    "TVRoZAAAAAYAAQACAHhNVHJrAAAAGQD/WAQEAhgIAP9ZAgAAAP9RAwtxsAD/LwBNVHJrAAAALgD/IQEAAMAOALAHfwCwCj8AkE9keE8AAFZkeFYAAFNkeFMAAE9kg2BPAAD/LwA=";

}  // namespace

std::string TestMidiBytes() {
  return GuardValue(std::string(), [] { return DecodeBase64(kTestMidi); });
}

std::string TestMidiFileName() {
  return GuardValue(std::string(), [] {
    // Without a data folder there is no file: a bare name would land in
    // whatever folder the program was started from.
    std::string folder = DataPath("System\\Critical\\Temp\\");
    return folder.empty() ? std::string() : folder + "Test-Midi.mid";
  });
}

void PlayTestMidi(int volume) {
  std::string errorText;
  Guard([&] {
    errorText = "Out of memory";
    std::string file = TestMidiFileName();
    std::string bytes = ScaleMidiVolume(TestMidiBytes(), volume);
    if (!file.empty() && SaveTextFile(file, bytes, errorText)) {
      OpenDocument(file);
      errorText.clear();
    }
  });
  if (!errorText.empty()) General()->ShowError(errorText);
}

void DeleteTestMidi() {
  Guard([] {
    std::string file = TestMidiFileName();
    if (!file.empty()) Paths()->RemoveFile(file);
  });
}
