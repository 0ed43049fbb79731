/*
 * Builds the status line's texts from host, port, encryption and counts. Each text of work in
 * progress gets the Esc hint, each end of a command gets the request to connect again, and the
 * encryption appears under the same label the settings dialog uses.
 */
#include "app/StatusText.h"

#include "app/FailureAdvice.h"

namespace {
constexpr const char* kStopHint = "　按 Esc 停止";
constexpr const char* kConnectAgain = "請按「連線」重新連線。";

std::string HostAndPort(const std::string& host, int port) { return host + ":" + std::to_string(port); }
}  // namespace

std::string TLSModeLabel(TIdTLSMode mode) {
  switch (mode) {
    case TIdTLSMode::Stls: return "STLS（連線後加密）";
    case TIdTLSMode::Implicit: return "隱含式 TLS（POP3S）";
    case TIdTLSMode::None: break;
  }
  // Reached for None and for any value the switch does not name.
  return "不加密";
}

std::string ConnectingText(const std::string& host, int port, TIdTLSMode mode) {
  return "正在連線到 " + HostAndPort(host, port) + "（" + TLSModeLabel(mode) + "）…" + kStopHint;
}

std::string LoggingInText(const std::string& host, int port) {
  return "已連上 " + HostAndPort(host, port) + "，登入中…" + kStopHint;
}

std::string ConnectedText(const std::string& host, int port, TIdTLSMode mode) {
  return "已連線到 " + HostAndPort(host, port) + "（" + TLSModeLabel(mode) + "）";
}

std::string ListingText(int done, int count) {
  return "讀取郵件清單：" + std::to_string(done) + " / " + std::to_string(count) + kStopHint;
}

std::string CommandEndText(TCommandEnd end) {
  switch (end) {
    case TCommandEnd::Stopped: return std::string("已停止：連線已中斷。") + kConnectAgain;
    case TCommandEnd::StoppedDownload:
      return std::string("已停止：連線已中斷，未完成的下載已刪除。") + kConnectAgain;
    case TCommandEnd::TimedOut:
      // Whole seconds by integer division: a read time-out of 45500 ms would read as 45.
      return "連線已中斷：伺服器 " + std::to_string(kWindowReadTimeoutMs / 1000) + " 秒沒有回應。" + kConnectAgain;
    case TCommandEnd::ServerClosed: return std::string("連線已中斷：伺服器關閉了連線。") + kConnectAgain;
    case TCommandEnd::ConnectionLost: break;
  }
  // ConnectionLost and any end the switch does not name share this text.
  return std::string("連線已中斷。") + kConnectAgain;
}
