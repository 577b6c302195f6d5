#pragma once
#include "Run.h"

// The steps that go through the Options dialog and the export.
namespace e2e {

// The all-time import started from Options.
void ImportFromOptions(Run& run);
// A calendar day of a conversation exported to CSV.
void ExportToCsv(Run& run);
// The history moved to another folder in Options.
void MoveDatabaseFolder(Run& run);

}  // namespace e2e
