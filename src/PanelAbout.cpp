/*
 * Builds the about page: the program's name in a large bold font, a two-column grid of labels and
 * values, a description, and the credited libraries with their sites. Every item is a static text
 * placed in one vertical sizer, spaced with fixed gaps, and the panel is fitted to it. Only the
 * description and the credits line go through the current locale's translation.
 */
#include "PanelAbout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// The translation of a text when a locale is set, else the text itself.
wxString Traduit(const wxString& texte)
{
    // wxGetLocale gives null when no locale is set; GetString returns the text unchanged when it
    // has no translation.
    wxLocale* locale = wxGetLocale();
    return locale ? wxString(locale->GetString(texte)) : texte;
}
} // namespace

PanelAbout::PanelAbout(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    const wxString APP_NAME = wxT("Tavolin");
    const wxString APP_VERSION = wxT("0.1");
    const wxString APP_MAINT = wxT("L'équipe Tavolin");
    const wxString APP_LICENCE = wxT("GNU GPL version 2 ou ultérieure");
    const wxString APP_COPYRIGTH = wxT("(C) 2026 L'équipe Tavolin");
    const wxString APP_WEBSITE = wxT("https://tavolin.example.org");
    const wxString APP_WEBPAGE = wxT("/tavolin/");
    // Passed through the catalogue as one whole text, so a translation must match it entirely,
    // spaces and line breaks included.
    const wxString APP_DESCR = Traduit(
        wxT("    \"Tavolin\" est une application qui permet:\n"
            "      * d'ajouter sur une image au format jpeg:\n"
            "           - jusqu'à 10 cadres (limité à la saisie, en interne juste limité par la "
            "mémoire disponible)\n"
            "           - une signature\n"
            "      * de créer une arborescence pour PHPWebGallery\n"
            "      * de créer une arborescence libre (avec redimensionnement des images)\n"
            "\n"
            "    Dans le cas de la création d'une arborescence, l'application peut:\n"
            "        * rechercher récursivement les fichiers images à partir d'un répertoire "
            "source.\n"
            "        * recréer tous les sous-répertoires du répertoire source dans le "
            "répertoire destination.\n"
            "\n"
            "     Voir le site pour un mode d'emploi plus détaillé.\n"
            "     Elle est disponible sous Linux (les Unix en général) et sous Windows (NT, "
            "2000 et XP).\n"
            "     "));
    const wxString APP_INFOS = Traduit(wxT("    Ce logiciel utilise wxWidgets et Magick++ :    "));
    const wxString APP_WXWIDGETS = wxT("https://www.wxwidgets.org");
    const wxString APP_MAGICKPP = wxT("https://imagemagick.org/Magick++/");

    wxBoxSizer* totalpane = new wxBoxSizer(wxVERTICAL);
    // A 10-pixel gap above the title.
    totalpane->Add(0, 10);

    wxStaticText* appname = new wxStaticText(this, -1, APP_NAME);
    // A 20-point bold font in the default family.
    appname->SetFont(wxFont(20, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                            wxEmptyString, wxFONTENCODING_DEFAULT));
    // GTK keeps the size measured with the default font, which clips the title.
    appname->SetMinSize(appname->GetTextExtent(APP_NAME));
    totalpane->Add(appname, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 40);
    totalpane->Add(0, 10);

    // Two columns, no vertical gap and 2 pixels between label and value.
    wxFlexGridSizer* aboutinfo = new wxFlexGridSizer(2, 0, 2);
    const wxString lignes[][2] = {
        {wxT("Version: "), APP_VERSION},
        {wxT("Écrit par: "), APP_MAINT},
        {wxT("Licence: "), APP_LICENCE},
        {wxT("Copyright: "), APP_COPYRIGTH},
        {wxT("Site: "), APP_WEBSITE + APP_WEBPAGE},
    };
    // Label then value, so each pair fills one grid row.
    for (const auto& ligne : lignes)
    {
        aboutinfo->Add(new wxStaticText(this, -1, ligne[0]), 0, 0, 0);
        aboutinfo->Add(new wxStaticText(this, -1, ligne[1]), 0, 0, 0);
    }
    wxBoxSizer* aboutpane = new wxBoxSizer(wxHORIZONTAL);
    aboutpane->Add(aboutinfo, 0, wxALIGN_CENTER_VERTICAL, 0);
    // A 20-pixel gap to the right of the grid.
    aboutpane->Add(20, 0);
    totalpane->Add(aboutpane, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    totalpane->Add(new wxStaticText(this, -1, APP_DESCR), 0, wxLEFT | wxRIGHT, 10);
    totalpane->Add(0, 6);
    totalpane->Add(new wxStaticText(this, -1, APP_INFOS), 0, wxLEFT | wxRIGHT, 10);
    // The site names are aligned to the right edge, under the credits line.
    totalpane->Add(new wxStaticText(this, -1, APP_WXWIDGETS), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT,
                   10);
    totalpane->Add(new wxStaticText(this, -1, APP_MAGICKPP), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT,
                   10);
    totalpane->Add(0, 6);

    SetSizer(totalpane);
    // The panel's size is set from what the sizer needs.
    totalpane->Fit(this);
}

PanelAbout::~PanelAbout() {}
