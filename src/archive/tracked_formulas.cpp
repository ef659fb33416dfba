/*
 * Keeps tracked formulas in the `tracked` table and brings their forward records up to date from
 * the archive. TrackFormula, UntrackFormula and TrackedFormulas each hold the archive's mutex
 * while they use its connection. UpdateForwardRecords reads the list, loads enough of the newest
 * draws, walks each record in memory, and then writes only the changed records under the lock in a
 * single transaction. ForwardGaps and ForwardStats read a record without writing anything.
 */
#include "archive/tracked_formulas.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace lt {
namespace {

// The order here fixes the column indices that ReadTracked reads.
const char* const kColumns =
    "id, lottery, formula, plan_type, position, periods, count, since_issue, since_time, tracked_at,"
    " backtest_right, backtest_wrong, record, resume_issue, checked_issue, pending";

TrackedFormula ReadTracked(const sql::Statement& row) {
  TrackedFormula tracked;
  tracked.id = row.Int(0);
  tracked.key.lottery = row.Text(1);
  tracked.key.formula = row.Text(2);
  PlanTypeFromCaption(row.Text(3), &tracked.key.type);
  tracked.key.position = row.Text(4);
  tracked.key.periods = row.Int(5);
  tracked.key.count = static_cast<int>(row.Int(6));
  tracked.since_issue = row.Text(7);
  tracked.since_time = row.Text(8);
  tracked.tracked_at_ms = row.Int(9);
  // The backtest counts are taken only when both columns are set; TrackFormula writes both or
  // neither.
  if (!row.IsNull(10) && !row.IsNull(11)) {
    tracked.backtest = PlanCounts{static_cast<std::int32_t>(row.Int(10)), static_cast<std::int32_t>(row.Int(11))};
  }
  // The aggregate order (record, resume_issue, checked_issue, pending) follows ForwardState's
  // members and columns 12 to 15.
  tracked.state = ForwardState{row.Text(12), row.Text(13), row.Text(14), row.Text(15)};
  return tracked;
}

}  // namespace

PlanSettings WalkSettingsOf(const TrackedKey& key) {
  // A periods value of 0 or below is walked as 1.
  return TypedPlanSettings(key.type, key.position, std::max<std::int64_t>(key.periods, 1), key.count);
}

