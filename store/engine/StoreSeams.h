#pragma once
#include <functional>
#include <string>

// Points where tests replace what the history store would otherwise do for
// real: the pauses of its retry loops, and a look at every statement it runs.
namespace seams {

using PauseHandler = std::function<void(unsigned milliseconds)>;
using QueryObserver = std::function<void(const std::wstring& query)>;

// Sleep, or the installed handler.
void RetryPause(unsigned milliseconds);
// Tells the installed observer, if any, about a statement RunQuery is given.
void ObserveQuery(const std::wstring& query);

// An empty handler restores the real behaviour.
void SetPauseHandler(PauseHandler handler);
void SetQueryObserver(QueryObserver observer);

}  // namespace seams
