// Helpers shared by the application tests: a main window whose pages can be
// reached, real events on its controls, answers to its dialogs, a log target.
#ifndef TEST_APP_SUPPORT_H
#define TEST_APP_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#define wxTEST_DIALOG_HOOK_CLASS CrochetDialoguesApp
#include <wx/testing.h>

#include "FramePrincipal.h"
#include "GuiTest.h"
#include "PanelChoixImages.h"
#include "PanelParametresSortie.h"
#include "PanelResultat.h"
#include "ThreadTraitement.h"

// Expectations not met are test failures; an unexpected dialog is cancelled
// instead of being shown, so that a failing test never blocks.
class CrochetDialoguesApp : public wxTestingModalHook
{
public:
    CrochetDialoguesApp(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func)
    {
    }

protected:
    int Enter(wxDialog* dlg) override
    {
        int rc = wxTestingModalHook::Enter(dlg);
        return rc == wxID_NONE ? wxID_CANCEL : rc;
    }
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

// Answers a directory dialog with `chemin`.
class ChoixRepertoire : public wxExpectModalBase<wxDirDialog, ChoixRepertoire>
{
public:
    explicit ChoixRepertoire(const wxString& chemin) : chemin(chemin) {}

protected:
    int OnInvoked(wxDirDialog* dlg) const override
    {
        dlg->SetPath(chemin);
        // What GTK's accept handler stores for GetPath().
        dlg->wxDirDialogBase::SetPath(chemin);
        return wxID_OK;
    }

private:
    wxString chemin;
};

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

// Every message logged, in order, with its level.
class JournalEssai : public wxLog
{
public:
    std::vector<std::pair<wxLogLevel, wxString>> Messages()
    {
        wxLog::FlushActive();
        std::lock_guard<std::mutex> garde(verrou);
        return messages;
    }
    std::vector<wxString> Erreurs()
    {
        std::vector<wxString> erreurs;
        for (const auto& m : Messages())
            if (m.first == wxLOG_Error)
                erreurs.push_back(m.second);
        return erreurs;
    }
    void Vide()
    {
        wxLog::FlushActive();
        std::lock_guard<std::mutex> garde(verrou);
        messages.clear();
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        // Messages logged by the worker reach the target on the GUI thread.
        EXPECT_TRUE(wxThread::IsMain()) << msg.utf8_string();
        std::lock_guard<std::mutex> garde(verrou);
        messages.emplace_back(level, msg);
    }

private:
    std::mutex verrou;
    std::vector<std::pair<wxLogLevel, wxString>> messages;
};

// The first window below `racine` (depth first, in creation order) of type T
// for which `condition` holds.
template <class T>
T* Cherche(
    wxWindow* racine, const std::function<bool(T*)>& condition = [](T*) { return true; })
{
    for (wxWindow* w : racine->GetChildren())
    {
        if (T* t = dynamic_cast<T*>(w))
            if (condition(t))
                return t;
        if (T* t = Cherche<T>(w, condition))
            return t;
    }
    return nullptr;
}

// Every window of type T directly below `parent`, in creation order.
template <class T> std::vector<T*> Enfants(wxWindow* parent)
{
    std::vector<T*> trouves;
    for (wxWindow* w : parent->GetChildren())
        if (T* t = dynamic_cast<T*>(w))
            trouves.push_back(t);
    return trouves;
}

inline void Clique(wxButton* bouton)
{
    wxCommandEvent ev(wxEVT_BUTTON, bouton->GetId());
    ev.SetEventObject(bouton);
    bouton->ProcessWindowEvent(ev);
}

inline wxButton* BoutonLibelle(wxWindow* racine, const wxString& libelle)
{
    return Cherche<wxButton>(racine, [&](wxButton* b) { return b->GetLabel() == libelle; });
}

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

// The main window, with its pages in reach.
class FrameEssai : public FramePrincipal
{
public:
    FrameEssai()
        : FramePrincipal(nullptr, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE)
    {
    }
    PanelResultat* Resultat() { return panel_resultat; }
    PanelChoixImages* Sources() { return panel_choix_images; }
    PanelParametresSortie* Sorties() { return panel_parametres_sortie; }
    wxNotebook* Notebook() { return notebook_panel_principal; }
};

// Drives a main window as the user would: choices through the pages'
// controls, runs through the run page's buttons.
struct Application
{
    FrameEssai* frame = new FrameEssai;
    PanelResultat* resultat = frame->Resultat();
    std::vector<wxString> vus; // progress updates as applied
    std::function<void(const wxString&)> sur_progression;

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
        wxButton* choisir = BoutonLibelle(frame->Sources(), "Choisir");
        ASSERT_TRUE(choisir);
        wxTEST_DIALOG(Clique(choisir), ChoixRepertoire(wxString::FromUTF8(racine)));
        if (recursif)
        {
            wxCheckBox* cb = Cherche<wxCheckBox>(frame->Sources());
            ASSERT_TRUE(cb);
            cb->SetValue(true);
            wxCommandEvent ev(wxEVT_CHECKBOX, cb->GetId());
            ev.SetInt(1);
            ev.SetEventObject(cb);
            cb->ProcessWindowEvent(ev);
        }
        ProcessEvents(5);
    }

    void ChoisitBase(const std::string& base)
    {
        wxButton* choisir = BoutonLibelle(frame->Sorties(), "Choisir");
        ASSERT_TRUE(choisir);
        wxTEST_DIALOG(Clique(choisir), ChoixRepertoire(wxString::FromUTF8(base)));
        ProcessEvents(5);
    }

    // 0 "Aucune", 1 simple or multiple, 2 PHPWebGallery.
    void ChoisitType(int type)
    {
        wxRadioBox* radio = Cherche<wxRadioBox>(frame->Sorties());
        ASSERT_TRUE(radio);
        radio->SetSelection(type);
        wxCommandEvent ev(wxEVT_RADIOBOX, radio->GetId());
        ev.SetInt(type);
        ev.SetString(radio->GetString(type));
        ev.SetEventObject(radio);
        radio->ProcessWindowEvent(ev);
        ProcessEvents(5);
    }

    void AjouteSortie()
    {
        wxSpinButton* spin = Cherche<wxSpinButton>(frame->Sorties());
        ASSERT_TRUE(spin);
        wxSpinEvent ev(wxEVT_SCROLL_LINEUP, spin->GetId());
        ev.SetEventObject(spin);
        spin->ProcessWindowEvent(ev);
        ProcessEvents(5);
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
        Clique(Encadrer());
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
