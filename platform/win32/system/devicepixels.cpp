/*
 * Converts between units and screen pixels by a single ratio that stays fixed for the life of the
 * process. A ratio of exactly 1 returns the values untouched.
 */
#include "platform/win32/system/devicepixels.h"

#include <cmath>

#include <windows.h>

namespace win32 {

namespace {

// XP has no notion of it: there every program gets the screen's pixels.
void BecomeAware() {
  using Aware = BOOL(WINAPI*)();
  // Looked up at run time, because a direct import would keep the program from loading on XP.
  if (HMODULE user = ::GetModuleHandleW(L"user32.dll"))
    if (auto aware = reinterpret_cast<Aware>(reinterpret_cast<void*>(::GetProcAddress(user, "SetProcessDPIAware"))))
      aware();
}

double ReadRatio() {
  // Has to come before the resolution is read: an unaware process is told 96 dpi.
  BecomeAware();
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

}  // namespace

double DeviceRatio() {
  static const double ratio = ReadRatio();
  return ratio;
}

int ToDevice(int units) {
  const double r = DeviceRatio();
  return r == 1.0 ? units : int(std::lround(units * r));
}

int ToUnits(int pixels) {
  const double r = DeviceRatio();
  return r == 1.0 ? pixels : int(std::lround(pixels / r));
}

// At a ratio of 1.5, pixel 1 lies in unit 0 (0.67 rounded down), where ToUnits gives 1.
int PixelToUnit(int pixel) {
  const double r = DeviceRatio();
  return r == 1.0 ? pixel : int(std::floor(pixel / r));
}

// Rounds outward: at 1.25, units 1 to 3 become pixels 1 to 4.
void AreaToDevice(int& left, int& top, int& right, int& bottom) {
  const double r = DeviceRatio();
  if (r == 1.0) return;
  left = int(std::floor(left * r));
  top = int(std::floor(top * r));
  right = int(std::ceil(right * r));
  bottom = int(std::ceil(bottom * r));
}

void AreaToUnits(int& left, int& top, int& right, int& bottom) {
  const double r = DeviceRatio();
  if (r == 1.0) return;
  left = int(std::floor(left / r));
  top = int(std::floor(top / r));
  right = int(std::ceil(right / r));
  bottom = int(std::ceil(bottom / r));
}

}  // namespace win32
