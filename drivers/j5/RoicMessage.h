#pragma once
// The ROIC controller's last diagnostic text, shared by the whole process.
#include <string>

// A copy of the current text ("SDK Initialized." until the controller
// reports something).
std::string GetRoicLastMessage();
void SetRoicLastMessage(const std::string& text);
