#pragma once
// Dialog templates and control ids of the Options dialog, its pages, the
// yes/no question, the export progress and the font dialog's template.
// The numbers are fixed: other parts of the plug-in refer to them.

#define IDD_GRID_SETTINGS 167
#define IDD_OPTIONS 171
#define IDD_OPTIONS_PAGE 172
#define IDD_ASK_QUESTION 183
#define IDD_SECURITY_PAGE 187
#define IDD_EXPORT_PROGRESS 230
#define IDD_FONT_DIALOG 1543

// Options dialog (171).
#define IDC_PAGE_AREA 1033
#define IDC_PAGE_TREE 1034

// Options page (172).
#define IDC_FOLDER_EDIT 1000
#define IDC_SHOW_DELETE_WARNING 1018
#define IDC_START_SWITCHER 1022
#define IDC_BROWSE_FOLDER 1038
#define IDC_IMPORT 1041
#define IDC_CHECK_UPDATES 1140

// Security page (187).
#define IDC_USER_LIST 1005
#define IDC_SELECT_ALL 1038
#define IDC_DESELECT_ALL 1022

// Question (183).
#define IDC_QUESTION 1046

// Grid settings page (167).
#define IDC_STYLE_LIST 1020
#define IDC_BACKGROUND_COLOUR 1021
#define IDC_TEXT_COLOUR 1022
#define IDC_FONT_BUTTON 1023
#define IDC_PREVIEW 1027
#define IDC_PREVIEW_LABEL 1047

// Export progress (230).
#define IDC_EXPORT_PROGRESS 1070
#define IDC_EXPORT_TEXT 1071

// Font dialog template (1543): the font dialog's own control ids; the
// colour list and its label are hidden.
#define IDC_FONT_COLOUR_LABEL 1091
#define IDC_FONT_COLOUR_LIST 1139
