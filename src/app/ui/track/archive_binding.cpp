// The window's side of the local draw archive. The archive's texts are GBK
// (draws) and UTF-8 (its messages); they become QString only here.
#include "app/ui/track/archive_binding.h"

#include <QMetaObject>

#include <map>
#include <memory>
#include <utility>

#include "app/ui/feed/feed_panel.h"
#include "app/ui/main/main_window.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"
#include "archive/archive_file.h"

namespace lt::ui {

namespace {

// How many gaps and conflicts the status line names.
constexpr std::size_t kNamedOnLine = 3;

// Names where a conflicting draw came from, for the grid's tooltip. The empty string after the
// switch covers any value outside the three cases.
QString SourceText(DrawSource source) {
  switch (source) {
    case DrawSource::kLoad:
      return Utf8Text(u8"载入");
    case DrawSource::kLive:
      return Utf8Text(u8"实时开奖");
    case DrawSource::kImport:
      return Utf8Text(u8"导入");
  }
  return QString();
}

// Empty whenever the archive is in use, including a damaged file that was replaced. Foreign and
// too-new files carry the archive's own message, and kFailed, like any unlisted status, falls
// through to the general line.
QString OpenProblemText(const ArchiveOpenResult& result) {
  switch (result.status) {
    case ArchiveOpenStatus::kOpened:
    case ArchiveOpenStatus::kCreated:
      return QString();
    case ArchiveOpenStatus::kReplacedDamaged:
      return QString();  // told once in a message box
    case ArchiveOpenStatus::kForeign:
      return Utf8Text(u8"本地存档文件不是本程序的存档，未使用也未改动：") + QString::fromStdString(result.message);
    case ArchiveOpenStatus::kTooNew:
      return Utf8Text(u8"本地存档由较新版本的程序写成，未使用也未改动：") + QString::fromStdString(result.message);
    case ArchiveOpenStatus::kFailed:
      break;
  }
  return Utf8Text(u8"本地存档无法打开：") + QString::fromStdString(result.message);
}

// The gaps and conflicts of the history shown, for the status line.
QString ViewText(const ArchiveView& view) {
  QStringList parts;
  if (!view.error.empty()) parts << Utf8Text(u8"本地存档出错：") + QString::fromStdString(view.error);
  if (view.gaps.gaps > 0) {
    QString text = Utf8Text(u8"开奖记录有%1处缺期，共缺%2期").arg(view.gaps.gaps).arg(view.gaps.missing);
    QStringList named;
    for (std::size_t i = 0; i < view.gaps.first.size() && i < kNamedOnLine; ++i) {
      const IssueGap& gap = view.gaps.first[i];
      named << Utf8Text(u8"%1与%2之间缺%3期").arg(FromGbk(gap.older), FromGbk(gap.newer)).arg(gap.missing);
    }
    if (!named.isEmpty()) text += Utf8Text(u8"（") + named.join(Utf8Text(u8"，")) + Utf8Text(u8"）");
    parts << text;
  }
  if (!view.conflicts.empty()) {
    QString text = Utf8Text(u8"%1期开奖号与存档不一致").arg(view.conflicts.size());
    QStringList named;
    for (std::size_t i = 0; i < view.conflicts.size() && i < kNamedOnLine; ++i) {
      const DrawConflict& conflict = view.conflicts[i];
      named << Utf8Text(u8"%1：存档%2，又收到%3")
                   .arg(FromGbk(conflict.issue), FromGbk(conflict.archived_code), FromGbk(conflict.other_code));
    }
    text += Utf8Text(u8"（") + named.join(Utf8Text(u8"，")) + Utf8Text(u8"）");
    parts << text;
  }
  return parts.join(Utf8Text(u8"；"));
}

// Keyed by issue. A second conflict on the same issue is appended after a newline, so one tooltip
// lists them all.
std::map<std::string, QString> ConflictTips(const std::vector<DrawConflict>& conflicts) {
  std::map<std::string, QString> tips;
  for (const DrawConflict& conflict : conflicts) {
    QString& tip = tips[conflict.issue];
    if (!tip.isEmpty()) tip += QLatin1Char('\n');
    tip += Utf8Text(u8"第%1期：本地存档的开奖号为%2（所用的号码），%3又收到%4")
               .arg(FromGbk(conflict.issue), FromGbk(conflict.archived_code), SourceText(conflict.source),
                    FromGbk(conflict.other_code));
  }
  return tips;
}

}  // namespace

// A QObject child of the window, so the window deletes it.
ArchiveBinding::ArchiveBinding(MainWindow* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("ArchiveBinding"));
}

