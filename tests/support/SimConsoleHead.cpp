/*
 * Plays a scripted text console behind register 0: Write gathers characters into command lines,
 * and each line feed moves the next scripted reply into the queue that Read empties one character
 * at a time.
 */
#include "tests/support/SimConsoleHead.h"

namespace zmtest {

std::vector<int32_t> CSimConsoleHead::Reply(const std::string& text)
{
    return std::vector<int32_t>(text.begin(), text.end());
}

void CSimConsoleHead::Send(const std::vector<int32_t>& characters)
{
    m_Waiting.insert(m_Waiting.end(), characters.begin(), characters.end());
}

bool CSimConsoleHead::Write(const uint8_t* data, size_t count)
{
    if (count != 2 && count != 3)
        return false;
    // Two bytes only set the address for a following read; a third is the value.
    m_Pointer = uint32_t(data[0] << 8 | data[1]);
    if (count == 2 || m_Pointer != 0)
        return true;
    const char c = char(data[2]);
    m_Received += c;
    m_Line += c;
    if (c == '\n') {
        m_Commands.push_back(m_Line);
        m_Line.clear();
        if (!m_Replies.empty()) {
            Send(m_Replies.front());
            m_Replies.pop_front();
        }
    }
    return true;
}

bool CSimConsoleHead::Read(uint8_t* data, size_t count)
{
    if (count != 1)
        return false;
    data[0] = 0;
    if (m_Pointer != 0)
        return true;
    ++m_Reads;
    if (m_Waiting.empty())
        return true;
    const int32_t next = m_Waiting.front();
    m_Waiting.pop_front();
    // The failing entry is used up, so a retry gets the next character.
    if (next < 0)
        return false;
    data[0] = uint8_t(next);
    return true;
}

}  // namespace zmtest
