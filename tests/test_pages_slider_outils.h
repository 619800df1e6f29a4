#ifndef TEST_PAGES_SLIDER_OUTILS_H
#define TEST_PAGES_SLIDER_OUTILS_H

// Helpers shared by the tests of the slider input, the frames page and the
// signature page: finding controls in the window tree and sending them events.

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/log.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <wx/testing.h>

#include "GuiTest.h"

inline void PrintTo(const wxColour& c, std::ostream* os)
{
    *os << c.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

// Direct children of `w` of type T, in creation order.
template <class T> std::vector<T*> Enfants(wxWindow* w)
{
    std::vector<T*> trouves;
    for (wxWindow* enfant : w->GetChildren())
        if (T* t = dynamic_cast<T*>(enfant))
            trouves.push_back(t);
    return trouves;
}

// Every descendant of `w` of type T, depth first, in creation order.
template <class T> std::vector<T*> Descendants(wxWindow* w)
{
    std::vector<T*> trouves;
    for (wxWindow* enfant : w->GetChildren())
    {
        if (T* t = dynamic_cast<T*>(enfant))
            trouves.push_back(t);
        std::vector<T*> dessous = Descendants<T>(enfant);
        trouves.insert(trouves.end(), dessous.begin(), dessous.end());
    }
    return trouves;
}

// One arrow step sent through the spin button's own handler chain.
inline void PasSpin(wxSpinButton* spin, bool haut)
{
    wxSpinEvent ev(haut ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, spin->GetId());
    ev.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(ev);
}

// A drag of the slider's thumb to `position`: the position changes and the
// slider sends its thumb-track event.
inline void Glisse(wxSlider* slider, int position)
{
    slider->SetValue(position);
    wxScrollEvent ev(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxHORIZONTAL);
    ev.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(ev);
}

// Collects the messages logged while it is alive.
class JournalTest : public wxLog
{
public:
    JournalTest() : precedent(wxLog::SetActiveTarget(this)) {}
    ~JournalTest() override { wxLog::SetActiveTarget(precedent); }
    std::vector<wxString> erreurs;
    std::vector<wxString> autres;

protected:
    void DoLogRecord(wxLogLevel niveau, const wxString& texte, const wxLogRecordInfo&) override
    {
        (niveau == wxLOG_Error ? erreurs : autres).push_back(texte);
    }

private:
    wxLog* precedent;
};

// A dialog that does not meet the expectations fails the running test
// instead of raising an assertion box.
class CrochetDialoguesTest : public wxTestingModalHook
{
public:
    CrochetDialoguesTest(const char* fichier, int ligne, const char* fonction)
        : wxTestingModalHook(fichier, ligne, fonction)
    {
    }

protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS CrochetDialoguesTest

// Answers a colour dialog: notes the colour it opened on, then chooses
// `couleur` and closes with `id`.
class ChoixCouleur : public wxExpectModalBase<wxColourDialog, ChoixCouleur>
{
public:
    ChoixCouleur(const wxColour& couleur, int id, wxColour* ouverte_sur = nullptr)
        : couleur(couleur), id(id), ouverte_sur(ouverte_sur)
    {
    }

protected:
    int OnInvoked(wxColourDialog* dialogue) const override
    {
        if (ouverte_sur)
            *ouverte_sur = dialogue->GetColourData().GetColour();
        dialogue->GetColourData().SetColour(couleur);
        // GTK reads the colour back from its native chooser when the dialog
        // closes with OK: put it there as a user's choice would.
        struct Acces : wxColourDialog
        {
            using wxColourDialog::ColourDataToDialog;
        };
        void (wxColourDialog::*vers_dialogue)() = &Acces::ColourDataToDialog;
        (dialogue->*vers_dialogue)();
        return id;
    }

private:
    wxColour couleur;
    int id;
    wxColour* ouverte_sur;
};

// A click on the button through its handler chain.
inline void CliqueBouton(wxButton* bouton)
{
    wxCommandEvent ev(wxEVT_BUTTON, bouton->GetId());
    ev.SetEventObject(bouton);
    bouton->GetEventHandler()->ProcessEvent(ev);
}

// The colour swatch: a cancelled dialog changes nothing; a confirmed colour
// becomes both colours of the swatch and the getter's value; every dialog
// opens on the toolkit's default colour, never on the swatch's.
inline void VerifieDialogueCouleur(wxButton* bouton, const std::function<wxColour()>& getter)
{
    const wxColour defaut = wxColourData().GetColour();
    const wxColour initiale = getter();
    ASSERT_NE(initiale, defaut) << "the swatch must start on another colour than the default";

    wxColour ouverte_sur;
    ChoixCouleur annule(wxColour(1, 2, 3), wxID_CANCEL, &ouverte_sur);
    wxTEST_DIALOG(CliqueBouton(bouton), annule);
    EXPECT_EQ(ouverte_sur, defaut);
    EXPECT_EQ(getter(), initiale);
    EXPECT_EQ(bouton->GetBackgroundColour(), initiale);
    EXPECT_EQ(bouton->GetForegroundColour(), initiale);

    const wxColour premiere(12, 200, 77);
    ouverte_sur = wxColour();
    ChoixCouleur choix(premiere, wxID_OK, &ouverte_sur);
    wxTEST_DIALOG(CliqueBouton(bouton), choix);
    EXPECT_EQ(ouverte_sur, defaut);
    EXPECT_EQ(getter(), premiere);
    EXPECT_EQ(bouton->GetBackgroundColour(), premiere);
    EXPECT_EQ(bouton->GetForegroundColour(), premiere);

    // The second dialog is not preset with the first choice.
    const wxColour seconde(250, 128, 3);
    ouverte_sur = wxColour();
    ChoixCouleur second_choix(seconde, wxID_OK, &ouverte_sur);
    wxTEST_DIALOG(CliqueBouton(bouton), second_choix);
    EXPECT_EQ(ouverte_sur, defaut);
    EXPECT_NE(ouverte_sur, premiere);
    EXPECT_EQ(getter(), seconde);
    EXPECT_EQ(bouton->GetBackgroundColour(), seconde);
    EXPECT_EQ(bouton->GetForegroundColour(), seconde);
}

#endif
