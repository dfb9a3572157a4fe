#pragma once
// The console of the Y87REDE head on its sensor bus (16-bit register
// addresses, 8-bit values): a write of register 0 sends one character to
// the head, a read of register 0 answers the next character the head has
// sent, 0 when none waits. Each command line the head receives (up to its
// line feed) takes the next reply of the script into the queue; an entry of
// -1 in a reply is a read that fails (NAK) at that point. Other registers
// behave as a plain chip.
#include "tests/support/SimFx3Device.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zmtest {

class CSimConsoleHead : public CSimI2cDevice {
public:
    bool Write(const uint8_t* data, size_t count) override;
    bool Read(uint8_t* data, size_t count) override;

    // A reply of the text's characters.
    static std::vector<int32_t> Reply(const std::string& text);
    // Queues the replies of the next commands, in order.
    void Answer(std::vector<int32_t> reply) { m_Replies.push_back(std::move(reply)); }
    // Characters waiting to be read now (before any command).
    void Send(const std::vector<int32_t>& characters);

    std::vector<std::string> m_Commands;  // lines received, each with its line feed
    std::string m_Received;               // every character received
    int32_t m_Reads = 0;                  // reads of register 0

private:
    uint32_t m_Pointer = 0;
    std::string m_Line;
    std::deque<std::vector<int32_t>> m_Replies;
    std::deque<int32_t> m_Waiting;
};

}  // namespace zmtest
