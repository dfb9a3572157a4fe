#include "platform/MessageBox.h"

#include "platform/FocusReturn.h"
#include "platform/ThreadCall.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_AnswererLock;
MessageBoxAnswerer g_Answerer;
std::atomic<MessageBoxCaptionSource> g_CaptionSource{nullptr};

QMessageBox::Icon IconOf(uint32_t type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct BUTTONCHOICE {
    QMessageBox::StandardButton button;
    int result;
};

// The buttons of a box in their order, with the result each gives.
std::vector<BUTTONCHOICE> ButtonsOf(uint32_t type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// The answer when the box is closed without a button: Cancel where there is
// one, else the only or the last button (No of Yes/No), as Windows does for
// boxes that can be closed.
int ClosedResult(const std::vector<BUTTONCHOICE>& buttons)
{
    for (const BUTTONCHOICE& b : buttons)
        if (b.result == IDCANCEL)
            return IDCANCEL;
    return buttons.back().result;
}

// The caption of a box that has none of its own: the program's word for an
// error when it has given one, else "Error", as on Windows.
QString DefaultCaption()
{
    const MessageBoxCaptionSource source = g_CaptionSource.load();
    const QString caption = source ? source() : QString();
    return caption.isEmpty() ? QStringLiteral("Error") : caption;
}

int ShowBox(QWidget* owner, MESSAGEBOXCALL call)
{
    // Read on the thread that shows the box, as the language is.
    if (call.caption.isNull())
        call.caption = DefaultCaption();
    MessageBoxAnswerer answerer;
    {
        std::lock_guard lock(g_AnswererLock);
        answerer = g_Answerer;
    }
    if (answerer)
        return answerer(call);
    QMessageBox box(IconOf(call.type), call.caption, call.text, QMessageBox::NoButton, owner);
    const std::vector<BUTTONCHOICE> buttons = ButtonsOf(call.type);
    QMessageBox::StandardButtons set;
    for (const BUTTONCHOICE& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    const size_t defaultIndex = (call.type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex].button);
    int chosen = 0;
    {
        const CFocusReturn keyboard(owner);
        chosen = box.exec();
    }
    for (const BUTTONCHOICE& b : buttons)
        if (b.button == chosen)
            return b.result;
    return ClosedResult(buttons);
}

bool OnUiThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}

MESSAGEBOXCALL MakeCall(const QString& text, const QString& caption, uint32_t type)
{
    return {text, caption, type};
}

}  // namespace

int MessageBoxW(QWidget* owner, const QString& text, const QString& caption, uint32_t type)
{
    const MESSAGEBOXCALL call = MakeCall(text, caption, type);
    if (OnUiThread())
        return ShowBox(owner, call);
    int result = IDCANCEL;
    QPointer<QWidget> guard(owner);
    CallOnObjectThreadAndWait(qApp, [&] { result = ShowBox(guard.data(), call); });
    return result;
}

int MessageBoxW(QWidget* owner, const char16_t* text, const char16_t* caption, uint32_t type)
{
    return MessageBoxW(owner, text ? QString::fromUtf16(text) : QString(""),
                       caption ? QString::fromUtf16(caption) : QString(), type);
}

void PostMessageBoxW(QWidget* owner, const QString& text, const QString& caption, uint32_t type)
{
    const MESSAGEBOXCALL call = MakeCall(text, caption, type);
    if (!qApp)
        return;
    QPointer<QWidget> guard(owner);
    PostToObjectThread(qApp, [guard, call] { ShowBox(guard.data(), call); });
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard lock(g_AnswererLock);
    g_Answerer = std::move(answerer);
}

MessageBoxCaptionSource SetMessageBoxCaptionSource(MessageBoxCaptionSource source)
{
    return g_CaptionSource.exchange(source);
}
