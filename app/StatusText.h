#pragma once
// The window's status line: what the window is doing now, in the window's
// language (UTF-8 texts). Each text of work in progress ends with how to
// stop it; each text of an end says what is left.
#include <string>

#include "pop3/IdPOP3.h"

// The encryption as the settings dialog names it: "不加密",
// "STLS（連線後加密）", "隱含式 TLS（POP3S）".
std::string TLSModeLabel(TIdTLSMode mode);

// "正在連線到 mail.example.org:995（隱含式 TLS（POP3S））…　按 Esc 停止"
std::string ConnectingText(const std::string& host, int port, TIdTLSMode mode);
// Once the server answers: "已連上 mail.example.org:995，登入中…　按 Esc 停止"
std::string LoggingInText(const std::string& host, int port);
// The session stands: "已連線到 mail.example.org:995（不加密）"
std::string ConnectedText(const std::string& host, int port, TIdTLSMode mode);
// A listing under way: "讀取郵件清單：12 / 500　按 Esc 停止"
std::string ListingText(int done, int count);

// How a command ended, when the status line must say it.
enum class TCommandEnd {
  Stopped,          // Esc or closing the window dropped the connection
  StoppedDownload,  // the same in the middle of a download, whose files went
  TimedOut,         // the server said nothing for the read time-out
  ServerClosed,     // the server closed the connection
  ConnectionLost,   // another failure that left no connection
};
std::string CommandEndText(TCommandEnd end);
