#include "wxTavolinApp.h"

#include "FramePrincipal.h"

wxTavolinApp::~wxTavolinApp() {}

bool wxTavolinApp::OnInit()
{
    // The base's OnInit is not called: the command line is ignored.
    gui = new FramePrincipal(nullptr, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_FRAME_STYLE);
    SetTopWindow(gui);
    gui->Show(true);
    return true;
}
