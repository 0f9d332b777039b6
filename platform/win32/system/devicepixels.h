#pragma once
// The program's coordinates are units of 1/96 inch, as on a screen at
// 100 %; the system's are the screen's own pixels, since the program tells
// it that it scales itself (so the system never stretches its windows).
// Every coordinate that crosses into the system goes through here.
namespace win32 {

// Device pixels per unit: the screen's resolution over 96 dpi, read once.
// The first call makes the process aware of the resolution where the
// system has that notion (Vista and later; the manifest does it for
// Tocsal.exe before it runs).
double DeviceRatio();
// A coordinate, a size.
int ToDevice(int units);
int ToUnits(int pixels);
// A pixel's place: the unit that holds it.
int PixelToUnit(int pixel);
// The pixels that cover an area in units (right and bottom exclusive),
// and the units that cover an area of pixels.
void AreaToDevice(int& left, int& top, int& right, int& bottom);
void AreaToUnits(int& left, int& top, int& right, int& bottom);

}  // namespace win32
