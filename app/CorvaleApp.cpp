#include "app/CorvaleApp.h"

#include "ui/CorvaleDlg.h"

CCorvaleApp theApp;

BOOL CCorvaleApp::InitInstance()
{
    CCorvaleDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // A run whose threads did not end in the time the close gave them is not waited for: the
    // process ends at once, before any static object goes that they might still read. The
    // settings were written as the run started; nothing else is left to save.
    if (dialog.LeftARunBehind())
        ::TerminateProcess(::GetCurrentProcess(), 0);
    return FALSE;
}
