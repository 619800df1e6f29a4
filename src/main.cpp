// Program entry: hands the arguments to the toolkit, which creates the
// application through the registered factory.
#include <wx/app.h>
#include <wx/init.h>

#include "moteur/Bibliotheque.h"
#include "wxTavolinApp.h"

wxAppConsole* wxCreateApp();

wxAppConsole* wxCreateApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program");
    return new wxTavolinApp;
}

wxAppInitializer wxTheAppInitializer(static_cast<wxAppInitializerFunction>(wxCreateApp));

wxTavolinApp& wxGetApp()
{
    return *static_cast<wxTavolinApp*>(wxApp::GetInstance());
}

int main(int argc, char** argv)
{
    // Before the toolkit starts its threads: the set-up changes the environment.
    moteur::PrepareBibliotheque();
    return wxEntry(argc, argv);
}