TrackResult TrackFormula(DrawArchive& archive, const TrackedKey& key, const DrawRecord& since,
                         std::optional<PlanCounts> backtest, std::int64_t now_ms) {
  std::lock_guard<std::mutex> lock(archive.mutex());
  sql::Database& db = archive.db();
  // The insert and the id lookup run in one transaction, so the id read back belongs to the row as
  // it stands after the insert.
  sql::Transaction transaction(db);
  const ForwardState state = StartForwardRecord(since.issue);
  sql::Statement insert = db.Prepare(
      "INSERT INTO tracked(lottery, formula, plan_type, position, periods, count, since_issue, since_time,"
      " tracked_at, backtest_right, backtest_wrong, record, resume_issue, checked_issue, pending)"
      " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
  insert.Bind(1, key.lottery).Bind(2, key.formula).Bind(3, PlanTypeCaption(key.type)).Bind(4, key.position);
  insert.Bind(5, key.periods).Bind(6, std::int64_t{key.count}).Bind(7, since.issue).Bind(8, since.full_time);
  insert.Bind(9, now_ms);
  if (backtest) {
    insert.Bind(10, std::int64_t{backtest->right}).Bind(11, std::int64_t{backtest->wrong});
  } else {
    insert.BindNull(10).BindNull(11);
  }
  insert.Bind(12, state.record).Bind(13, state.resume_issue).Bind(14, state.checked_issue).Bind(15, state.pending);
  insert.Run();
  TrackResult result;
  // 1 when a new row went in; 0 when the conflict clause skipped it, leaving the existing record
  // and its first issue as they were.
  result.added = db.Changes() == 1;
  // The lookup uses the same key columns as the insert, so it returns the id of the new row or of
  // the existing one.
  sql::Statement find = db.Prepare(
      "SELECT id FROM tracked WHERE lottery = ? AND formula = ? AND plan_type = ? AND position = ?"
      " AND periods = ? AND count = ?");
  find.Bind(1, key.lottery).Bind(2, key.formula).Bind(3, PlanTypeCaption(key.type)).Bind(4, key.position);
  find.Bind(5, key.periods).Bind(6, std::int64_t{key.count});
  // Without a row, the id stays 0.
  if (find.Step()) result.id = find.Int(0);
  find.Reset();
  transaction.Commit();
  return result;
}

bool UntrackFormula(DrawArchive& archive, std::int64_t id) {
  std::lock_guard<std::mutex> lock(archive.mutex());
  sql::Statement remove = archive.db().Prepare("DELETE FROM tracked WHERE id = ?");
  remove.Bind(1, id);
  remove.Run();
  // 0 when no row has that id.
  return archive.db().Changes() == 1;
}

std::vector<TrackedFormula> TrackedFormulas(DrawArchive& archive, const std::optional<std::string>& lottery) {
  std::lock_guard<std::mutex> lock(archive.mutex());
  std::vector<TrackedFormula> list;
  // The lottery filter, and with it parameter 1, is added only when a lottery is given.
  sql::Statement query = archive.db().Prepare(std::string("SELECT ") + kColumns + " FROM tracked" +
                                              (lottery ? " WHERE lottery = ?" : "") + " ORDER BY id");
  if (lottery) query.Bind(1, *lottery);
  while (query.Step()) list.push_back(ReadTracked(query));
  return list;
}

std::size_t UpdateForwardRecords(DrawArchive& archive, const std::string& lottery) {
  std::vector<TrackedFormula> tracked = TrackedFormulas(archive, lottery);
  // A record whose resume draw is not archived (never stored) cannot go on;
  // it must not make every update read the whole lottery either.
  std::erase_if(tracked, [&archive, &lottery](const TrackedFormula& t) {
    // Without this step, a missing resume issue would make the loop below read ever more draws
    // until the whole lottery was loaded.
    return !archive.Find(lottery, t.state.resume_issue).has_value();
  });
  if (tracked.empty()) return 0;
  // The newest draws, enough of them to reach back to every record's resume
  // issue (normally a plan window or two).
  std::size_t wanted = 64;
  DrawList history;
  while (true) {
    // Asks for 64, then 512, then 4096 draws, and so on, stopping once every resume issue is among
    // them or the archive returned fewer draws than asked, which means it has none left.
    history = archive.Newest(lottery, wanted);
    std::unordered_set<std::string> issues;
    for (const DrawRecord& draw : history) issues.insert(draw.issue);
    const bool all = std::all_of(tracked.begin(), tracked.end(), [&issues](const TrackedFormula& t) {
      return issues.count(t.state.resume_issue) != 0;
    });
    if (all || history.size() < wanted) break;
    wanted *= 8;
  }
  if (history.empty()) return 0;

  std::vector<const TrackedFormula*> changed;
  for (TrackedFormula& t : tracked) {
    // Up to date, unless just tracked (no pending plan yet).
    if (t.state.checked_issue == history.front().issue && !t.state.pending.empty()) continue;
    ForwardState state = t.state;
    // The walk works on a copy of the state, so a failed or unchanged walk leaves `t` untouched.
    if (!AdvanceForwardRecord(history, t.key.formula, WalkSettingsOf(t.key), state)) continue;
    if (state == t.state) continue;
    t.state = std::move(state);
    // These pointers point into `tracked`, which is not resized after this loop, so they stay
    // valid.
    changed.push_back(&t);
  }
  if (changed.empty()) return 0;
  // The lock is taken only here, after TrackedFormulas has released it; std::mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(archive.mutex());
  sql::Database& db = archive.db();
  sql::Transaction transaction(db);
  sql::Statement update =
      db.Prepare("UPDATE tracked SET record = ?, resume_issue = ?, checked_issue = ?, pending = ? WHERE id = ?");
  for (const TrackedFormula* t : changed) {
    update.Bind(1, t->state.record).Bind(2, t->state.resume_issue).Bind(3, t->state.checked_issue);
    update.Bind(4, t->state.pending).Bind(5, t->id);
    // Run resets and clears the bindings, so each row binds all five parameters again.
    update.Run();
  }
  transaction.Commit();
  return changed.size();
}

GapReport ForwardGaps(DrawArchive& archive, const TrackedFormula& tracked, std::size_t named) {
  // The newest draws, enough of them to reach back to the tracking issue.
  for (std::size_t wanted = 256;; wanted *= 8) {
    DrawList history = archive.Newest(tracked.key.lottery, wanted);
    const auto since = std::find_if(history.begin(), history.end(),
                                    [&tracked](const DrawRecord& draw) { return draw.issue == tracked.since_issue; });
    if (since != history.end()) {
      // Draws older than the tracking issue are dropped, and the tracking draw stays as the
      // oldest, so only gaps inside the tracked span are counted.
      history.erase(since + 1, history.end());
      return FindGaps(history, named);
    }
    // Once the archive is exhausted without the tracking issue, the report is empty.
    if (history.size() < wanted) return {};
  }
}

PlanStats ForwardStats(const TrackedFormula& tracked) {
  // Gap marks are dropped from the record, so the statistics cover the finished plans only.
  return StatsOfOutcomes(ForwardOutcomes(tracked.state.record), WalkSettingsOf(tracked.key), std::nullopt);
}

}  // namespace lt
