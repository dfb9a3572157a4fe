/*
 * Routes the program's message boxes to a recorder through one process-wide answerer. The
 * constructor sets it, COnScreen clears it for a scope, and the destructor clears it for good, so
 * a COnScreen must end before its recorder does.
 */
#include "tests/support/MessageBoxRecorder.h"

CMessageBoxRecorder::CMessageBoxRecorder(int defaultAnswer) : m_Default(defaultAnswer)
{
    Install();
}

CMessageBoxRecorder::~CMessageBoxRecorder()
{
    SetMessageBoxAnswerer({});
}

void CMessageBoxRecorder::Install()
{
    SetMessageBoxAnswerer([this](const MESSAGEBOXCALL& call) { return Answer(call); });
}

CMessageBoxRecorder::COnScreen::COnScreen(CMessageBoxRecorder& recorder) : m_Recorder(recorder)
{
    SetMessageBoxAnswerer({});
}

CMessageBoxRecorder::COnScreen::~COnScreen()
{
    m_Recorder.Install();
}

void CMessageBoxRecorder::QueueAnswer(int answer)
{
    std::lock_guard lock(m_Lock);
    m_Answers.push_back(answer);
}

std::vector<MESSAGEBOXCALL> CMessageBoxRecorder::Calls() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls;
}

size_t CMessageBoxRecorder::Count() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls.size();
}

int CMessageBoxRecorder::Answer(const MESSAGEBOXCALL& call)
{
    // Logging and picking the answer share one lock, so boxes from several threads use up the
    // queued answers in the order logged.
    std::lock_guard lock(m_Lock);
    m_Calls.push_back(call);
    if (m_Answers.empty())
        return m_Default;
    const int answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
}