ArchiveBinding::~ArchiveBinding() {
  // Posting stops before the service is released, so no result closure is queued for this object
  // as it goes away.
  if (service_) service_->StopPosting();
  service_.reset();
}

void ArchiveBinding::TurnOn(std::filesystem::path file, bool for_this_run) {
  // A second TurnOn while on is ignored and keeps the first file.
  if (service_) return;
  path_ = std::move(file);
  for_this_run_ = for_this_run;
  open_problem_.clear();
  // Every result the service posts is queued onto this object's thread, so all result callbacks
  // below run on the user-interface thread.
  service_ = std::make_unique<ArchiveService>([this](std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  });
  // The open result arrives later. It records why the archive cannot be used, so that ShowView
  // keeps showing that text, and it reports a replaced damaged file in a message box with the
  // copy's path.
  service_->Open(path_, [this](const ArchiveOpenResult& result) {
    open_problem_ = OpenProblemText(result);
    ShowArchiveText(open_problem_);
    if (result.status == ArchiveOpenStatus::kReplacedDamaged) {
      window_->Services()->ShowMessage(
          window_, Utf8Text(u8"本地存档已损坏，原文件已原样保存为“") +
                       QString::fromStdU16String(result.damaged_copy.u16string()) +
                       Utf8Text(u8"”，并新建了一个空的存档。"));
    }
  });
  window_->Feed().SetArchive(this);
  emit switched(true);
}

void ArchiveBinding::TurnOff() {
  // Does nothing when off, or when the archive was named for this run.
  if (!service_ || for_this_run_) return;
  // The feed is detached first, so no new draws are posted while the archive closes.
  window_->Feed().SetArchive(nullptr);
  // What is queued runs first and its results are still posted: a load
  // waiting for the archive's history gets it.
  service_->WaitIdle(std::chrono::minutes(1));
  service_->StopPosting();
  service_.reset();
  // Only after the service is gone is the file renamed. Then the path, the open problem, the
  // status text and the grid's tooltips are all cleared.
  PutArchiveAway(path_);
  path_.clear();
  open_problem_.clear();
  ShowArchiveText(QString());
  window_->Controls().grid->Model()->SetIssueTips({});
  emit switched(false);
}

void ArchiveBinding::TakeLoad(const std::string& lottery_code, HistorySnapshot draws,
                              std::function<void(DrawList history)> done) {
  if (!service_) {
    // With the archive off, the load gets its own draws straight back, copied out of the snapshot,
    // before this returns.
    done(*draws);
    return;
  }
  // The draws are shared with the feed, and the history comes back moved:
  // the user-interface thread copies nothing.
  service_->Post([this, lottery_code, draws = std::move(draws),
                  done = std::move(done)](DrawArchive& archive) -> std::function<void()> {
    // The view is held in a shared_ptr so the returned closure stays copyable for std::function
    // while its history can still be moved out.
    auto view = std::make_shared<ArchiveView>(TakeDraws(archive, lottery_code, *draws, DrawSource::kLoad));
    return [this, lottery_code, view, done] {
      // Order on the user-interface thread: show the view, hand the history to the load, then
      // signal if records changed.
      ShowView(lottery_code, *view);
      const bool changed = view->records_changed > 0;
      done(std::move(view->history));
      if (changed) emit trackedChanged();
    };
  });
}

