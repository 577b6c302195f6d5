/* A library named like SQLite that exports all but one of the entry points
   the history store needs; the store must refuse it without calling any. */
#include <stdlib.h>

#define KV_STUB(name) __declspec(dllexport) int name(void) { abort(); }

KV_STUB(sqlite3_open)
KV_STUB(sqlite3_open16)
KV_STUB(sqlite3_prepare16)
KV_STUB(sqlite3_step)
KV_STUB(sqlite3_column_count)
KV_STUB(sqlite3_column_text16)
KV_STUB(sqlite3_reset)
KV_STUB(sqlite3_finalize)
KV_STUB(sqlite3_close)
KV_STUB(sqlite3_errmsg)
KV_STUB(sqlite3_exec)
KV_STUB(sqlite3_free)
KV_STUB(sqlite3_column_int)
KV_STUB(sqlite3_column_double)
KV_STUB(sqlite3_open_v2)
/* sqlite3_column_int64 is left out on purpose. */
