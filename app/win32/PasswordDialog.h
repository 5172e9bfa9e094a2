// Asks for the password of a protected PDF during a run, in the dialog of the
// resources: a masked entry, and the choices to skip this file or every
// protected file of the run.
#pragma once

#include <windows.h>

#include <string>

#include "BatchWindow.h"

// Modal over owner; attempt counts up from 0 while the passwords given are
// wrong. Closing the dialog skips the file; password receives what was typed
// (UTF-8) when the answer is paPassword.
PasswordAnswer AskPasswordBox(HWND owner, const std::string& file, int attempt,
                              std::string& password);
