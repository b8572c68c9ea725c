#pragma once
// Every message to the user goes through AfxMessageBox, so that tests can
// answer the boxes and read their texts.
#include <QString>
#include <functional>
#include "platform/wintypes.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box with the program's title; returns the button pressed.
int AfxMessageBox(const QString& text, UINT type = MB_OK, UINT helpId = 0);
// The same with a text from the string table.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);

// Tests: while a hook is set, boxes are not shown; the hook gets the text and
// type and returns the answer.
using MessageBoxHook = std::function<int(const QString& text, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);

// The title of message boxes and of the main window.
void SetMessageBoxTitle(const QString& title);