void ArchiveBinding::TakeLive(const std::string& lottery_code, const DrawList& draws) {
  if (!service_) return;
  // Live draws go through ShowView, which drops views for any lottery not on screen.
  service_->Take(lottery_code, draws, DrawSource::kLive, [this, lottery_code](const ArchiveView& view) {
    ShowView(lottery_code, view);
    if (view.records_changed > 0) emit trackedChanged();
  });
}

void ArchiveBinding::TakeImport(const std::string& lottery_code, const DrawList& draws) {
  if (!service_) return;
  service_->Take(lottery_code, draws, DrawSource::kImport, [this](const ArchiveView& view) {
    // An archive that could not be opened is named on the line already.
    if (service_ && open_problem_.isEmpty() && !view.error.empty()) ShowArchiveText(ViewText(view));
    if (view.records_changed > 0) emit trackedChanged();
  });
}

void ArchiveBinding::Track(TrackedKey key, DrawRecord since, std::optional<PlanCounts> backtest) {
  if (!service_) return;
  service_->Track(std::move(key), std::move(since), backtest, [this](const TrackResult& result) {
    // trackedChanged is signalled only when a formula was newly added; re-tracking one already
    // tracked emits nothing.
    if (result.added) emit trackedChanged();
  });
}

void ArchiveBinding::Untrack(std::int64_t id) {
  if (!service_) return;
  // The removal returns no result.
  service_->Post([id](DrawArchive& archive) -> std::function<void()> {
    UntrackFormula(archive, id);
    return {};
  });
  // The second job does nothing to the archive. Its result, queued behind the removal, emits
  // trackedChanged on this thread.
  service_->Post([this](DrawArchive&) -> std::function<void()> { return [this] { emit trackedChanged(); }; });
}

// Does nothing while off, so `done` is never called then.
void ArchiveBinding::ReadTracked(std::function<void(std::vector<TrackedRow>)> done) {
  if (!service_) return;
  service_->Post([done = std::move(done)](DrawArchive& archive) -> std::function<void()> {
    std::vector<TrackedRow> rows;
    // A closed archive yields an empty list.
    if (archive.IsOpen()) {
      for (TrackedFormula& tracked : TrackedFormulas(archive)) {
        TrackedRow row;
        row.forward = ForwardStats(tracked);
        row.gaps = ForwardGaps(archive, tracked);
        row.tracked = std::move(tracked);
        rows.push_back(std::move(row));
      }
    }
    // The closure is mutable so the rows it owns can be moved on into `done` rather than copied.
    return [done, rows = std::move(rows)]() mutable { done(std::move(rows)); };
  });
}

bool ArchiveBinding::WaitIdle(std::chrono::milliseconds timeout) {
  // True at once when the archive is off.
  return !service_ || service_->WaitIdle(timeout);
}

void ArchiveBinding::ShowView(const std::string& lottery, const ArchiveView& view) {
  // Only what belongs to the lottery shown reaches the line and the grid,
  // and nothing once the archive is off.
  if (!service_ || lottery != window_->Feed().state().lottery_code) return;
  // An open problem outranks the view's gaps and conflicts on the status line.
  QString text = open_problem_.isEmpty() ? ViewText(view) : open_problem_;
  ShowArchiveText(text);
  // The grid's tooltips are replaced wholesale, so a view without conflicts clears them.
  window_->Controls().grid->Model()->SetIssueTips(ConflictTips(view.conflicts));
}

// Writes into the archive's slot of the history status line; empty text clears the slot.
void ArchiveBinding::ShowArchiveText(const QString& text) {
  window_->Controls().status_line->ShowText(HistoryStatusLine::Kind::kArchive, text);
}

}  // namespace lt::ui
