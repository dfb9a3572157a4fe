/*
 * Guards one text with a mutex, so a reader on one thread never sees another thread's
 * half-finished assignment.
 */
#include "drivers/j5/RoicMessage.h"

#include <mutex>

namespace {
std::mutex g_RoicMessageLock;
std::string g_RoicLastMessage = "SDK Initialized.";
}  // namespace

std::string GetRoicLastMessage()
{
    std::lock_guard lock(g_RoicMessageLock);
    return g_RoicLastMessage;
}

void SetRoicLastMessage(const std::string& text)
{
    std::lock_guard lock(g_RoicMessageLock);
    g_RoicLastMessage = text;
}
