#pragma once
// What both backends' controls do alike, from common/controls.cpp.
#include <string>

#include "platform/controls.h"

// Events are the program's handlers: a failure in one stays there.
void Raise(const TNotifyEvent& event, TObject* sender);
// A caption as it reads aloud: the accelerator mark left out, "&&" kept as "&".
std::string WithoutAccelerator(const std::string& caption);
