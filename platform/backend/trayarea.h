#pragma once
// Each backend's notification area under the icon table of trayicon.h,
// which common/trayicon.cpp keeps for both: the table gives every added
// icon a number of its own, and the backend shows one native icon under
// that number and reports the clicks on it.
#include <cstdint>
#include <string>

class TBitmap;

// What an add or a change of an icon sets.
struct TrayAreaIcon {
  std::string tip;  // the icon's tip, whether changed or not
  bool tipChanged = false;
  const TBitmap* picture = nullptr;  // with pictureChanged; null or empty: none
  bool pictureChanged = false;
  // A notice shown for a while beside the icon, where the backend shows
  // such notices (NIIF_* flags).
  bool notice = false;
  std::string noticeTitle;
  std::string noticeText;
  std::uint32_t noticeFlags = 0;
};

// Makes and shows the native icon id; true when a notification area shows
// it now. It is kept either way, and appears once a notification area
// comes up.
bool AddTrayAreaIcon(std::uint32_t id, const TrayAreaIcon& icon);
// True when the change (and a notice with it) was taken.
bool ChangeTrayAreaIcon(std::uint32_t id, const TrayAreaIcon& icon);
void RemoveTrayAreaIcon(std::uint32_t id);

// From the backend, main thread: a click on the native icon id, as the
// mouse message the icon's window is told (WM_LBUTTONDOWN and the like).
void TrayAreaClicked(std::uint32_t id, std::intptr_t mouse);
