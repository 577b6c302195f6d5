#pragma once
// Resources of the window layer's own tests.
#define IDD_TEST_MODAL 100
#define IDD_TEST_CHILD 101
#define IDC_TEST_EDIT 1000
#define IDC_TEST_BUTTON 1001
#define IDS_TEST_TITLE 128
#define IDI_TEST_ICON 152
#define IDR_TEST_ACCEL 109
#define IDD_TEST_RESIZE 102
#define IDC_TEST_CLEAR 1003
#define IDC_TEST_MASK 1018
#define IDC_TEST_PREV 1002
#define IDC_TEST_NEXT 1001
