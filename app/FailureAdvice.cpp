/*
 * Chooses advice for a failure (UTF-8, the window's language). It goes by the exception's dynamic
 * type, and where the type alone says too little, by its message text, its socket error number and
 * the TFailureContext of where it happened. FailureAdvice tries its checks in a fixed order and
 * the first match wins: missing greeting, TLS, protocol reply, timeouts, closed connection,
 * connection state, file creation, then socket errors, with kOtherFailure last.
 */
#include "app/FailureAdvice.h"

#include <netdb.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {

const char* const kLoginRefused =
    "登入失敗：伺服器不接受這個使用者名稱或密碼。請在「設定」中確認使用者名稱，再按「連線」重新輸入密碼。";
const char* const kRefused =
    "無法連線：伺服器拒絕了連線，這個連接埠上沒有郵件伺服器。請在「設定」中檢查主機名稱與連接埠"
    "（POP3 通常是 110，POP3S 是 995）。";
const char* const kUnknownHost =
    "找不到伺服器：查不到這個主機名稱的位址。請在「設定」中檢查主機名稱的拼寫，並確認網路已連線。";
const char* const kUnreachable = "無法連到伺服器：網路不通。請確認網路已連線，稍後再試。";
const char* const kConnectTimeout =
    "連線逾時：伺服器在時限內沒有回應。請檢查主機名稱、連接埠與網路，稍後再試。";
const char* const kReadTimeout =
    "伺服器已 60 秒沒有傳來任何資料，連線已中斷。請稍後再按「連線」重試。";
const char* const kNoGreeting =
    "伺服器沒有送出 POP3 的問候語。若這個連接埠使用 TLS 加密（例如 995），請在「設定」中把加密方式改為"
    "「隱含式 TLS（POP3S）」；否則請檢查主機名稱與連接埠。";
const char* const kTLSOnPlainPort =
    "TLS 加密交握失敗：這個連接埠似乎不使用 TLS（例如 110 是未加密的 POP3）。請在「設定」中改選"
    "「STLS（連線後加密）」，或改用 TLS 的連接埠 995。";
const char* const kTLSFailed = "TLS 加密交握失敗。請在「設定」中檢查加密方式與連接埠。";
const char* const kStlsRefused =
    "伺服器不支援 STLS 加密。請在「設定」中改選「隱含式 TLS（POP3S）」並使用連接埠 995，或向郵件服務商"
    "確認加密方式。";
const char* const kUntrusted =
    "伺服器的憑證不受信任（無法驗證、已過期，或與主機名稱不符），為了保護您的密碼，連線已中止。請確認主機"
    "名稱正確；若伺服器使用自行簽發的憑證，請在「設定」中指定簽發它的 CA 憑證檔。";
const char* const kServerClosed = "伺服器已關閉連線。請按「連線」重新連線。";
const char* const kServerRefused = "伺服器拒絕了這個指令，它的回覆如下：";
const char* const kOtherFailure = "指令沒有完成，原因如下：";
const char* const kNotConnected = "尚未連線：請先按「連線」連到郵件伺服器，再執行這個指令。";
const char* const kAlreadyConnected = "已經連線到這台伺服器，不必再連線。";
const char* const kCannotSave =
    "無法儲存檔案：請確認資料夾存在、可以寫入且磁碟還有空間，或另選一個位置再試一次。";

// True when failure is an E or derived from one, so a check for a base class also matches its
// subclasses.
template <typename E>
bool Is(const std::exception& failure) {
  return dynamic_cast<const E*>(&failure) != nullptr;
}

// substr clips to the text's length, so a text shorter than prefix compares unequal instead of
// throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The socket error behind a failure: EIdSocketError carries it; a timed
// connect's failure has it only in its text ("Socket Error # 111\r\n...").
int SocketErrorNumber(const std::exception& failure) {
  if (const auto* socket = dynamic_cast<const EIdSocketError*>(&failure)) return socket->LastError();
  if (!Is<EIdConnectException>(failure)) return 0;
  constexpr std::string_view kPrefix = "Socket Error # ";
  const std::string_view text = failure.what();
  if (!StartsWith(text, kPrefix)) return 0;
  // atoi reads from just after the prefix and stops at the first non-digit, so "Socket Error #
  // 111\r\n..." gives 111; a text with no digits there gives 0, which SocketAdvice matches to no
  // case.
  return std::atoi(std::string(text.substr(kPrefix.size())).c_str());
}

