// The window's start with a large local store (offscreen): from creating the
// window to a filled mailbox list, for stored mailboxes of 2,000 and 20,000
// messages; and up to the window shown with its list laid out and painted.
//
//   build-release/bench/WindowStartBench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/UserDialogs.h"
#include "store/IdMailStore.h"
#include "store/IdStoreIndex.h"

namespace {

constexpr int kPort = 1110;

// Answers nothing: the start asks no question.
class TSilentDialogs : public TUserDialogs {
public:
  void ShowMessage(QWidget*, const QString&, const QString&) override {}
  void ShowError(QWidget*, const QString&, const QString&) override {}
  std::optional<std::string> AskPassword(QWidget*, const QString&, const QString&) override { return {}; }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  std::optional<QString> AskSaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
  bool EditServerSettings(QWidget*, TServerSettings&) override { return false; }
};

// A store of count messages with headers like a real mailbox's (a name and
// an encoded subject), in a scratch folder the window is pointed at.
class StoredMailbox {
public:
  explicit StoredMailbox(int count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailreader-bench-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    TIdMailStore store(root_, {"127.0.0.1", kPort, "bench"});
    TIdStoreIndex::Batch batch(store.Index());
    for (int n = 1; n <= count; ++n) {
      const std::string header = "Return-Path: <sender" + std::to_string(n % 97) +
                                 "@example.org>\r\nFrom: =?UTF-8?B?6Zmz576O546y?= <sender" +
                                 std::to_string(n % 97) + "@example.org>\r\nSubject: =?big5?B?pKSk5Q==?= report " +
                                 std::to_string(n) + "\r\nDate: Tue, 15 Dec 2026 10:20:30 +0800\r\n";
      store.Index().PutHeader("uid-" + std::to_string(n), 3000 + n % 5000, n, header, RowHeaderOf(header));
    }
    batch.Commit();
    ::setenv("MAILREADER_STORE_DIR", root_.c_str(), 1);
    ::setenv("MAILREADER_USE_STORE", "true", 1);
    ::setenv("MAILREADER_HOST", "127.0.0.1", 1);
    ::setenv("MAILREADER_PORT", std::to_string(kPort).c_str(), 1);
    ::setenv("MAILREADER_USER", "bench", 1);
  }
  ~StoredMailbox() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  StoredMailbox(const StoredMailbox&) = delete;
  StoredMailbox& operator=(const StoredMailbox&) = delete;

private:
  std::string root_;
};

// Creating the window, which fills its list from the store.
void BM_WindowStartWithStoredMailbox(benchmark::State& state) {
  const StoredMailbox mailbox(static_cast<int>(state.range(0)));
  TSilentDialogs dialogs;
  for (auto _ : state) {
    auto form = std::make_unique<TForm1>(dialogs, QStringLiteral("bench"));
    if (form->ListView1->topLevelItemCount() != state.range(0)) state.SkipWithError("the list is not full");
    state.PauseTiming();  // the window's end is not its start
    form.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WindowStartWithStoredMailbox)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same up to the window on the screen with its list painted: the list's
// layout of its rows is part of it.
void BM_WindowShownWithStoredMailbox(benchmark::State& state) {
  const StoredMailbox mailbox(static_cast<int>(state.range(0)));
  TSilentDialogs dialogs;
  for (auto _ : state) {
    auto form = std::make_unique<TForm1>(dialogs, QStringLiteral("bench"));
    form->showNormal();
    form->ListView1->scrollToBottom();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(form->ListView1->visualItemRect(form->ListView1->topLevelItem(0)));
    state.PauseTiming();
    form.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WindowShownWithStoredMailbox)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QStandardPaths::setTestModeEnabled(true);  // the user's own settings stay out of it
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
