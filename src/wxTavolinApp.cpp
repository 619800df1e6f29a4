#include "wxTavolinApp.h"

#include "FramePrincipal.h"
#include "moteur/Bibliotheque.h"

#include <wx/msgdlg.h>

wxTavolinApp::~wxTavolinApp() {}

bool wxTavolinApp::OnInit()
{
    // The base's OnInit is not called: the command line is ignored.
    // Nothing is framed under other limits than the program's.
    if (!moteur::EchecBibliotheque().empty())
    {
        wxMessageBox(wxString::FromUTF8("Impossible de fixer les limites de la bibliothèque "
                                        "d'images: ") +
                         wxString::FromUTF8(moteur::EchecBibliotheque()),
                     wxT("Tavolin"), wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    gui = new FramePrincipal(nullptr, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_FRAME_STYLE);
    SetTopWindow(gui);
    gui->Show(true);
    return true;
}
