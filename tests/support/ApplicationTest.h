// Helpers shared by the application tests, over those of the page tests and
// the set-up of a run: a main window driven as the user does, answers to its
// message boxes.
#ifndef APPLICATIONTEST_H
#define APPLICATIONTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "OutilsGui.h"
#include "PreparationTraitement.h"
#include "ThreadTraitement.h"

// What a message box asked.
struct QuestionVue
{
    wxString message;
    wxString titre;
    long style = 0;
    int fois = 0;
};

// Answers a message box with `reponse`, after running `avant` (which may
// dispatch events while the box is "open").
class Reponse : public wxExpectModalBase<wxMessageDialog, Reponse>
{
public:
    explicit Reponse(int reponse, QuestionVue* vue = nullptr, std::function<void()> avant = {})
        : reponse(reponse == wxYES  ? wxID_YES
                  : reponse == wxNO ? wxID_NO
                                    : reponse),
          vue(vue), avant(std::move(avant))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        if (vue)
        {
            vue->message = dlg->GetMessage();
            vue->titre = dlg->GetCaption();
            vue->style = dlg->GetMessageDialogStyle();
            ++vue->fois;
        }
        if (avant)
            avant();
        return reponse;
    }

private:
    int reponse;
    QuestionVue* vue;
    std::function<void()> avant;
};

// Clicks the tab of page `page` with the mouse, as the user does.
inline bool CliqueOnglet(wxNotebook* nb, int page)
{
    const wxSize taille = nb->GetSize();
    for (int y = 0; y < taille.y; y += 2)
        for (int x = 0; x < taille.x / 2; x += 4)
        {
            long flags = 0;
            if (nb->HitTest(wxPoint(x, y), &flags) == page && (flags & wxBK_HITTEST_ONLABEL))
            {
                wxUIActionSimulator sim;
                sim.MouseMove(nb->ClientToScreen(wxPoint(x, y)));
                ProcessEvents(30);
                sim.MouseClick();
                ProcessEvents(60);
                return true;
            }
        }
    return false;
}

// Drives a main window as the user would: choices through the pages'
// controls, runs through the run page's buttons.
struct Application
{
    FrameEssai* frame = new FrameEssai;
    PanelResultat* resultat = frame->Resultat();
    std::vector<wxString> vus; // progress updates as applied
    std::function<void(const wxString&)> sur_progression;
    // Directory dialogs answered through wxTEST_DIALOG.
    PreparationTraitement preparation{
        frame,
        [](wxButton* choisir, const wxString& chemin)
        { wxTEST_DIALOG(CliqueBouton(choisir), ChoixRepertoire(chemin)); },
        5};

    Application()
    {
        frame->Show();
        resultat->SetObservateur(
            [this](const wxString& quoi)
            {
                vus.push_back(quoi);
                if (sur_progression)
                    sur_progression(quoi);
            });
        ProcessEvents(20);
    }
    ~Application()
    {
        ProcessEventsUntil([] { return ThreadTraitement::NombreInstances() == 0; }, 60000);
        if (frame)
            frame->Destroy();
        ProcessEvents(10);
    }

    void ChoisitSource(const std::string& racine, bool recursif)
    {
        ASSERT_TRUE(preparation.Source(wxString::FromUTF8(racine), recursif));
    }

    void ChoisitBase(const std::string& base)
    {
        ASSERT_TRUE(preparation.Base(wxString::FromUTF8(base)));
    }

    // 0 "Aucune", 1 simple or multiple, 2 PHPWebGallery.
    void ChoisitType(int type) { ASSERT_TRUE(preparation.Type(type)); }

    void AjouteSortie() { ASSERT_TRUE(preparation.AjouteSortie()); }

    // A run of `source` into `base`, with one output of the simple or multiple type.
    void Prepare(const std::string& source, bool recursif, const std::string& base)
    {
        ChoisitSource(source, recursif);
        ChoisitBase(base);
        ChoisitType(1);
    }

    wxButton* Encadrer() { return BoutonLibelle(resultat, "Encadrer"); }
    wxButton* Annuler() { return dynamic_cast<wxButton*>(resultat->FindWindow(wxID_CANCEL)); }
    // Global line, local line, file line.
    wxString Ligne(int n) { return Enfants<wxStaticText>(resultat).at(n)->GetLabel(); }
    // Global gauge, local gauge.
    wxGauge* Jauge(int n) { return Enfants<wxGauge>(resultat).at(n); }

    void Demarre()
    {
        vus.clear();
        CliqueBouton(Encadrer());
    }

    bool AttendFin(int ms = 60000)
    {
        bool fini = ProcessEventsUntil(
            [this]
            { return !resultat->TraitementEnCours() && ThreadTraitement::NombreInstances() == 0; },
            ms);
        ProcessEvents(10);
        return fini;
    }

    void Lance()
    {
        Demarre();
        EXPECT_TRUE(AttendFin());
    }

    int Compte(const wxString& debut)
    {
        int n = 0;
        for (const auto& v : vus)
            if (v.StartsWith(debut))
                ++n;
        return n;
    }
};

#endif
