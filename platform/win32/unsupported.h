#pragma once
// What the Windows backend does not do yet (windows on screen, the tray,
// menus, dialogs, sound): the first use of each says so once on the
// standard error stream.
void ReportUnsupported(const char* what);
