/*
 * Gives numeric ids to the history window's accelerators, menus, dialogs, bitmap, icons, commands
 * and controls; the resource script and the code both use these numbers, so any change here has to
 * match the script.
 */
#pragma once
// Resource ids of the history window and its dialogs (ViewerWindow.rc and
// the code share them).

#define IDR_HISTORY_ACCELERATORS 109
#define IDM_GRID_MENU 132
#define IDM_VIEWER_MENU 133
#define IDD_FIND_PANE 137
#define IDD_FILTER_PANE 161
#define IDD_REMOVE_MESSAGE 170
#define IDD_ABOUT 174
#define IDB_ABOUT_PICTURE 175

// Tool-bar and pane icons.
#define IDI_NAVIGATION 163
#define IDI_FILTER 150
#define IDI_SEARCH 151
#define IDI_OPTIONS 169
#define IDI_HELP 223
#define IDI_ABOUT 173
#define IDI_CLEAR 179
#define IDI_ARROW_LEFT 145
#define IDI_ARROW_RIGHT 146
#define IDI_ADD_BOOKMARK 209

// Commands.
#define ID_EXIT 105
#define ID_OPTIONS 113
#define ID_ABOUT 117
#define ID_HELP 119
// From here on the command ids are written in hexadecimal, in the 0x8000 range.
#define ID_COPY 0x8007
#define ID_DELETE 0x8008
#define ID_COPY_TEXT 0x8009
#define ID_LEFT_PANE 0x800C
#define ID_BOOKMARK_PANE 0x800E
#define ID_FILTER_PANE 0x800F
#define ID_SEARCH_PANE 0x8011
#define ID_ADD_BOOKMARK 0x8014
#define ID_EXPORT_CSV 0x803A

// Controls.
#define IDC_PANE_EDIT 1000
#define IDC_FIND_NEXT 1001
#define IDC_FIND_PREVIOUS 1002
#define IDC_PANE_CLEAR 1003
#define IDC_USE_MASK 1018
#define IDC_ALWAYS_ASK 1018
#define IDC_BOOKMARK_NOTE 1035
#define IDC_ABOUT_VERSION 1036
#define IDC_ABOUT_WEB 1044
#define IDC_ABOUT_MAIL 1045
#define IDC_REMOVE_QUESTION 1048
