#pragma once
#include <functional>
#include <string>

// The retry pauses' seam (seams::RetryPause) is shared with the server.
#include "Seams.h"

// Where tests look at every statement the history store runs.
namespace seams {

using QueryObserver = std::function<void(const std::wstring& query)>;

// Tells the installed observer, if any, about a statement RunQuery is given.
void ObserveQuery(const std::wstring& query);

// An empty observer stops the looking.
void SetQueryObserver(QueryObserver observer);

}  // namespace seams
