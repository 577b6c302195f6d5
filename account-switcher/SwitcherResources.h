#pragma once

// Resource numbers of the account switcher (shared by its .rc file and code).
#define IDD_SWITCHER 102
#define IDI_SWITCHER 128
#define IDI_FAVORITE 130
#define IDB_SWITCHER 132
#define IDC_ACCOUNTS 1000
#define IDC_PICTURE 1006