// Socket error numbers and getaddrinfo's EAI codes share one switch; nullptr means no specific
// advice, and FailureAdvice then falls back to kOtherFailure.
const char* SocketAdvice(int error) {
  switch (error) {
    case ECONNREFUSED: return kRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN: return kUnreachable;
    case ETIMEDOUT: return kConnectTimeout;
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_AGAIN:
    case EAI_FAIL: return kUnknownHost;
    default: return nullptr;
  }
}

const char* TLSAdvice(const std::exception& failure, const TFailureContext& context) {
  if (Is<EIdTLSVerifyError>(failure)) return kUntrusted;
  if (Is<EIdTLSRefused>(failure)) return kStlsRefused;
  const std::string_view text = failure.what();
  // A handshake timeout is found by searching the text, before the handshake-failed prefix is
  // tested, and it gets the connect timeout's advice.
  if (text.find(RSIdText::TLSHandshakeTimedOut) != std::string_view::npos) return kConnectTimeout;
  if (!StartsWith(text, RSIdText::TLSHandshakeFailed)) return nullptr;
  // When implicit TLS was chosen, a failed handshake suggests that the port speaks plain POP3, so
  // the advice names STLS or port 995 instead of the general TLS advice.
  return context.TLS == TIdTLSMode::Implicit ? kTLSOnPlainPort : kTLSFailed;
}

// A server that says nothing, hangs up before its greeting or answers in
// bytes that are no POP3 reply: often a TLS port spoken to in the clear.
bool LooksLikeNoGreeting(const std::exception& failure, const TFailureContext& context) {
  // Only while connecting without implicit TLS: this advice tells the user to switch to implicit
  // TLS, which makes no sense when it is already chosen.
  if (!context.Connecting || context.TLS == TIdTLSMode::Implicit) return false;
  if (StartsWith(failure.what(), RSIdText::POP3UnrecognizedResponseHeader)) return true;
  // A timeout or a closed connection counts here only before the greeting; after the greeting the
  // same exceptions get kReadTimeout or kServerClosed in FailureAdvice.
  return !context.Greeted && (Is<EIdReadTimeout>(failure) || Is<EIdConnClosedGracefully>(failure));
}

}  // namespace

std::string FailureAdvice(const std::exception& failure, const TFailureContext& context) {
  // Checked before the type checks, because before the greeting an EIdReadTimeout or
  // EIdConnClosedGracefully means something other than their own advice says.
  if (LooksLikeNoGreeting(failure, context)) return kNoGreeting;
  if (Is<EIdTLSError>(failure)) {
    const char* advice = TLSAdvice(failure, context);
    // An EIdTLSError that TLSAdvice cannot place still gets the general TLS advice and never
    // reaches the socket checks.
    return advice ? advice : kTLSFailed;
  }
  // A refused reply while connecting is taken for a refused login; later on, the advice introduces
  // the server's own reply, which follows as the detail.
  if (Is<EIdProtocolReplyError>(failure)) return context.Connecting ? kLoginRefused : kServerRefused;
  if (Is<EIdConnectTimeout>(failure)) return kConnectTimeout;
  if (Is<EIdReadTimeout>(failure)) return kReadTimeout;
  if (Is<EIdConnClosedGracefully>(failure)) return kServerClosed;
  if (Is<EIdNotConnected>(failure)) return kNotConnected;
  if (Is<EIdAlreadyConnected>(failure)) return kAlreadyConnected;
  if (Is<EFCreateError>(failure)) return kCannotSave;
  // Socket errors come last; SocketErrorNumber gives 0 for any other failure, and 0 matches no
  // case.
  if (const char* advice = SocketAdvice(SocketErrorNumber(failure))) return advice;
  return kOtherFailure;
}
