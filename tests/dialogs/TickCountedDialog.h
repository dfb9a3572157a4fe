#pragma once
// A modeless settings dialog with its timer's ticks counted, so that a test
// waits for the tick that follows a change instead of a fixed time, which a
// loaded machine stretches.
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/Await.h"

#include <cstdint>

namespace zmtest {

template <class Dialog>
class TTickCounted : public Dialog {
public:
    using Dialog::Dialog;
    // Runs the event loop until the timer has ticked once more.
    ::testing::AssertionResult NextTick()
    {
        const int64_t target = m_Ticks + 1;
        return Await([&] { return m_Ticks >= target; }, "the dialog timer's next tick", [] { PumpEvents(5); });
    }

protected:
    void OnTick() override
    {
        Dialog::OnTick();
        ++m_Ticks;
    }

private:
    int64_t m_Ticks = 0;
};

}  // namespace zmtest
