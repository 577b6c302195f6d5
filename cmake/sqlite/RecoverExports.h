/* Included ahead of SQLite's recovery source when sqlite3.dll is built:
   declares its entry points exported, so the store can look them up in the
   library it loads at run time like the rest of the C API. Its own header
   comes first, so a declaration here that no longer matches it does not
   compile. */
#include "sqlite3recover.h"

__declspec(dllexport) sqlite3_recover* sqlite3_recover_init(sqlite3* db, const char* zDb, const char* zUri);
__declspec(dllexport) sqlite3_recover* sqlite3_recover_init_sql(sqlite3* db, const char* zDb,
                                                                int (*xSql)(void*, const char*), void* pCtx);
__declspec(dllexport) int sqlite3_recover_config(sqlite3_recover* p, int op, void* pArg);
__declspec(dllexport) int sqlite3_recover_step(sqlite3_recover* p);
__declspec(dllexport) int sqlite3_recover_run(sqlite3_recover* p);
__declspec(dllexport) const char* sqlite3_recover_errmsg(sqlite3_recover* p);
__declspec(dllexport) int sqlite3_recover_errcode(sqlite3_recover* p);
__declspec(dllexport) int sqlite3_recover_finish(sqlite3_recover* p);
