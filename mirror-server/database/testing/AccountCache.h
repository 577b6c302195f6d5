#pragma once
#include <functional>
#include <memory>
#include <string>

#include "CDBCache2.h"
#include "CDBTableMessage.h"
#include "RecordingCallback.h"

class ISpecificEvent;

// A cache with the four tables, columns and watches an account sets up,
// each watch recording into the log under its column's name. hook, when
// given, runs after every recorded change.
std::unique_ptr<CDBCache2> MakeAccountCache(const std::string& mainDbPath, ChangeLog& log,
                                            ISpecificEvent* events = nullptr,
                                            std::function<void(const ChangeReport&)> hook = nullptr);

CDBTableMessage& MessageTable(CDBCache2& cache);
