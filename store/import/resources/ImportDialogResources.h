#pragma once
// Dialog 201, "Import history", and its controls.
#define IDD_IMPORT_HISTORY 201
#define IDC_IMPORT_PROGRESS 1042
#define IDC_IMPORT_STATUS 1043
