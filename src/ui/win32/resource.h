#pragma once

// Resource ids of the Windows program; the control ids are app/ControlIds.h's.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_FLASH_DIALOG 102
#define IDD_PORT_DIALOG 103
#define IDC_ABOUT_VERSION 1000
#define IDC_PORT_PROMPT 1020
#define IDC_PORT_LIST 1021
#define IDR_MAINFRAME 128
