#pragma once
// Message boxes: the text, caption, buttons and icon of a Windows message box
// (MB_* flags), shown as a QMessageBox on the user-interface thread, with the
// answer as an ID* result. Tests replace the boxes with an answerer that sees
// every call and chooses the answer.
#include "platform/WinTypes.h"

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// Buttons (low four bits).
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
// Icons.
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONHAND = MB_ICONERROR;
constexpr uint32_t MB_ICONSTOP = MB_ICONERROR;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONASTERISK = MB_ICONINFORMATION;
// Default button.
constexpr uint32_t MB_DEFBUTTON2 = 0x100;

// One box as the program asked for it.
struct MESSAGEBOXCALL {
    QString text;
    QString caption;
    uint32_t type = MB_OK;
};

// Shows a modal box over owner (may be null) and returns the button chosen:
// IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE. A null caption
// is the program's word for an error (SetMessageBoxCaptionSource), "Error"
// until the program gives one. Called from another thread, the box is shown on
// the user-interface thread and the caller waits for the answer; threads
// that must not wait use PostMessageBoxW.
int MessageBoxW(QWidget* owner, const QString& text, const QString& caption, uint32_t type);
int MessageBoxW(QWidget* owner, const char16_t* text, const char16_t* caption, uint32_t type);

// Queues the box on the user-interface thread and returns at once; the
// answer is dropped. For capture and other worker threads.
void PostMessageBoxW(QWidget* owner, const QString& text, const QString& caption, uint32_t type);

// Tests: every later box goes to answerer instead of the screen (on the
// thread that shows it); an empty function brings the real boxes back.
using MessageBoxAnswerer = std::function<int(const MESSAGEBOXCALL&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// The caption of every box whose caller gave none, read on the thread that
// shows the box: the program's word for an error in the language it runs
// in. Null, or an empty text from source, gives "Error". Returns the source
// set before.
using MessageBoxCaptionSource = QString (*)();
MessageBoxCaptionSource SetMessageBoxCaptionSource(MessageBoxCaptionSource source);
