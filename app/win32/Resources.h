/* Identifiers of the resources in vellumo.rc, shared with the code. */
#pragma once

#define IDI_VELLUMO 1
#define IDB_TOOLBAR16 101
#define IDB_TOOLBAR24 102
#define IDB_TOOLBAR32 103
#define IDD_PASSWORD 201
#define IDC_PROMPT 202
#define IDC_PASSWORD 203
#define IDC_SKIPFILE 204
#define IDC_SKIPALL 205
