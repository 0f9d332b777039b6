#pragma once
// A clock on the offscreen platform with a fixed local time and a private
// data root.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "tests/common/testhome.h"

// One home for the test process, made on first use.
inline void UsePrivateHome() { ProcessTestHome("clock"); }

// The chime tests render into memory with one soundfont named by its
// path, so that their figures do not move with what else is installed.
constexpr const char* RenderSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
class RenderedChimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UsePrivateHome();
    MidiDeviceSetSoundFontFile(RenderSoundFont);
    MidiDeviceRenderToMemory(true);
  }
};

inline void SetTime(int hour, int minute, int second) {
  SetLocalTimeSource([=] { return TLocalTime{2026, 12, 18, hour, minute, second, 0}; });
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePrivateHome();
    SetTime(10, 8, 37);
    clock = new TTocsal(nullptr, nullptr);
  }
  void TearDown() override {
    if (clock) clock->Release();
    clock = nullptr;
    SetLocalTimeSource({});
    SetTickCountSource({});
    SetTickCountOffset(0);
  }
  // A face of the given size in one colour, its corner marked red.
  void UseFace(int w, int h) {
    TBitmap face(w, h);
    face.SetPixel(0, 0, clRed);
    clock->SetFacePicture(&face);
  }
  TTocsal* clock = nullptr;
};
