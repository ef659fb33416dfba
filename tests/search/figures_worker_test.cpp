#include "search/figures_worker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search_test_support.h"

#include "support/draw_histories.h"
#include "support/ui_queue.h"
#include "support/wait_until.h"

namespace lt {
namespace {

using test::Inputs;

HistorySnapshot MakeHistory(int draws) {
  return std::make_shared<const DrawList>(test::RandomDraws(draws, 777u, 2000));
}

// Stands in for the window: its thread's queue and the answers delivered.
class Window {
 public:
  UiPoster Poster() { return queue_.Poster(); }
  FiguresWorker::Done Done() {
    // Runs on whichever thread runs the queue's tasks, here the test thread inside RunPosted, so
    // answers needs no lock.
    return [this](std::uint64_t request, const FiguresWorker::Figures& figures) {
      answers.push_back({request, figures});
    };
  }
  // Waits up to ten seconds until `n` tasks wait.
  bool WaitPosted(std::size_t n) { return queue_.WaitQueued(n); }
  void RunPosted() { queue_.RunPending(); }

  struct Answer {
    std::uint64_t request;
    FiguresWorker::Figures figures;
  };
  std::vector<Answer> answers;

 private:
  test::UiQueue queue_;
};

TEST(FiguresWorker, AnswersWithTheFiguresOfEachFormula) {
  Window window;
  FiguresWorker worker(window.Poster(), window.Done());
  const HistorySnapshot history = MakeHistory(100);
  const std::vector<std::string> formulas = {"A+B", "C*D+7", "E8+6G"};
  // Request returns the id that the matching answer carries, so a caller can tell which request an
  // answer belongs to.
  const std::uint64_t request = worker.Request(formulas, test::Read(Inputs("5")), history);
  ASSERT_TRUE(window.WaitPosted(1));
  window.RunPosted();
  ASSERT_EQ(window.answers.size(), 1u);
  EXPECT_EQ(window.answers[0].request, request);
  const FiguresWorker::Figures& figures = window.answers[0].figures;
  ASSERT_EQ(figures.size(), formulas.size());
  const SearchSettings settings = test::Read(Inputs("5"));
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    ASSERT_TRUE(figures[i].has_value()) << formulas[i];
    const std::optional<SearchFigures> want = FiguresOfFormula(*history, formulas[i], settings);
    EXPECT_EQ(figures[i]->right, want->right);
    EXPECT_EQ(figures[i]->wrong, want->wrong);
    EXPECT_EQ(figures[i]->p_value, want->p_value);
    EXPECT_EQ(figures[i]->holdout, want->holdout);
    // The worker's figures leave tried at 0, since no count of tried candidates goes into them.
    EXPECT_EQ(figures[i]->tried, 0u);
  }
}

TEST(FiguresWorker, WithoutAUsableHistoryEachFormulaHasNone) {
  // A null snapshot and a 30-draw history both still get an answer, one empty optional per
  // formula, so the answer's size always matches the request.
  for (const HistorySnapshot& history : {HistorySnapshot(), MakeHistory(30)}) {
    Window window;
    FiguresWorker worker(window.Poster(), window.Done());
    worker.Request({"A+B", "C-D"}, test::Read(Inputs("5")), history);
    ASSERT_TRUE(window.WaitPosted(1));
    window.RunPosted();
    ASSERT_EQ(window.answers.size(), 1u);
    ASSERT_EQ(window.answers[0].figures.size(), 2u);
    EXPECT_FALSE(window.answers[0].figures[0].has_value());
    EXPECT_FALSE(window.answers[0].figures[1].has_value());
  }
}

// An answer already on its way when a newer request or a drop is made on
// the window's thread is not delivered; the newer request's answer is.
TEST(FiguresWorker, StaleAnswersAreDropped) {
  struct Case {
    const char* name;
    bool newer_request;  // false: a drop
  };
  for (const Case c : {Case{"a newer request", true}, Case{"a drop", false}}) {
    SCOPED_TRACE(c.name);
    Window window;
    FiguresWorker worker(window.Poster(), window.Done());
    const HistorySnapshot history = MakeHistory(100);
    worker.Request({"A+B"}, test::Read(Inputs("5")), history);
    // The first answer is already queued before the newer request or drop, so an empty result
    // shows it is discarded when run, not merely never posted.
    ASSERT_TRUE(window.WaitPosted(1));  // the first answer waits for the window
    std::uint64_t newer = 0;
    if (c.newer_request) {
      newer = worker.Request({"A+B", "C+D"}, test::Read(Inputs("10")), history);
    } else {
      worker.Drop();
    }
    if (c.newer_request) {
      // Two tasks now wait; running both must deliver only the newer one.
      ASSERT_TRUE(window.WaitPosted(2));
    }
    window.RunPosted();
    if (c.newer_request) {
      ASSERT_EQ(window.answers.size(), 1u);
      EXPECT_EQ(window.answers[0].request, newer);
      ASSERT_EQ(window.answers[0].figures.size(), 2u);
      // Count "10" puts all ten digits in every plan, so no plan can miss.
      EXPECT_EQ(window.answers[0].figures[0]->wrong, 0);  // ten digits: every plan right
    } else {
      EXPECT_TRUE(window.answers.empty());
    }
  }
}

TEST(FiguresWorker, OnlyTheLatestOfManyRequestsIsAnswered) {
  Window window;
  FiguresWorker worker(window.Poster(), window.Done());
  const HistorySnapshot history = MakeHistory(2000);
  std::vector<std::string> formulas(15, "ABC69+985*8D-EE2");
  std::uint64_t last = 0;
  for (int i = 0; i < 50; ++i) last = worker.Request(formulas, test::Read(Inputs(i % 2 == 0 ? "5" : "4")), history);
  // Keeps running posted tasks until an answer arrives; of the 50 requests, only the last id may
  // be delivered.
  EXPECT_TRUE(test::WaitUntil([&] {
    window.RunPosted();
    return !window.answers.empty();
  }));
  ASSERT_EQ(window.answers.size(), 1u);
  EXPECT_EQ(window.answers[0].request, last);
  EXPECT_EQ(window.answers[0].figures.size(), 15u);
}

TEST(FiguresWorker, EndsWithAJobInHand) {
  Window window;
  {
    FiguresWorker worker(window.Poster(), window.Done());
    std::vector<std::string> formulas(200, "ABC69+985*8D-EE2");
    // A 10000-draw history and 200 long formulas keep the job busy when the scope ends.
    worker.Request(formulas, test::Read(Inputs("5")), MakeHistory(10000));
  }  // the destructor gives the job up
  window.RunPosted();
  EXPECT_TRUE(window.answers.empty());
}

}  // namespace
}  // namespace lt
