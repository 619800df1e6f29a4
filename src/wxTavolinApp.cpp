#include "wxTavolinApp.h"

#include <clocale>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "FramePrincipal.h"
#include "moteur/Bibliotheque.h"

wxTavolinApp::~wxTavolinApp() {}

void wxTavolinApp::ActiveLangueUtilisateur()
{
    // Only French: under any other language the toolkit keeps its own texts.
    if (!wxUILocale::GetLanguageCanonicalName(wxUILocale::GetSystemLanguage()).StartsWith("fr"))
        return;
    // A locale or a catalog that is missing leaves the texts as they are, silently.
    wxLogNull silence;
    wxUILocale::UseDefault();
    if (!wxTranslations::Get())
        wxTranslations::Set(new wxTranslations);
    wxTranslations::Get()->AddStdCatalog();
    // The read-outs format with "%g" and "%.1f", and the image library reads
    // numbers through the C library: both keep the full stop.
    std::setlocale(LC_NUMERIC, "C");
}

bool wxTavolinApp::OnInit()
{
    ActiveLangueUtilisateur();
    // Nothing is framed under other limits than the program's.
    if (!moteur::EchecBibliotheque().empty())
    {
        wxMessageBox(wxString::FromUTF8("Impossible de fixer les limites de la bibliothèque "
                                        "d'images: ") +
                         wxString::FromUTF8(moteur::EchecBibliotheque()),
                     wxT("Tavolin"), wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    // The base's OnInit is not called: the command line is ignored.
    gui = new FramePrincipal(nullptr, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_FRAME_STYLE);
    SetTopWindow(gui);
    gui->Show(true);
    return true;
}
