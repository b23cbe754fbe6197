/*
 * Builds the about box from dialog resource IDD_ABOUTBOX, with no parent window.
 */
#include "shell/CAboutDlg.h"

#include "resources/Resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr)
{}
