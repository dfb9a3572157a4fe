#pragma once
// Answers the program's message boxes for a test: every box is recorded and
// gets the next queued answer, or the default answer when none is queued.
// Real boxes come back when the recorder goes.
#include "platform/MessageBox.h"

#include <deque>
#include <mutex>
#include <vector>

class CMessageBoxRecorder {
public:
    explicit CMessageBoxRecorder(int defaultAnswer = IDOK);
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;

    // While it lives, the program's boxes show on the screen as they do
    // without a recorder, unrecorded; then the recorder answers them again.
    class COnScreen {
    public:
        explicit COnScreen(CMessageBoxRecorder& recorder);
        ~COnScreen();
        COnScreen(const COnScreen&) = delete;
        COnScreen& operator=(const COnScreen&) = delete;

    private:
        CMessageBoxRecorder& m_Recorder;
    };

    // The answer of the next box not yet shown.
    void QueueAnswer(int answer);
    std::vector<MESSAGEBOXCALL> Calls() const;
    size_t Count() const;

private:
    void Install();
    int Answer(const MESSAGEBOXCALL& call);

    mutable std::mutex m_Lock;
    int m_Default;
    std::deque<int> m_Answers;
    std::vector<MESSAGEBOXCALL> m_Calls;
};
