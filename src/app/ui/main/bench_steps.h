// A hidden hook for the peak-memory benchmark (bench/app/peak_memory_bench.sh):
// with LT_BENCH_STEPS=N in the environment the program walks through a
// session by itself, the way a user would: it enters the main window from the
// welcome window, chooses the first lottery of the list, waits for N draws in
// the grid, starts the plan (开始计划) and shows the 统计 page. Half a second
// later it prints "steps done" on standard output and goes on running, so the
// benchmark can read its memory figures; "steps failed" and exit code 3 when
// a step has not come about within 60 seconds.
#pragma once

namespace lt::ui {

class MainWindow;

// Starts the walk when the environment asks for it; call before the welcome
// window opens (OnMainWindowCreated). Nothing happens otherwise.
void StartBenchStepsIfAsked(MainWindow* window);

}  // namespace lt::ui
