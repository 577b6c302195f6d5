#pragma once
// Resource ids of the history viewer (shared by Viewer.rc and the code).

// The left pane's trees and panel titles.
#define IDI_TREE_YEAR 155
#define IDI_TREE_SUMMER 154
#define IDI_TREE_WINTER 156
#define IDI_TREE_SPRING 153
#define IDI_TREE_AUTUMN 147
#define IDI_TREE_DAY 166
#define IDI_TREE_AGE_GROUP 176
#define IDI_TREE_CONTACT 181
#define IDI_TREE_GROUP 182
#define IDI_TREE_NOT_KEPT 200
#define IDI_TREE_RECENT 206
#define IDI_TREE_ALL_CONTACTS 207
#define IDI_TREE_BOOKMARK 180
#define IDI_PANEL_OPEN 195
#define IDI_PANEL_COLLAPSED 196
#define IDI_PANEL_OPEN_HOVER 198
#define IDI_PANEL_COLLAPSED_HOVER 199
#define IDR_MENU_BOOKMARK 165
#define IDR_MENU_CALENDAR 184
#define IDR_MENU_USERS 185
